/*
 * Looks up the player's FPSPlayer once, on the first frame, then polls its pause flags every frame
 * to switch the label object.
 */
#include "game/ui/PauseLabel.hpp"

#include "engine/core/reflect.hpp"
#include "engine/core/world.hpp"
#include "game/player/FPSPlayer.hpp"

namespace game {

void PauseLabel::reflect(mf::TypeBuilder<PauseLabel>& t) { t.field("label", &PauseLabel::label); }

void PauseLabel::on_first_frame() {
    if (mf::SceneObject* p = mf::find("FPS Player")) player_ = p->get<FPSPlayer>();
}

void PauseLabel::on_frame() {
    mf::SceneObject* l = label.get();
    if (!l) return;
    const FPSPlayer* p = player_.get();
    const bool on = p && p->paused && !p->menuDisplayed;
    // Calls set_active only on a change. With no player the label is switched off.
    if (l->active_self() != on) l->set_active(on);
}

}  // namespace game
