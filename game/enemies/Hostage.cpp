// Hostage: held, freed by its guards' deaths, run to safety, or shot.
#include "game/enemies/Hostage.hpp"

#include "engine/base/log.hpp"
#include "engine/core/reflect.hpp"
#include "engine/core/world.hpp"
#include "game/mission/GP_manager.hpp"
#include "game/profile/PlayerPref.hpp"

namespace game {

// Runs the hostage through one-shot orders held in the behavior string. Rescue_hostage counts
// guards' deaths and writes the order to run; on_frame measures the distance to Target, may
// replace that order with the arrival one, carries it out and sets "default" again. Die sets
// isDead, which stops on_frame from then on, and schedules both the failure panel and the removal
// of the body.
void Hostage::reflect(mf::TypeBuilder<Hostage>& t) {
    t.field("agent", &Hostage::agent)
        .field("behavior", &Hostage::behavior)
        .field("Target", &Hostage::Target)
        .field("anim", &Hostage::anim)
        .field("isDead", &Hostage::isDead)
        .field("Ob_GPmanaer", &Hostage::Ob_GPmanaer)
        .field("TargetDistance", &Hostage::TargetDistance)
        .field("RescueAfterKillEnemies", &Hostage::RescueAfterKillEnemies)
        .field("KillEnemies", &Hostage::KillEnemies)
        .field("voice", &Hostage::voice)
        .field("pleaSnd", &Hostage::pleaSnd)
        .field("screamSnd", &Hostage::screamSnd)
        .field("MMIcon", &Hostage::MMIcon)
        .method("Rescue_hostage", &Hostage::Rescue_hostage, mf::expose_message)
        .method("Die", &Hostage::Die, mf::expose_message)
        .method("ShowWindowGameover", &Hostage::ShowWindowGameover, mf::expose_timed);
}

void Hostage::on_first_frame() {
    agent = object().get<mf::NavMeshAgent>();
    anim = object().in_children<mf::Animator>();
    // Looked up only when is_apply_chang is set; otherwise the handle stays empty and
    // ShowWindowGameover does nothing.
    Ob_GPmanaer = {};
    if (PlayerPref::is_apply_chang)
        if (mf::SceneObject* gm = mf::find("GP_Manager")) Ob_GPmanaer = gm->get<GP_manager>();
    // The bound hands stay bound, running or not.
    if (mf::Animator* a = anim.get()) a->set_layer_weight(1, 1);
    if (!Target) mf::log_game_once("Hostage.Target." + object().path(), object().path() + ": Hostage.Target is not set; it never runs");
}

void Hostage::on_frame() {
    if (isDead) return;
    const mf::SceneObject* target = Target.get();
    if (target) {
        TargetDistance = mf::distance(object().transform().position(), target->transform().position());
        // Tested before the orders are read, so arrival wins over a "Fredom" written since the
        // last frame: a hostage 0.8 from Target stays there. It is written again each frame within
        // range, which keeps the agent stopped.
        if (TargetDistance <= arrive_distance) behavior = "ReachToTargetPosition";
    }
    mf::Animator* a = anim.get();
    if (behavior == "Fredom") {
        if (mf::NavMeshAgent* ag = agent.get(); ag && target) {
            ag->resume();
            ag->set_destination(target->transform().position());
        }
        // The state is compared first so that a repeated order does not restart a clip already
        // playing.
        if (a && a->current_state(0) != "Run") a->play("Run");
        // Clearing the order means the destination is set once per order, not every frame; the
        // agent keeps running on its own.
        behavior = "default";
    } else if (behavior == "ReachToTargetPosition") {
        if (a && a->current_state(0) != "Idle") a->play("Idle");
        behavior = "default";
        if (mf::NavMeshAgent* ag = agent.get()) ag->stop();
        arrived_ = true;
    }
}

// The count goes up even after the hostage's death, but the plea and the order are skipped. With
// RescueAfterKillEnemies at 2, the first death leaves it held and the second frees it.
void Hostage::Rescue_hostage() {
    mf::log("Rescue Hostage");
    KillEnemies += 1;
    if (isDead) return;
    say(pleaSnd);
    // Kept as the game has it: each further guard's death sends it off again.
    if (KillEnemies >= RescueAfterKillEnemies) behavior = "Fredom";
}

bool Hostage::ApplyDamage(const ShotHit& hit) {
    if (!hit.isPlayer) return false;
    Die();
    return true;
}

void Hostage::Die() {
    mf::log("Die Hostage");
    // Later shots or messages end here, so the panel and the removal are scheduled only once.
    if (isDead) return;
    isDead = true;
    if (mf::NavMeshAgent* ag = agent.get()) ag->stop();
    if (mf::Animator* a = anim.get()) a->play("Death");
    say(screamSnd);
    if (mf::MinimapMarker* icon = MMIcon.get()) {
        icon->hide();
        icon->remove();
    }
    // remove_delay must stay longer than game_over_delay, because the timed call belongs to this
    // component, which goes with the object.
    mf::destroy(&object(), remove_delay);
    mf::world().scheduler().call_later(*this, "ShowWindowGameover", game_over_delay);
}

void Hostage::ShowWindowGameover() {
    if (GP_manager* gm = Ob_GPmanaer.get()) gm->GameOver();
}

std::string Hostage::state_name() const {
    // Death is tested first, then arrival. arrived_ is never cleared, so a later order to run does
    // not turn the state back to "freed".
    if (isDead) return "dead";
    if (arrived_) return "arrived";
    return KillEnemies >= RescueAfterKillEnemies ? "freed" : "held";
}

void Hostage::say(const mf::AssetRef& clip) const {
    mf::AudioSource* src = voice.get();
    if (!src || clip.empty() || !PlayerPref::IsSoundOn) return;
    src->play_one_shot(clip, 1.f);
}

}  // namespace game
