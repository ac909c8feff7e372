// Autopilot: set-up, the per-frame order (see, decide, act) and the report.
// Seeing lives in autopilot_sight.cpp, walking in autopilot_moves.cpp and the
// hands on the controls in autopilot_hands.cpp.
#include "game/autopilot/Autopilot.hpp"

#include <algorithm>
#include <cmath>

#include "engine/base/log.hpp"
#include "engine/core/world.hpp"
#include "engine/render/camera.hpp"
#include "game/enemies/AI.hpp"
#include "game/enemies/NPCRegistry.hpp"
#include "game/mission/GP_manager.hpp"
#include "game/player/CameraControl.hpp"
#include "game/player/FPSPlayer.hpp"
#include "game/player/SmoothMouseLook.hpp"
#include "game/profile/PlayerPref.hpp"
#include "game/weapons/Ironsights.hpp"
#include "game/weapons/PlayerWeapons.hpp"
#include "game/weapons/WeaponBehavior.hpp"

namespace game {

namespace {

using PP = PlayerPref;

// Weapon numbers: 0 empty hands, 1 the knife, 2..8 the guns, 9 the grenade.
constexpr int kKnife = 1;
constexpr int kFirstGun = 2;
constexpr int kLastGun = 8;
// A switch takes this long to show on the HUD before the next one is tried.
constexpr double kSwitchSettle = 1.2;
// A throw right after a shot is lost: the weapon is still firing.
constexpr double kThrowAfterShot = 0.3;
// Enemies farther than this wait while an extra task is pending.
constexpr float kTaskFirstBeyond = 15;
// Reload between fights once the magazine is below this share.
constexpr float kTopUpShare = 0.5f;

bool panel_shown(const mf::Handle<mf::SceneObject>& panel) {
    const mf::SceneObject* o = panel.get();
    return o && o->active_in_hierarchy();
}

}  // namespace

void Autopilot::reflect(mf::TypeBuilder<Autopilot>& t) {
    // After the look and the weapons have had their frame, so what it reads is this frame's.
    t.order(50);
    t.field("turnRate", &Autopilot::turnRate)
        .field("aimError", &Autopilot::aimError)
        .field("sightRange", &Autopilot::sightRange)
        .field("viewCone", &Autopilot::viewCone)
        .field("hearRange", &Autopilot::hearRange)
        .field("retreatHealth", &Autopilot::retreatHealth)
        .field("keepAway", &Autopilot::keepAway)
        .field("bomberKeepAway", &Autopilot::bomberKeepAway)
        .field("groupSize", &Autopilot::groupSize)
        .field("grenadeMinRange", &Autopilot::grenadeMinRange)
        .field("grenadeMaxRange", &Autopilot::grenadeMaxRange)
        .field("grenadeElevation", &Autopilot::grenadeElevation);
}

void Autopilot::on_first_frame() { cache_references(); }

void Autopilot::cache_references() {
    player = object().get<FPSPlayer>();
    if (mf::SceneObject* o = mf::find("GP_Manager")) manager = o->get<GP_manager>();
    if (mf::SceneObject* o = mf::find("NPC Manager")) registry = o->get<NPCRegistry>();
    if (const CameraControl* cc = object().world().find_first<CameraControl>()) {
        cameraObj = cc->object().handle();
        if (mf::SceneObject* pivot = cc->object().parent()) look = pivot->get<SmoothMouseLook>();
        if (mf::SceneObject* w = cc->weaponObj.get()) weapons = w->get<PlayerWeapons>();
    }
    if (!weapons)
        if (PlayerWeapons* pw = object().world().find_first<PlayerWeapons>()) weapons = pw;
}

bool Autopilot::playing() const {
    if (!switchedOn || mf::time_scale() <= 0) return false;
    const FPSPlayer* p = player.get();
    if (!p || p->dead()) return false;
    const GP_manager* gm = manager.get();
    return !gm || !gm->ended();
}

void Autopilot::on_frame() {
    if (!playing()) return;
    if (!seeded_) {
        // One draw from the game's stream: a seed replays the same run.
        rng_.seed(mf::game_rng().next_u64());
        seeded_ = true;
        aim_error();
    }
    look_around();
    const Mode before = mode_;
    decide();
    if (mode_ != before) mf::log_game("autopilot: {} at {:.1f} s", mode_name(), GP_manager::timer);
}

// ---------------------------------------------------------------------------
// Decisions, most pressing first: a fight in reach, then the objectives, then
// the enemies last seen, then the parts of the level not yet looked at.

void Autopilot::decide() {
    const double now = mf::now();
    Seen* target = pick_target();
    target_ = target ? target->body : mf::Handle<mf::SceneObject>{};
    const bool threatened = target && mf::distance(target->feet, feet()) < 12.f;
    weapons_upkeep(threatened);

    // A bomber goes off within 3 m: step back from it before anything else.
    if (mf::Vec3 bomber; now >= retreat_until_ && bomber_near(bomberKeepAway, bomber)) {
        trigger(false, 0);
        if (fall_back_from(bomber)) {
            mode_ = Mode::retreat;
            retreat_until_ = now + 1.5;
            return;
        }
    }

    if (now < retreat_until_) {
        mode_ = Mode::retreat;
        go_to(retreat_goal_, true);
        if (target && mf::distance(target->feet, feet()) > keepAway * 2) retreat_until_ = 0;
        return;
    }
    // An enemy close by is fought first; one far off waits while a task is pending.
    if (target && (mf::distance(target->feet, feet()) < kTaskFirstBeyond || !objective_pending())) {
        mode_ = Mode::fight;
        fight(*target);
        return;
    }
    if (objectives()) {
        mode_ = Mode::objective;
        return;
    }
    if (target) {
        mode_ = Mode::fight;
        fight(*target);
        return;
    }
    trigger(false, 0);
    // The most recent sighting that has not been looked into yet.
    const Seen* last = nullptr;
    for (const Seen& s : seen_)
        if (s.body && now - s.lastSeen < 30 && (!last || s.lastSeen > last->lastSeen)) last = &s;
    if (last && mf::distance(last->feet, feet()) > 2.5f) {
        mode_ = Mode::hunt;
        go_to(last->feet, false);
        return;
    }
    mode_ = Mode::explore;
    explore();
}

void Autopilot::fight(Seen& target) {
    const mf::Vec3 me = feet();
    const float dist = mf::distance(target.feet, me);
    const double now = mf::now();

    // A grenade for a group that stands far enough away.
    const int grenades = PP::TotalGrenade;
    if (grenades > 0 && now >= grenade_ready_at_ && dist >= grenadeMinRange && dist <= grenadeMaxRange &&
        group_near(target.feet, 4.f) >= groupSize) {
        const mf::Vec3 to = target.feet - eye();
        const float flat = std::sqrt(to.x * to.x + to.z * to.z);
        const float lift = std::tan(grenadeElevation * 0.01745329f) * flat;
        const mf::Vec3 lob = target.feet + mf::Vec3(0.f, lift, 0.f);
        const mf::Vec2 saved = aim_offset_;
        aim_offset_ = mf::Vec2(0.f);
        turn_towards(lob);
        aim_offset_ = saved;
        trigger(false, dist);
        // The gun must have settled from its last shot, or the throw is not taken.
        if (on_target(lob, 2.f) && now - last_fire_at_ > kThrowAfterShot) {
            tap("Throw Grenade");
            grenade_ready_at_ = now + 6;
        }
        steer(mf::Vec3(0.f), 0, false);
        return;
    }

    turn_towards(target.aim);
    const float head_deg = std::atan2(0.2f, std::max(dist, 0.5f)) * 57.2958f;
    trigger(on_target(target.aim, std::max(head_deg, 0.8f)) && !bomber_in_line(dist), dist);

    // Close in on far targets, keep melee attackers at arm's length, and fall
    // back hard when hurt.
    const bool hurt = static_cast<float>(PP::Health) < retreatHealth;
    const int crowd = group_near(me, keepAway);
    if (target.melee && (dist < keepAway * 0.6f || (hurt && dist < keepAway * 1.5f) || crowd >= 2)) {
        if (hurt || crowd >= 2 || dist < 2.5f) {
            if (fall_back_from(target.feet)) {
                retreat_until_ = now + 2.5;
                return;
            }
        }
        // Back-pedal while shooting.
        steer(mf::normalized(me - target.feet), 1, false);
        return;
    }
    if (dist > 25.f) {
        go_to(target.feet, false);
        return;
    }
    steer(mf::Vec3(0.f), 0, false);
}

// Reload, top up between fights, and switch once the gun in hand is dry.
void Autopilot::weapons_upkeep(bool threatened) {
    PlayerWeapons* pw = weapons.get();
    if (!pw) return;
    const WeaponBehavior* w = pw->CurrentWeaponBehaviorComponent.get();
    const double now = mf::now();
    if (!w || now < switch_ready_at_ || pw->switching || pw->pullGrenadeState || pw->offhandThrowActive) return;
    const bool reloading = pw->IronsightsComponent && pw->IronsightsComponent->reloading;
    const int clip = PP::BulletLeft;
    const int reserve = PP::Ammo;
    const bool gun = pw->currentWeapon >= kFirstGun && pw->currentWeapon <= kLastGun;
    if (gun && !reloading && reserve > 0) {
        const bool low = clip < std::max(1, static_cast<int>(static_cast<float>(w->bulletsPerClip) * kTopUpShare));
        if (clip == 0 || (!threatened && low)) {
            tap("Reload");
            switch_ready_at_ = now + 0.3;
        }
        return;
    }
    if (gun && (clip > 0 || reloading)) return;
    if (!gun && pw->currentWeapon != kKnife && pw->currentWeapon != 0) return;  // a throw is under way
    if (gun && std::find(dry_weapons_.begin(), dry_weapons_.end(), pw->currentWeapon) == dry_weapons_.end())
        dry_weapons_.push_back(pw->currentWeapon);
    // The carried guns are the ones on the weapon buttons; pick one not known to be dry.
    for (int i = kFirstGun; i <= kLastGun; ++i) {
        const WeaponBehavior* o = pw->weapon_at(i);
        if (!o || !o->haveWeapon || i == pw->currentWeapon) continue;
        if (std::find(dry_weapons_.begin(), dry_weapons_.end(), i) != dry_weapons_.end()) continue;
        tap(("Select Weapon " + std::to_string(i)).c_str());
        switch_ready_at_ = now + kSwitchSettle;
        return;
    }
    if (pw->currentWeapon != kKnife) {
        tap("Select Weapon 1");
        switch_ready_at_ = now + kSwitchSettle;
    }
}

// ---------------------------------------------------------------------------
// Report

const char* Autopilot::mode_name() const {
    switch (mode_) {
        case Mode::explore: return "explore";
        case Mode::hunt: return "hunt";
        case Mode::fight: return "fight";
        case Mode::retreat: return "retreat";
        case Mode::objective: return "objective";
        case Mode::idle: break;
    }
    return "idle";
}

AutopilotReport Autopilot::report() const {
    AutopilotReport r;
    const GP_manager* gm = manager.get();
    r.result = "running";
    if (gm && panel_shown(gm->GPGameCompleted.Gamecompleted)) r.result = "completed";
    else if (gm && panel_shown(gm->GPGameOver.GameOver)) r.result = "failed";
    r.time = GP_manager::timer;
    r.kills = PP::KillEnemy;
    r.killsNeeded = PP::TotalEnemy;
    r.health = PP::Health;
    if (const PlayerWeapons* pw = weapons.get())
        for (int i = 0; pw->in_range(i); ++i)
            if (const WeaponBehavior* w = pw->weapon_at(i)) {
                r.shots += w->shots_fired();
                r.hits += w->shots_landed();
            }
    r.accuracy = r.shots > 0 ? static_cast<float>(r.hits) / static_cast<float>(r.shots) : 0.f;
    return r;
}

}  // namespace game
