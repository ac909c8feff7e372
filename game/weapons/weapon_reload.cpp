// WeaponBehavior reloading: what starts, breaks off and completes a reload
// (whole magazines, or a few cartridges per step), the ready step after a
// weapon is drawn, and the click of an empty trigger.
#include <algorithm>

#include "engine/animation/animation.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/audio/audio_system.hpp"
#include "engine/core/world.hpp"
#include "engine/math/rng.hpp"
#include "game/mission/GP_manager.hpp"
#include "game/player/FPSPlayer.hpp"
#include "game/player/FPSRigidBodyWalker.hpp"
#include "game/player/InputControl.hpp"
#include "game/profile/PlayerPref.hpp"
#include "game/weapons/Ironsights.hpp"
#include "game/weapons/PlayerWeapons.hpp"
#include "game/weapons/WeaponBehavior.hpp"

namespace game {

namespace {

float now_f() { return static_cast<float>(mf::now()); }

// Camera clips that cancel_reload jumps to their end. A clip that Reload() can start has to be
// listed here, or a cancelled reload would leave the camera playing it.
constexpr const char* kCameraReloads[] = {"CameraReloadMP5", "CameraReloadAK47", "CameraReloadPistol",
                                          "CameraReloadSingle", "CameraSwitch"};

}  // namespace

// Starts a reload if one is possible and returns whether it did. A missing input component counts
// as a released trigger here, whereas manual_reload does nothing without one.
bool WeaponBehavior::CheckForReload() {
    const InputControl* in = InputComponent.get();
    const bool fire_up = !(in && in->fireHold);
    if (reloading() || ammo <= 0 || !doReload || bulletsLeft >= bulletsPerClip ||
        mf::now() - shootStartTime <= fireRate || !fire_up)
        return false;
    // While this flag is set, cancel_reload does not put in a magazine that is past half-way.
    sprintReloadState = true;
    mf::start(*this, "Reload", Reload());
    return true;
}

// Looks first for a reason to break off a running reload and returns if it finds one, so a
// cancelled reload is not restarted in the same call. Otherwise it starts a reload by itself once
// the magazine is empty and the last shot is more than fireRate old.
void WeaponBehavior::reload_triggers() {
    const FPSRigidBodyWalker* wk = FPSWalkerComponent.get();
    const InputControl* in = InputComponent.get();
    if (!doReload || meleeActive || !wk) return;
    const float now = now_f();
    const bool fire_held = in && in->fireHold;
    // True for reloadLastTime seconds after the last cartridge step began; cancel_reload ends it
    // early by moving the start time far back.
    lastReload = now < reloadLastStartTime + reloadLastTime;
    bool cancelling = false;
    if (reloading()) {
        const bool sprint = wk->sprintActive && !wk->sprintReload && !fire_held && !wk->cancelSprint && wk->moving;
        // Firing breaks a cartridge reload off once two steps' worth went in
        // during this reload.
        const bool fire_breaks = reloads_by_cartridge() && fire_held && bulletsReloaded >= 2 * bulletsToReload &&
                                 now - reloadEndTime > reloadTime;
        cancelling = sprint || wk->hideWeapon || fire_breaks;
    }
    if (cancelling) {
        cancel_reload();
        return;
    }
    const PlayerWeapons* inv = PlayerWeaponsComponent.get();
    if (bulletsLeft < 1 && now - shootStartTime > fireRate && (canShoot || wk->sprintReload) && ammo > 0 &&
        !reloading() && !(inv && inv->switching) && !wk->hideWeapon && ready()) {
        // Unlike the other two starts, this one leaves sprintReloadState as it is.
        mf::start(*this, "Reload", Reload());
        if (mf::Animation* mesh = mesh_animation()) {
            if (auto* s = mesh->state("Reload"); s && !reloads_by_cartridge()) s->set_speed(reloadAnimSpeed);
            if (auto* s = mesh->state("Ready")) s->set_speed(readyAnimSpeed);
        }
    }
}

// What the magazine lacks comes out of the reserve, as far as it goes.
void WeaponBehavior::transfer_magazine() {
    // With 12 of 30 left, 18 are needed: a reserve of 50 drops to 32 and fills the magazine, while
    // a reserve of 10 gives 22 in the magazine and none over. The sum of magazine and reserve
    // stays the same either way.
    bulletsNeeded = bulletsPerClip - bulletsLeft;
    if (ammo >= bulletsNeeded) {
        ammo -= bulletsNeeded;
        bulletsLeft = bulletsPerClip;
    } else {
        bulletsLeft += ammo;
        ammo = 0;
    }
}

// A magazine past half-way goes in at once; anything else is put back.
void WeaponBehavior::cancel_reload() {
    if (Ironsights* s = IronsightsComponent.get()) s->reloading = false;
    // Stopping the routine by name drops its pending wait, so it cannot go on to load ammunition
    // after the cancel. It also cannot clear the sights' reloading flag any more, which is why
    // that is done here.
    mf::world().scheduler().stop(*this, "Reload");
    if (reloads_by_cartridge()) {
        // Cartridges already inserted stay in the magazine; what is reset is the step count and
        // the times, which go back before the clock's start so that no step looks recent.
        bulletsReloaded = 0;
        reloadStartTime = reloadEndTime = reloadLastStartTime = -16;
        if (mf::Animation* mesh = mesh_animation(); mesh && mesh->has("Neutral")) {
            if (auto* st = mesh->state("Neutral")) st->set_speed(1.5f);
            mesh->play("Neutral");
        }
    }
    // Moves the camera clips to their last frame so the view does not play out a reload that has
    // ended.
    if (mf::Animation* cam = camera_animation()) {
        for (const char* name : kCameraReloads)
            if (auto* st = cam->state(name)) st->set_normalized_time(1);
    }
    // With a reloadTime of 2 s and a start at 10 s, a cancel at 11.2 s completes the transfer and
    // one at 10.8 s does not. Setting the flag afterwards keeps a repeated cancel from
    // transferring again, and the early return lets the reload sound and animation carry on.
    if (!reloads_by_cartridge() && now_f() > reloadStartTime + 0.5f * reloadTime && !sprintReloadState) {
        transfer_magazine();
        sprintReloadState = true;
        return;
    }
    if (mf::AudioSource* s = otherfx.get()) s->set_clip({});
    // The negative speed runs the reload animation backwards, half as fast again as it plays
    // forwards.
    if (!reloads_by_cartridge()) mesh_anim("Reload", -1.5f * reloadAnimSpeed, 0.35f, false);
}

void WeaponBehavior::manual_reload() {
    const InputControl* in = InputComponent.get();
    if (!in || !in->reloadPress) return;
    if (reloading() || ammo <= 0 || !doReload || bulletsLeft >= bulletsPerClip ||
        mf::now() - shootStartTime <= fireRate || in->fireHold)
        return;
    sprintReloadState = true;
    mf::start(*this, "Reload", Reload());
}

// Runs one whole magazine reload, or one cartridge step that then starts a new routine for the
// next. The refusals come before any state is changed, so a reload that may not begin leaves no
// flag or animation behind.
mf::Routine WeaponBehavior::Reload() {
    const FPSRigidBodyWalker* wk = FPSWalkerComponent.get();
    const InputControl* in = InputComponent.get();
    const bool sprinting_hard = wk && wk->sprintActive && in && (std::abs(in->moveX) > 0.75f || std::abs(in->moveY) > 0.75f) &&
                                !wk->cancelSprint && !wk->sprintReload;
    if (meleeActive || (wk && wk->hideWeapon) || mf::time_since_load() <= 2.0 || ammo < 1 || sprinting_hard)
        co_return;
    if (FPSPlayer* vitals = FPSPlayerComponent.get()) vitals->zoomed = false;
    if (PlayerPref::CurrentWeaponName == "Sniper")
        if (GP_manager* m = Ob_GPmanaer.get()) m->Zoom_out();
    const bool by_cartridge = reloads_by_cartridge();
    if (!by_cartridge) {
        play_on(otherfx, reloadSnd, 1);
        const char* cam = PistolSprintAnim                                        ? "CameraReloadPistol"
                          : (weaponNumber == 5 || weaponNumber == 6 || weaponNumber == 7) ? "CameraReloadAK47"
                                                                                          : "CameraReloadMP5";
        camera_anim(cam, 1, 0.35f);
        mesh_anim("Reload", reloadAnimSpeed, 0.35f, true);
    }
    Ironsights* sights = IronsightsComponent.get();
    if (sights) sights->reloading = true;
    // cancel_reload measures half-way from this moment.
    reloadStartTime = now_f();
    burstState = false;
    burstShotsFired = 0;
    // The first cartridge step goes in without a wait because bulletsReloaded is still 0; later
    // steps wait reloadTime. A magazine always waits.
    if (!by_cartridge || bulletsReloaded >= 1) co_await mf::wait(reloadTime);

    // The sights are looked up again because a pointer held across the wait may be stale, and the
    // shortfall is worked out only now so that it reflects the ammunition as it stands after the
    // wait.
    sights = IronsightsComponent.get();
    bulletsNeeded = bulletsPerClip - bulletsLeft;
    if (!by_cartridge) {
        if (sights) sights->reloading = false;
        transfer_magazine();
        co_return;
    }
    // After the step that fills the magazine, one more routine runs and ends here. It clears the
    // count, so the next reload again begins without a wait.
    if (bulletsNeeded < 1) {
        if (sights) sights->reloading = false;
        bulletsReloaded = 0;
        co_return;
    }
    // The last step may be a short one: with 3 missing and 2 per step, the steps insert 2 and then
    // 1.
    const int n = std::min(bulletsNeeded, bulletsToReload);
    int inserted = 0;
    if (ammo >= n) {
        bulletsLeft += n;
        ammo -= n;
        bulletsReloaded += bulletsToReload;
        inserted = n;
    } else {
        inserted = ammo;
        bulletsLeft += ammo;
        ammo = 0;
    }
    // A step that put nothing in would start the next one at once, for ever.
    if (inserted < 1) {
        if (sights) sights->reloading = false;
        co_return;
    }
    // bulletsNeeded is still the shortfall from before this step, while ammo is already reduced.
    // With 3 missing and 1 per step, 3 > 1 means another step follows; with 1 missing this is the
    // last.
    const bool more = bulletsNeeded > bulletsToReload && ammo > 0;
    const mf::AssetRef& step_sound = more ? reloadSnd : reloadLastSnd;
    if (!more) {
        reloadLastStartTime = now_f();
        if (sights) sights->reloading = false;
    }
    if (mf::AudioSource* s = otherfx.get(); s && !step_sound.empty() && sound_on()) {
        // Small random changes keep repeated steps from sounding identical, and the time scale
        // lowers the pitch in slow motion: at half speed it lies between 0.475 and 0.5.
        s->pitch = mf::game_rng().range(0.95f, 1.0f) * mf::time_scale();
        s->play_one_shot(step_sound, 1);
    }
    mesh_anim("Reload", more ? shellRldAnimSpeed : 1.f, 0.35f, true);
    camera_anim("CameraReloadSingle", 1, 0.35f);
    reloadEndTime = now_f();
    // The next step is a fresh routine; this one ends here.
    mf::start(*this, "Reload", Reload());
}

// Clears leftover firing state on every call, but goes on to the ready step only for a usable
// weapon, during a switch and more than two seconds after loading.
void WeaponBehavior::InitializeWeapon() {
    if (!set_up_) on_first_frame();
    FPSRigidBodyWalker* wk = FPSWalkerComponent.get();
    CancelWeaponPull();
    doReleaseFire = false;
    firingPauseMinimumTime = fireRate;
    const bool usable = !unarmed && (ammo > 0 || doReload || is_melee());
    // With no reserve and no way to reload there is nothing to show, so the weapon is hidden;
    // unarmed and nonReloadWeapon are exempt.
    if (wk && !unarmed && !doReload && !nonReloadWeapon && ammo < 1) wk->hideWeapon = true;
    if (!usable || mf::time_since_load() <= 2.0 || !switching()) return;
    // A reload still waiting from before must not complete during the draw. The flag is cleared by
    // hand because the stopped routine no longer can.
    mf::world().scheduler().stop(*this, "Reload");
    if (Ironsights* s = IronsightsComponent.get()) s->reloading = false;
    startTime = now_f();
    if (mf::Animation* mesh = mesh_animation(); mesh && (fireOnRelease || reloads_by_cartridge())) {
        for (const char* name : {"Ready", "Fire"})
            if (auto* st = mesh->state(name)) st->set_normalized_time(1);
    }
    // The flag is used up by one draw, which scales the ready time and skips both the ready sound
    // and the animation.
    if (isOffhandThrow) {
        readyTimeAmt = readyTime * offhandThrowReadyMod;
        isOffhandThrow = false;
        return;
    }
    readyTimeAmt = readyTime;
    play_on(otherfx, readySnd, 1);
    const PlayerWeapons* inv = PlayerWeaponsComponent.get();
    if (!(inv && inv->offhandThrowActive)) mesh_anim("Ready", readyAnimSpeed, 0.35f, true);
}

// Empty magazine and reserve: one click per trigger press.
void WeaponBehavior::empty_click() {
    const InputControl* in = InputComponent.get();
    if (!in) return;
    // Releasing the trigger arms the click and holding it fires the click once, since the branch
    // below disarms it again.
    if (!in->fireHold) {
        cantFireState = true;
        waterFireState = false;
        // Audio time, game time and frame count are sampled together so they describe the same
        // moment. The first sample is taken at once, later ones at least two seconds apart and
        // only with the trigger up.
        if (mf::now() - last_clock_check_ >= 2.0 || !oldTimeChecked) {
            const auto* audio = mf::world().subsystem<mf::AudioSystem>();
            oldTime = audio ? audio->audio_time() : 0.0;
            last_clock_check_ = mf::now();
            clock_check_frame_ = mf::world().clock().frame_count;
            oldTimeChecked = true;
        }
        return;
    }
    if (cantFireState && canShoot && doReload && bulletsLeft < 1 && ammo < 1 && !meleeIfNoAmmo &&
        sprint_time() < 0.35f) {
        play_on(otherfx, noammoSnd, 1);
        shooting = false;
        cantFireState = false;
    }
}

}  // namespace game
