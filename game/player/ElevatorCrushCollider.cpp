// ElevatorCrushCollider: one lethal hit per crush, re-armed on a late exit.
#include "game/player/ElevatorCrushCollider.hpp"

#include "engine/core/object.hpp"
#include "engine/core/world.hpp"
#include "engine/physics/collider.hpp"
#include "game/player/FPSPlayer.hpp"
#include "game/profile/PlayerPref.hpp"
#include "game/weapons/ImpactPool.hpp"

namespace game {

namespace {

// Leaving sooner than this after a crush (the body bouncing out and back in)
// does not arm the slab again.
constexpr float kRearmAfter = 1.0f;

}  // namespace

void ElevatorCrushCollider::reflect(mf::TypeBuilder<ElevatorCrushCollider>& t) {
    using E = ElevatorCrushCollider;
    t.field("squishSnd", &E::squishSnd).field("fxPlayed", &E::fxPlayed).field("crushTime", &E::crushTime);
}

void ElevatorCrushCollider::on_trigger_enter(mf::Collider& other) {
    mf::SceneObject& obj = other.object();
    if (fxPlayed || !obj.compare_tag("Player")) return;
    FPSPlayer* player = obj.get<FPSPlayer>();
    if (!player) return;
    // Lethal: an armour charge does not save a player from the car.
    player->ApplyDamage(player->maximumHitPoints + 1, mf::Handle<mf::SceneObject>(), false, true);
    if (PlayerPref::IsSoundOn && !squishSnd.empty())
        PlayAudioAtPos::PlayClipAt(squishSnd, obj.transform().position(), 0.75f, 1, 1, 1, 500);
    crushTime = static_cast<float>(mf::now());
    fxPlayed = true;
}

void ElevatorCrushCollider::on_trigger_exit(mf::Collider& other) {
    if (!other.object().compare_tag("Player")) return;
    if (static_cast<float>(mf::now()) - crushTime > kRearmAfter) fxPlayed = false;
}

}  // namespace game
