#include "game/player/FPSPlayer.hpp"

#include <algorithm>

#include "engine/core/world.hpp"
#include "game/mission/GP_manager.hpp"
#include "game/profile/PlayerPref.hpp"

namespace game {

namespace {
GP_manager* mission_manager() {
    if (!PlayerPref::is_apply_chang) return nullptr;
    mf::SceneObject* o = mf::find("GP_Manager");
    return o ? o->get<GP_manager>() : nullptr;
}
}  // namespace

void FPSPlayer::reflect(mf::TypeBuilder<FPSPlayer>& t) {
    t.field("hitPoints", &FPSPlayer::hitPoints)
        .field("maximumHitPoints", &FPSPlayer::maximumHitPoints)
        .method("Die", &FPSPlayer::Die, mf::expose_message)
        .method("gameover", &FPSPlayer::gameover, mf::expose_timed)
        .method("HealPlayer", &FPSPlayer::HealPlayer, mf::expose_message);
}

void FPSPlayer::on_first_frame() {
    // A mission entered from a frozen result panel starts running again.
    mf::set_time_scale(1);
    if (GP_manager* gm = mission_manager()) gm->Health(hitPoints);
}

void FPSPlayer::ApplyDamage(float damage, mf::Handle<mf::SceneObject> /*attacker*/, bool /*isMeleeAttack*/) {
    if (dead_ || !(damage > 0)) return;
    hitPoints = std::max(0.f, hitPoints - damage);
    if (GP_manager* gm = mission_manager()) gm->Health(hitPoints);
    if (hitPoints <= 0) Die();
}

void FPSPlayer::HealPlayer(float amount) {
    if (dead_ || !(amount > 0)) return;
    hitPoints = std::min(maximumHitPoints, hitPoints + amount);
    if (GP_manager* gm = mission_manager()) gm->Health(hitPoints);
}

void FPSPlayer::Die() {
    if (dead_) return;
    dead_ = true;
    PlayerPref::IsGameOver = true;
    mf::call_later(*this, "gameover", 1.0);
}

void FPSPlayer::gameover() {
    if (GP_manager* gm = mission_manager()) gm->GameOver();
}

}  // namespace game
