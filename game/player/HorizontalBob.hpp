#pragma once
// HorizontalBob: the sideways sway of the walking cycle. dampOrg is the sway
// value the weapon sway reads.
#include "engine/core/component.hpp"
#include "engine/core/object.hpp"
#include "engine/math/math.hpp"

namespace game {

class CameraControl;
class FPSRigidBodyWalker;

class HorizontalBob : public mf::Component {
public:
    static constexpr const char* type_name = "HorizontalBob";
    static void reflect(mf::TypeBuilder<HorizontalBob>& t);

    mf::Handle<FPSRigidBodyWalker> FPSWalkerComponent;
    mf::Handle<CameraControl> CameraControlComponent;
    mf::Handle<mf::SceneObject> playerObj;
    float timer = 0;
    // Rewritten each frame by the aiming code; these defaults only matter without it.
    float bobbingSpeed = 5;
    float bobbingAmount = 0.02f;
    float translateChange = 0;
    float waveslice = 0;
    float dampVelocity = 0;
    float totalAxes = 0;
    float dampOrg = 0;  // the sway value
    float dampTo = 0;
    float horizontal = 0;
    float vertical = 0;
    float inputSpeed = 0;

    void on_first_frame() override;
    void on_frame() override;
};

}  // namespace game
