#include "game/player/FPSPlayer.hpp"

#include <algorithm>

#include "engine/core/world.hpp"
#include "game/mission/GP_manager.hpp"
#include "game/profile/PlayerPref.hpp"

namespace game {

void FPSPlayer::reflect(mf::TypeBuilder<FPSPlayer>& t) {
    t.order(-20)
        .field("hitPoints", &FPSPlayer::hitPoints)
        .field("maximumHitPoints", &FPSPlayer::maximumHitPoints)
        .field("zoomed", &FPSPlayer::zoomed)
        .field("restarting", &FPSPlayer::restarting)
        .field("invulnerable", &FPSPlayer::invulnerable)
        .method("Die", &FPSPlayer::Die, mf::expose_message)
        .method("gameover", &FPSPlayer::gameover, mf::expose_timed)
        .method("HealPlayer", &FPSPlayer::HealPlayer, mf::expose_message)
        .routine("ActivateBulletTime", &FPSPlayer::ActivateBulletTime);
}

GP_manager* FPSPlayer::manager() const {
    if (!PlayerPref::is_apply_chang) return nullptr;
    mf::SceneObject* o = mf::find("GP_Manager");
    return o ? o->get<GP_manager>() : nullptr;
}

WeaponBehavior* FPSPlayer::weapon() const { return nullptr; }

void FPSPlayer::on_first_frame() {
    hitPoints = std::clamp(hitPoints, 0.f, 100.f);
    mf::set_time_scale(1);
    if (GP_manager* gm = manager()) gm->Health(hitPoints);
}

void FPSPlayer::on_frame() {}
void FPSPlayer::on_after_frame() {}

void FPSPlayer::ApplyDamage(float damage, mf::Handle<mf::SceneObject> /*attacker*/, bool /*isMeleeAttack*/,
                            bool /*lethal*/) {
    if (hitPoints < 1) return;
    timeLastDamaged = static_cast<float>(mf::now());
    if (!invulnerable) hitPoints -= damage;
    if (GP_manager* gm = manager()) gm->Health(hitPoints);
    if (hitPoints < 1) mf::send(object(), "Die");
}

void FPSPlayer::HealPlayer(float healAmt, bool isHungryThirsty) {
    if (hitPoints < 1) return;
    if (hitPoints + healAmt > maximumHitPoints) hitPoints = maximumHitPoints;
    else if (healAmt >= 0 || isHungryThirsty) hitPoints += healAmt;
    else ApplyDamage(-healAmt, {}, false);
    hitPoints = std::clamp(hitPoints, 0.f, 100.f);
    if (GP_manager* gm = manager()) gm->Health(hitPoints);
}

void FPSPlayer::UpdateHunger(float) {}
void FPSPlayer::UpdateThirst(float) {}

void FPSPlayer::Die() {
    if (dead_) return;
    dead_ = true;
    bulletTimeActive = false;
    PlayerPref::IsGameOver = true;
    mf::call_later(*this, "gameover", 1.0);
}

void FPSPlayer::gameover() {
    if (GP_manager* gm = manager()) gm->GameOver();
}

void FPSPlayer::RestartMap() {}

mf::Routine FPSPlayer::ActivateBulletTime(float) { co_return; }

void FPSPlayer::UpdateHitTime() {
    hitTime = static_cast<float>(mf::now());
    hitMarkerState = false;
}

void FPSPlayer::UpdateReticle(bool) {}
void FPSPlayer::UpdateHitmarker() {}

}  // namespace game
