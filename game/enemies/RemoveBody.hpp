#pragma once
// RemoveBody: takes a dead body away `bodyStayTime` seconds after it was
// first enabled (for an NPC, the moment of death), leaving an effect.
#include "engine/core/component.hpp"
#include "engine/core/handle.hpp"
#include "engine/core/object.hpp"
#include "engine/core/types.hpp"

namespace game {

class RemoveBody : public mf::Component {
public:
    static constexpr const char* type_name = "RemoveBody";
    static void reflect(mf::TypeBuilder<RemoveBody>& t);

    float startTime = 0;
    float bodyStayTime = 15;
    mf::TemplateRef DeathParticle;
    mf::Handle<mf::SceneObject> particleposition;
    mf::Handle<mf::SceneObject> GunPickup;
    bool isbodyStartDestroy = false;

    void on_enable() override;
    void on_physics_step() override;

private:
    bool started_ = false;
};

}  // namespace game
