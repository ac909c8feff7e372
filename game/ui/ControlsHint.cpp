/*
 * Drives the hint from a single age counter in real seconds. Each frame advances the age,
 * visibility() turns it into a 0 to 1 factor, and apply() writes that factor and the matching text
 * to the widgets. Toggling only moves the age.
 */
#include "game/ui/ControlsHint.hpp"

#include <algorithm>

#include "engine/core/reflect.hpp"
#include "engine/core/world.hpp"
#include "engine/input/touch_controls.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/text.hpp"
#include "game/player/InputControl.hpp"

namespace game {

void ControlsHint::reflect(mf::TypeBuilder<ControlsHint>& t) {
    t.field("keyboard_text", &ControlsHint::keyboard_text)
        .field("touch_text", &ControlsHint::touch_text)
        .field("text", &ControlsHint::text)
        .field("plate", &ControlsHint::plate)
        .field("show_seconds", &ControlsHint::show_seconds)
        .field("fade_seconds", &ControlsHint::fade_seconds)
        .method("ToggleHelp", &ControlsHint::ToggleHelp, mf::expose_widget | mf::expose_message);
}

void ControlsHint::on_first_frame() {
    if (mf::SceneObject* player = mf::find("FPS Player")) input_ = player->get<InputControl>();
    // Remembers the plate's authored alpha, because apply() overwrites it every frame and scaling
    // the current value would compound the fade.
    if (const mf::Image* p = plate.get()) plate_alpha_ = p->color.a;
    apply();
}

void ControlsHint::on_frame() {
    if (const InputControl* in = input_.get(); in && in->helpPress) ToggleHelp();
    age_ += mf::unscaled_dt();
    apply();
}

// Hiding jumps to the end of the fade: with 8 and 1 seconds the age becomes 9. A hint still fading
// counts as showing, so it is hidden too.
void ControlsHint::ToggleHelp() { age_ = visibility() > 0 ? show_seconds + fade_seconds : 0.f; }

float ControlsHint::visibility() const {
    if (age_ <= show_seconds) return 1.f;
    // Without a fade the hint vanishes at once, and the division below never sees zero.
    if (fade_seconds <= 0) return 0.f;
    return std::clamp(1.f - (age_ - show_seconds) / fade_seconds, 0.f, 1.f);
}

void ControlsHint::apply() {
    // The on-screen controls showing means a finger plays; otherwise keys or a pad.
    touch_ = mf::touch_controls().controls_shown();
    const float v = visibility();
    if (mf::Text* t = text.get()) {
        t->text = touch_ ? touch_text : keyboard_text;
        t->color.a = v;
    }
    if (mf::Image* p = plate.get()) p->color.a = plate_alpha_ * v;
}

}  // namespace game
