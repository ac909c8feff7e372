#pragma once
// InputControl: the one place where touches, keys, sticks and scripted input
// become the player's actions. Once per frame it polls the touch-controls kit
// by name and writes plain fields that the movement, look, vitals and weapon
// components read. On-screen widgets also call pickup() and the fire pair.
#include <span>

#include "engine/core/component.hpp"
#include "engine/core/handle.hpp"
#include "engine/math/math.hpp"

namespace mf {
class Camera;
}  // namespace mf

namespace game {

class FPSPlayer;
class GP_manager;

class InputControl : public mf::Component {
public:
    static constexpr const char* type_name = "InputControl";
    static void reflect(mf::TypeBuilder<InputControl>& t);

    // Authoring guard: a dead zone of 1 or more would divide by zero.
    static constexpr float kMaxDeadzone = 0.95f;

    mf::Handle<FPSPlayer> FPSPlayerComponent;
    bool fireHold = false;
    bool firePress = false;
    bool reloadPress = false;
    bool fireModePress = false;
    bool jumpHold = false;
    bool jumpPress = false;
    bool crouchHold = false;
    bool proneHold = false;
    bool sprintHold = false;
    bool zoomHold = false;
    bool zoomPress = false;
    bool leanLeftHold = false;
    bool leanRightHold = false;
    bool useHold = false;
    bool usePress = false;
    bool usePressUp = false;
    bool toggleCameraHold = false;
    bool toggleCameraDown = false;
    bool grenadeHold = false;
    bool deadzonePress = false;
    bool meleePress = false;
    bool flashlightPress = false;
    bool holsterPress = false;
    bool dropPress = false;
    bool bulletTimePress = false;
    bool moveHold = false;
    bool movePress = false;
    bool throwHold = false;
    bool helpPress = false;
    bool menuPress = false;
    bool pausePress = false;
    bool selectNextPress = false;
    bool selectPrevPress = false;
    bool selectGrenPress = false;
    bool selectWeap1Press = false;
    bool selectWeap2Press = false;
    bool selectWeap3Press = false;
    bool selectWeap4Press = false;
    bool selectWeap5Press = false;
    bool selectWeap6Press = false;
    bool selectWeap7Press = false;
    bool selectWeap8Press = false;
    bool selectWeap9Press = false;
    bool selectWeap0Press = false;
    float mouseWheel = 0;
    bool leftHold = false;
    bool rightHold = false;
    bool forwardHold = false;
    bool backHold = false;
    float moveXButton = 0;
    float moveYButton = 0;
    float deadzone = 0.15f;
    mf::Vec2 moveInput{0.f};
    mf::Vec2 lookInput{0.f};
    float moveX = 0;
    float moveY = 0;
    float lookX = 0;
    float lookY = 0;
    bool xboxDpadLeftHold = false;
    bool xboxDpadRightHold = false;
    bool xboxDpadUpHold = false;
    bool xboxDpadDownHold = false;
    bool xboxDpadLeftPress = false;
    bool xboxDpadRightPress = false;
    bool xboxDpadUpPress = false;
    bool xboxDpadDownPress = false;
    bool xbdpLstate = false;
    bool xbdpRstate = false;
    bool xbdpUstate = false;
    bool xbdpDstate = false;
    mf::Handle<GP_manager> Ob_GPmanaer;
    int range = 0;
    mf::Handle<mf::Camera> mainCamera;
    bool wait = true;

    void on_first_frame() override;
    void on_frame() override;

    // On-screen pick-up / use button: a short pulse, then a lock-out.
    void pickup();
    void smalldelay();
    void ordalay();
    // Fire widgets: pointer down presses fire, pointer up releases it.
    void delayfirefalse();
    void delyfiretrue();
    // The end of the grenade request pulse.
    void grenadethrougDelay();
    // The look sticks' response curve: squared, scaled to the frame time.
    float AccelerateInput(float value);

    // The buttons read by name, one flag each: a `held` flag follows the
    // button, the others are true only on the frame it went down. The fire and
    // zoom holds also read the triggers, so they are polled with those.
    struct Button {
        const char* control;
        bool InputControl::*field;
        bool held;
    };
    static std::span<const Button> buttons();

private:
    void poll_move_buttons();
    void poll_sticks();
    void poll_triggers();
    void poll_dpad();
    void poll_buttons();
    void poll_grenade();
};

}  // namespace game
