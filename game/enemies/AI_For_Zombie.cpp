// The runner: one sprint, one blow, its own hit points.
#include "game/enemies/AI_For_Zombie.hpp"

#include "engine/animation/animator.hpp"
#include "engine/base/log.hpp"
#include "engine/core/world.hpp"
#include "engine/math/rng.hpp"
#include "engine/navigation/nav_mesh_agent.hpp"
#include "engine/physics/shapes.hpp"
#include "game/mission/GP_manager.hpp"
#include "game/player/FPSPlayer.hpp"
#include "game/profile/PlayerPref.hpp"

namespace game {

// Runs an enemy that picks its destination once, on its first frame, and from then on only
// measures the distance to its target until it can land a single blow. on_frame drives the strike
// through the behavior string, while damage comes in separately through ApplyDamage and
// ApplyDemange; both paths end in a delayed destroy. Is_zombie_kill ties them together: once set,
// it blocks the strike and any further damage. The live_ list holds raw pointers, so it has to
// follow enable and disable exactly.
void AI_For_Zombie::reflect(mf::TypeBuilder<AI_For_Zombie>& t) {
    t.field("Target", &AI_For_Zombie::Target)
        .field("Zombie_power", &AI_For_Zombie::Zombie_power)
        .field("acHurt", &AI_For_Zombie::acHurt)
        .field("acDeath", &AI_For_Zombie::acDeath)
        .field("behavior", &AI_For_Zombie::behavior)
        .field("TargetDistance", &AI_For_Zombie::TargetDistance)
        .field("Is_zombie_kill", &AI_For_Zombie::Is_zombie_kill)
        .field("is_play_hurtsound", &AI_For_Zombie::is_play_hurtsound);
    t.method("ApplyDemange", &AI_For_Zombie::ApplyDemange, mf::expose_message)
        .method("Hit", &AI_For_Zombie::Hit, mf::expose_message);
}

void AI_For_Zombie::on_enable() { live_.push_back(this); }

void AI_For_Zombie::on_disable() { std::erase(live_, this); }

void AI_For_Zombie::on_first_frame() {
    specials::take_or_find(Target, "FPS Player", object(), "Target");
    nav = mf::Handle<mf::NavMeshAgent>(object().get<mf::NavMeshAgent>());
    // Set once: the runner heads for where the player stood when it appeared.
    if (mf::NavMeshAgent* agent = nav.get(); agent && Target) agent->set_destination(Target->transform().position());
    anim = mf::Handle<mf::Animator>(object().in_children<mf::Animator>());
    if (anim) mf::log("anim   ==   play  ");
    // Looked up apart from Target, so the blow goes to the player even when the template names
    // another Target.
    if (mf::SceneObject* player = mf::find("FPS Player")) fpsplayer = mf::Handle<FPSPlayer>(player->get<FPSPlayer>());
}

void AI_For_Zombie::on_frame() {
    const mf::SceneObject* target = Target.get();
    if (!target) return;
    TargetDistance = mf::distance(object().transform().position(), target->transform().position());
    // A dead runner lies where it fell: it never strikes.
    if (Is_zombie_kill || behavior != "SeeTarget" || TargetDistance > 2) return;
    mf::log("behavior   = rrrrrr  ");
    // Leaving "SeeTarget" limits the runner to one blow: it stays in the world for another second,
    // and on_frame would otherwise strike again each frame.
    behavior = "default";
    Hit();
    mf::destroy(&object(), 1.0);
}

void AI_For_Zombie::Hit() {
    if (FPSPlayer* player = fpsplayer.get()) {
        player->ApplyDamage(10, {}, true);
        return;
    }
    mf::log_game_once(object().path() + ".fpsplayer",
                      object().path() + ": AI_For_Zombie: no \"FPS Player\" with FPSPlayer; the blow lands on nobody");
}

bool AI_For_Zombie::ApplyDamage(const ShotHit& hit) {
    // Blasts come in through the relays instead; taking them here too would hurt the runner twice.
    if (hit.isExplosion || Is_zombie_kill) return false;
    ApplyDemange(hit.damage);
    return true;
}

// Reaching exactly 0 kills: from 100, a hit of 40 leaves 60 and plays "hit", and a further 60
// leaves 0 and runs the death steps.
void AI_For_Zombie::ApplyDemange(float demage) {
    if (Is_zombie_kill) return;
    Zombie_power -= demage;
    mf::Animator* a = anim.get();
    if (Zombie_power > 0) {
        if (a) a->play("hit", 0, true);
        if (!is_play_hurtsound) {
            is_play_hurtsound = true;
            specials::play_clip(object(), acHurt);
        }
        return;
    }
    PlayerPref::KillEnemy += 1;
    if (GP_manager* gm = specials::mission_manager()) gm->KillEnemy();
    const int r = mf::game_rng().range(0, 100);
    if (a) a->play(r % 2 == 1 ? "death2" : "death1", 0, true);
    specials::play_clip(object(), acDeath);
    Is_zombie_kill = true;
    // The body lies here for three more seconds; without its capsule it no longer gets in the way.
    if (auto* capsule = object().get<mf::CapsuleCollider>()) capsule->set_enabled(false);
    mf::destroy(&object(), 3.0);
    if (mf::NavMeshAgent* agent = nav.get()) agent->stop();
}

std::optional<float> AI_For_Zombie::special_distance() const { return specials::distance(object(), Target.get()); }

}  // namespace game
