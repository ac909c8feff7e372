#pragma once
// The controls hint over the first seconds of a mission: the keyboard and
// gamepad line or the touch line, whichever input the player is using, on a
// dark plate so it reads over any sky. It fades out after `show_seconds`
// (real time, so a paused game still clears it); the help key shows it again.
#include <string>

#include "engine/core/component.hpp"

namespace mf {
class Image;
class Text;
}  // namespace mf

namespace game {

class InputControl;

class ControlsHint : public mf::Component {
public:
    static constexpr const char* type_name = "ControlsHint";
    static void reflect(mf::TypeBuilder<ControlsHint>& t);

    std::string keyboard_text;
    std::string touch_text;
    mf::Handle<mf::Text> text;
    mf::Handle<mf::Image> plate;
    float show_seconds = 8;
    float fade_seconds = 1;

    void on_first_frame() override;
    void on_frame() override;

    // Shows the hint from the start again, or hides it when it is showing.
    void ToggleHelp();
    // 1 while showing, falling to 0 over the fade.
    float visibility() const;
    bool touch_shown() const { return touch_; }

private:
    void apply();

    mf::Handle<InputControl> input_;
    float age_ = 0;
    float plate_alpha_ = 0.6f;
    bool touch_ = false;
};

}  // namespace game
