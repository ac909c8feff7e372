#pragma once
// GunSway: the weapon lagging behind camera turns. For now the weapon holder
// turns with the camera each frame (so shots and the gun point where the
// view does); the lag and roll themselves come with the aiming code.
#include "engine/core/component.hpp"
#include "engine/core/handle.hpp"
#include "engine/core/object.hpp"

namespace game {

class GunSway : public mf::Component {
public:
    static constexpr const char* type_name = "GunSway";
    static void reflect(mf::TypeBuilder<GunSway>& t);

    mf::Handle<mf::SceneObject> cameraObj;
    mf::Handle<mf::SceneObject> playerObj;
    float dampSpeed = 0.001f;
    float swingAmt = 0.035f;
    float swingSpeed = 9;
    float gunBobRoll = 10;
    float gunBobYaw = 16;
    float swayAmount = 1;
    float swayVal = 1;
    float rollSwayAmount = 1;
    bool dzAiming = false;
    float localSide = 0;
    float localRaise = 0;

    void on_frame() override;
};

}  // namespace game
