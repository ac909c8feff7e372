#pragma once
// WeaponSpawn: keeps one copy of a weapon pickup in the level. Once the copy
// is taken, a new one appears at the spawner after `spawnTime` seconds.
#include "engine/core/component.hpp"
#include "engine/core/handle.hpp"
#include "engine/core/object.hpp"
#include "engine/core/types.hpp"

namespace game {

class WeaponSpawn : public mf::Component {
public:
    static constexpr const char* type_name = "WeaponSpawn";
    static void reflect(mf::TypeBuilder<WeaponSpawn>& t);

    mf::TemplateRef weaponPickup;
    float spawnTime = 30;
    mf::Handle<mf::SceneObject> gunInstance;
    float timeLeft = 0;

    void on_frame() override;
};

}  // namespace game
