#pragma once
// PlayerWeapons: the player's weapon inventory on the weapon root. This first
// version knows the weapon in hand and keeps the weapon root at the main
// camera's position after every frame; selection and dropping come later.
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/handle.hpp"
#include "engine/core/object.hpp"

namespace game {

class WeaponBehavior;

class PlayerWeapons : public mf::Component {
public:
    static constexpr const char* type_name = "PlayerWeapons";
    static void reflect(mf::TypeBuilder<PlayerWeapons>& t);

    mf::Handle<mf::SceneObject> playerObj;
    mf::Handle<mf::SceneObject> cameraObj;
    std::vector<mf::Handle<mf::SceneObject>> weaponOrder;
    int firstWeapon = 0;
    int maxWeapons = 10;
    int backupWeapon = 1;
    int currentWeapon = 0;
    float switchTime = 0;
    bool switching = false;

    mf::Handle<WeaponBehavior> CurrentWeaponBehaviorComponent;

    void on_first_frame() override;
    void on_after_frame() override;

private:
    void follow_camera();
    void show_only_weapon_in_hand();
};

}  // namespace game
