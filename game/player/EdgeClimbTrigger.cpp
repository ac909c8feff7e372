// EdgeClimbTrigger and its activator: the one-shot ledge vault.
#include "game/player/EdgeClimbTrigger.hpp"

#include "engine/core/reflect.hpp"
#include "engine/physics/rigidbody.hpp"
#include "engine/physics/shapes.hpp"
#include "game/player/FPSRigidBodyWalker.hpp"

namespace game {

void EdgeClimbTrigger::reflect(mf::TypeBuilder<EdgeClimbTrigger>& t) {
    t.field("upwardPullForce", &EdgeClimbTrigger::upwardPullForce)
        .field("playerObj", &EdgeClimbTrigger::playerObj)
        .field("vaults", &EdgeClimbTrigger::vaults);
}

// Counts a vault on entry; the pull itself is applied in on_trigger_stay.
void EdgeClimbTrigger::on_trigger_enter(mf::Collider& other) {
    FPSRigidBodyWalker* w = player_walker(other);
    if (!w) return;
    note_enter(w);
    ++vaults;
}

void EdgeClimbTrigger::on_trigger_stay(mf::Collider& other) {
    FPSRigidBodyWalker* w = player_walker(other);
    if (!w) return;
    if (!playerObj) playerObj = w->object().handle();
    // A velocity change ignores mass and adds up: at 0.3 a call, ten calls give 3 units of upward
    // speed, before gravity.
    if (mf::Rigidbody* body = w->rigidbody.get())
        body->add_force({0.f, upwardPullForce, 0.f}, mf::ForceMode::velocity_change);
    // The walker is held in a climbing, grounded state with forward input for as long as it stays
    // inside, so the flags are written again on each call.
    w->climbing = true;
    w->noClimbingSfx = true;
    w->inputY = 1;
    w->grounded = true;
    w->jumpBtn = false;
}

void EdgeClimbTrigger::on_trigger_exit(mf::Collider& other) {
    FPSRigidBodyWalker* w = player_walker(other);
    if (!w) return;
    note_exit(w);
    // Only these two flags are undone; grounded, inputY and jumpBtn are left as they stand.
    w->climbing = false;
    w->noClimbingSfx = false;
    // Spent until the activator on the approach is touched again.
    if (mf::BoxCollider* box = object().get<mf::BoxCollider>()) box->set_enabled(false);
}

void EdgeClimbTriggerActivate::reflect(mf::TypeBuilder<EdgeClimbTriggerActivate>& t) {
    t.field("triggerToActivate", &EdgeClimbTriggerActivate::triggerToActivate);
}

void EdgeClimbTriggerActivate::on_trigger_enter(mf::Collider& other) {
    note_enter(player_walker(other));
    // There is no test for the player here: whatever collider enters arms the ledge again. Only
    // note_enter looks at the walker.
    if (mf::BoxCollider* box = triggerToActivate.get()) box->set_enabled(true);
}

void EdgeClimbTriggerActivate::on_trigger_exit(mf::Collider& other) { note_exit(player_walker(other)); }

}  // namespace game
