// Ladder: the climbing volume in front of a ladder.
#include "game/player/Ladder.hpp"

#include <cmath>

#include "engine/core/reflect.hpp"
#include "engine/core/world.hpp"
#include "game/player/FPSRigidBodyWalker.hpp"
#include "game/player/InputControl.hpp"

namespace game {

void Ladder::reflect(mf::TypeBuilder<Ladder>& t) {
    t.field("playerObj", &Ladder::playerObj)
        .field("playClimbingAudio", &Ladder::playClimbingAudio)
        .field("InputComponent", &Ladder::InputComponent);
}

void Ladder::on_trigger_enter(mf::Collider& other) { note_enter(player_walker(other)); }

// Climbing is asserted again on each stay call, so it holds for as long as these calls arrive and
// on_trigger_exit has to clear it.
void Ladder::on_trigger_stay(mf::Collider& other) {
    FPSRigidBodyWalker* w = player_walker(other);
    if (!w) return;
    note_enter(w);
    if (!playerObj) playerObj = w->object().handle();
    w->climbing = true;
    if (!playClimbingAudio) w->noClimbingSfx = true;
    // The ladder's own input handle wins; the walker's is the fallback, and if both are empty the
    // crouch step is skipped.
    const InputControl* in = InputComponent ? InputComponent.get() : w->InputComponent.get();
    // Standing still on the rungs with crouch held must not toggle crouch.
    if (in && in->crouchHold && std::fabs(w->inputY) <= 0.1f) w->crouchState = false;
}

void Ladder::on_trigger_exit(mf::Collider& other) {
    FPSRigidBodyWalker* w = player_walker(other);
    if (!w) return;
    note_exit(w);
    w->climbing = false;
    w->jumpBtn = false;
    // Set a quarter second ahead: leaving at 10.0 stores 10.25. The flag cleared next may have
    // been set by a silent ladder.
    w->landStartTime = static_cast<float>(mf::now()) + 0.25f;
    w->noClimbingSfx = false;
}

}  // namespace game
