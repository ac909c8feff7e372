// PlayerWeapons: start-up ownership, the per-frame selection input, the
// switch routine with its timing, offhand grenades, drops and the count of
// droppable weapons.
#include "game/weapons/PlayerWeapons.hpp"

#include <cstddef>

#include "engine/animation/animation.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/base/log.hpp"
#include "engine/core/reflect.hpp"
#include "engine/core/world.hpp"
#include "engine/math/rng.hpp"
#include "engine/physics/rigidbody.hpp"
#include "engine/render/camera.hpp"
#include "game/mission/GP_manager.hpp"
#include "game/player/CameraControl.hpp"
#include "game/player/FPSPlayer.hpp"
#include "game/player/FPSRigidBodyWalker.hpp"
#include "game/player/InputControl.hpp"
#include "game/profile/PlayerPref.hpp"
#include "game/weapons/Ironsights.hpp"
#include "game/weapons/WeaponBehavior.hpp"

namespace game {

namespace {

float now_f() { return static_cast<float>(mf::now()); }

// Input is ignored for the first seconds of a mission; switches made then
// skip the wait, and within the first second also the sound and camera dip.
constexpr double kInputDelay = 2.0;
constexpr double kQuietSwitch = 1.0;
// How far below its pose a gun appears when drawn.
constexpr float kDrawDrop = 0.3f;
// While this window is open on_frame takes no selection input. A switch at 10.0 s blocks it until
// 10.87 s.
constexpr float kSwitchWindow = 0.87f;
constexpr float kSprintSwitchWindow = 0.44f;
// Longer than the one second after which DisplayGrenadeSwitch goes back, so displayingGrenade is
// still set then and the return switch makes no sound either.
constexpr float kGrenadeDisplay = 2.0f;

}  // namespace

void PlayerWeapons::reflect(mf::TypeBuilder<PlayerWeapons>& t) {
    using P = PlayerWeapons;
    t.field("playerObj", &P::playerObj)
        .field("cameraObj", &P::cameraObj)
        .field("weaponOrder", &P::weaponOrder)
        .field("grenadeOrder", &P::grenadeOrder)
        .field("changesnd", &P::changesnd)
        .field("waterMuzzleFlashColor", &P::waterMuzzleFlashColor)
        .field("shadeColor", &P::shadeColor)
        .field("firstWeapon", &P::firstWeapon)
        .field("maxWeapons", &P::maxWeapons)
        .field("backupWeapon", &P::backupWeapon)
        .field("grenadeWeapon", &P::grenadeWeapon)
        .field("totalWeapons", &P::totalWeapons)
        .field("currentWeapon", &P::currentWeapon)
        .field("currentGrenade", &P::currentGrenade)
        .field("prevWepToGrenIndex", &P::prevWepToGrenIndex)
        .field("switchTime", &P::switchTime)
        .field("sprintSwitchTime", &P::sprintSwitchTime)
        .field("grenDisplayTime", &P::grenDisplayTime)
        .field("switching", &P::switching)
        .field("sprintSwitching", &P::sprintSwitching)
        .field("displayingGrenade", &P::displayingGrenade)
        .field("dropWeapon", &P::dropWeapon)
        .field("deadDropped", &P::deadDropped)
        .field("pullGrenadeState", &P::pullGrenadeState)
        .field("grenadeThrownState", &P::grenadeThrownState)
        .field("offhandThrowActive", &P::offhandThrowActive)
        .field("audioPaused", &P::audioPaused)
        .field("shellParentTime", &P::shellParentTime)
        .field("shellDzParentTime", &P::shellDzParentTime)
        .field("shellBtParentTime", &P::shellBtParentTime)
        .field("CurrentWeaponBehaviorComponent", &P::CurrentWeaponBehaviorComponent)
        .field("GrenadeWeaponBehaviorComponent", &P::GrenadeWeaponBehaviorComponent);
    t.method("UpdateTotalWeapons", &P::UpdateTotalWeapons, mf::expose_message)
        .method("DropWeapon", &P::DropWeapon, mf::expose_message)
        .method("GiveAllWeaponsAndAmmo", &P::GiveAllWeaponsAndAmmo, mf::expose_message)
        .routine("SelectWeapon", &P::SelectWeapon)
        .routine("DisplayGrenadeSwitch", &P::DisplayGrenadeSwitch);
}

// Gives null for an index outside the list, an emptied slot or an object without a WeaponBehavior,
// so callers can pass a raw index. The range test comes before the cast because -1, the value
// grenadeWeapon starts with, would turn into a huge unsigned number.
WeaponBehavior* PlayerWeapons::weapon_at(int index) const {
    if (!in_range(index)) return nullptr;
    mf::SceneObject* o = weaponOrder[static_cast<std::size_t>(index)].get();
    return o ? o->get<WeaponBehavior>() : nullptr;
}

// The walker's canRun says the sprint speed applies, but reads true until its
// first step: only a sprint under way lowers the weapon being drawn.
bool PlayerWeapons::running_pose() const {
    const FPSRigidBodyWalker* wk = FPSWalkerComponent.get();
    // Crawling while prone lowers the weapon too, whether or not a sprint is under way.
    return wk && ((wk->canRun && wk->sprintActive) || wk->proneMove);
}

bool PlayerWeapons::owned(int index) const {
    const WeaponBehavior* w = weapon_at(index);
    return w && w->haveWeapon;
}

// Runs once from on_first_frame, before the first switch, because SelectWeapon and hand_over reach
// the sights, the player and the camera through these handles. A component that is not found
// leaves its handle empty, and each use tests for that.
void PlayerWeapons::cache_references() {
    if (mf::SceneObject* p = playerObj.get()) {
        InputComponent = p->get<InputControl>();
        FPSWalkerComponent = p->get<FPSRigidBodyWalker>();
        FPSPlayerComponent = p->get<FPSPlayer>();
        IronsightsComponent = p->get<Ironsights>();
        // A two-dimensional source of our own for the switch sound.
        auto* s = p->add_component<mf::AudioSource>();
        s->spatial_blend = 0;
        s->play_on_awake = false;
        aSource = s;
    }
    if (const mf::Camera* cam = mf::main_camera(mf::world())) CameraControlComponent = cam->object().get<CameraControl>();
    weaponBehaviors.clear();
    for (WeaponBehavior* w : object().all_in_children<WeaponBehavior>(true)) weaponBehaviors.emplace_back(w);
    if (PlayerPref::is_apply_chang)
        if (mf::SceneObject* m = mf::find("GP_Manager")) Ob_GPmanaer = m->get<GP_manager>();
}

void PlayerWeapons::on_first_frame() {
    // A rig without an authored order uses the weapons under the root, in order.
    if (weaponOrder.empty())
        for (WeaponBehavior* w : object().all_in_children<WeaponBehavior>(true)) weaponOrder.push_back(w->object().handle());

    // The profile picks the carried guns; an index past the list (an edited
    // profile) must not reach the list, so it falls back to the backup weapon.
    const int fallback = in_range(backupWeapon) ? backupWeapon : 0;
    // Profile numbers are offset by two places in weaponOrder: primary gun 3 is index 5. Index 0
    // is the unarmed slot.
    firstWeapon = PlayerPref::primarygun + 2;
    if (!in_range(firstWeapon)) {
        mf::log_game("weapons: primary gun {} is not carried; using weapon {}", PlayerPref::primarygun, fallback);
        firstWeapon = fallback;
    }
    PlayerPref::CurrentGunIndex = firstWeapon;
    if (WeaponBehavior* w = weapon_at(firstWeapon)) w->haveWeapon = true;
    // The second gun uses the same offset but has no fallback. If its slot holds no weapon the
    // mission starts without it and only the log tells.
    const int second = PlayerPref::secondarygun + 2;
    if (WeaponBehavior* w = weapon_at(second)) w->haveWeapon = true;
    else
        mf::log_game("weapons: secondary gun {} is not carried", PlayerPref::secondarygun);

    cache_references();
    CurrentWeaponBehaviorComponent = weapon_at(firstWeapon);
    // Numbers follow the place in weaponOrder and have to be given before the grenade block below
    // copies weaponNumber into grenadeWeapon.
    for (std::size_t i = 0; i < weaponOrder.size(); ++i)
        if (WeaponBehavior* w = weapon_at(static_cast<int>(i))) w->weaponNumber = static_cast<int>(i);

    // Grenades in hand are the mission's grenade stock.
    for (const auto& h : grenadeOrder)
        if (mf::SceneObject* g = h.get())
            if (WeaponBehavior* gw = g->get<WeaponBehavior>()) gw->ammo = PlayerPref::TotalGrenade;
    currentGrenade = 0;
    // Stays -1 when there is no usable first grenade. refusal() then finds no weapon at that
    // index, so it cannot be selected.
    grenadeWeapon = -1;
    if (!grenadeOrder.empty())
        if (mf::SceneObject* g = grenadeOrder[0].get())
            if (WeaponBehavior* gw = g->get<WeaponBehavior>()) {
                GrenadeWeaponBehaviorComponent = gw;
                grenadeWeapon = gw->weaponNumber;
            }

    start_select(owned(firstWeapon) ? firstWeapon : 0);

    if (WeaponBehavior* backup = weapon_at(backupWeapon)) {
        // The backup weapon can't be thrown away by key and does not count as a carried gun. Both
        // flags must be set before the count below, or totalWeapons would be one too high when it
        // is owned.
        backup->droppable = false;
        backup->addsToTotalWeaps = false;
    }
    UpdateTotalWeapons();
    if (mf::SceneObject* o = weaponOrder.empty() ? nullptr : weaponOrder[static_cast<std::size_t>(currentWeapon)].get()) {
        PlayerPref::CurrentWeaponName = o->name();
        PlayerPref::CurrentGun = o->handle();
    }
}

// Every switch in this class starts here. SelectWeapon is a routine that may wait partway, so a
// caller must not expect currentWeapon to have changed when this returns.
void PlayerWeapons::start_select(int index, bool isOffhandThrow, bool endOffhandThrow) {
    mf::start(*this, "SelectWeapon", SelectWeapon(index, isOffhandThrow, endOffhandThrow));
}

// Gives the reason a switch may not happen, or no text when it may. SelectWeapon and offhand_throw
// both ask it, so the check made before a throw and the one made by the switch follow the same
// rules.
std::string PlayerWeapons::refusal(int index, bool isOffhandThrow) const {
    const WeaponBehavior* w = weapon_at(index);
    if (!w) return "no weapon " + std::to_string(index);
    // Index 0 passes without being owned, because SelectWeapon takes its haveWeapon away whenever
    // another weapon is chosen.
    if (!w->haveWeapon && index != 0) return "not owned";
    // An offhand throw may use a weapon that is kept out of normal selection, which is how
    // grenades can be drawn without being part of the cycle.
    if (!w->cycleSelect && !isOffhandThrow) return "not selectable";
    if (const FPSRigidBodyWalker* wk = FPSWalkerComponent.get(); wk && wk->hideWeapon) return "weapon hidden";
    if (pullGrenadeState) return "grenade pull under way";
    return {};
}

// Works in two halves: the old weapon is stopped and lowered here, then after a short wait
// hand_over brings up the new one. The profile already names the new weapon during that wait,
// while currentWeapon still holds the old index.
mf::Routine PlayerWeapons::SelectWeapon(int index, bool isOffhandThrow, bool endOffhandThrow) {
    dropWeapon = false;
    // A refused switch changes nothing: the record keeps naming the weapon in
    // the hands, so kills, the scope and pickups go to the right weapon.
    if (!refusal(index, isOffhandThrow).empty()) co_return;
    mf::SceneObject* target = weaponOrder[static_cast<std::size_t>(index)].get();
    PlayerPref::CurrentWeaponName = target->name();
    PlayerPref::CurrentGun = target->handle();
    PlayerPref::CurrentGunIndex = index;
    // Taking a real weapon gives up the unarmed slot, so cycling, which asks for haveWeapon,
    // passes over it. Holstering still works through the exception in refusal().
    if (index != 0)
        if (WeaponBehavior* unarmed = weapon_at(0)) unarmed->haveWeapon = false;

    WeaponBehavior* old = CurrentWeaponBehaviorComponent.get();
    if (FPSPlayer* vitals = FPSPlayerComponent.get()) vitals->zoomed = false;
    Ironsights* sights = IronsightsComponent.get();
    if (old) {
        mf::Animation* mesh = old->weaponMesh ? old->weaponMesh->get<mf::Animation>() : nullptr;
        // A reload by single cartridges is broken off by playing the mesh back to its neutral pose
        // and forgetting the rounds counted so far. This test needs the reloading flag, so the
        // flag is cleared only further down.
        if (old->reloads_by_cartridge() && mesh && mesh->has("Neutral") && sights && sights->reloading) {
            if (auto* s = mesh->state("Neutral")) s->set_speed(1.5f);
            mesh->play("Neutral");
            old->bulletsReloaded = 0;
        }
        // Without this the reload routine would keep running for a weapon that has been put away.
        mf::world().scheduler().stop(*old, "Reload");
    }
    if (sights) sights->reloading = false;
    // Set only once the switch is accepted, so a refused one does not close the input window.
    switchTime = now_f();

    const double since_load = mf::time_since_load();
    if (since_load > kQuietSwitch) {
        // Grenade switches are silent. That works because grenade_choice and offhand_throw raise
        // their flags before they call start_select.
        if (!offhandThrowActive && !displayingGrenade && PlayerPref::IsSoundOn)
            if (mf::AudioSource* s = aSource.get(); s && !changesnd.empty()) s->play_one_shot(changesnd, 1);
        if (const mf::Camera* cam = mf::main_camera(mf::world()))
            if (auto* anim = cam->object().get<mf::Animation>(); anim && anim->has("CameraSwitch")) {
                if (auto* s = anim->state("CameraSwitch")) s->set_speed(1);
                anim->rewind("CameraSwitch");
                anim->cross_fade("CameraSwitch", 0.1f);
            }
    }
    const bool running = running_pose();
    if (old) {
        if (auto* anim = old->object().get<mf::Animation>()) {
            const char* clip = old->PistolSprintAnim ? "PistolSprinting" : "RifleSprinting";
            if (auto* s = anim->state(clip)) {
                // When running the gun is already down, so its clip just jumps to the end.
                // Otherwise the clip is played from its start at 1.5 times speed to lower the gun.
                if (running) {
                    s->set_normalized_time(1);
                } else {
                    s->set_normalized_time(0);
                    s->set_speed(1.5f);
                    anim->cross_fade(clip, 0.00025f);
                }
            }
        }
    }
    if (since_load > kInputDelay) {
        // A negative switchMove lasts through the wait and hand_over sets it back to 0. Weapons
        // marked verticalWeapon get three times the value, -1.2 against -0.4, except for an
        // offhand throw.
        if (sights) sights->switchMove = (old && old->verticalWeapon && !isOffhandThrow) ? -1.2f : -0.4f;
        // Gives the old weapon time to go down before it is hidden. In the first two seconds of a
        // mission the new one comes up without this wait.
        co_await mf::wait(0.2);
    }
    hand_over(index, endOffhandThrow);
}

// The new weapon goes into the hands and every other one is put away.
void PlayerWeapons::hand_over(int index, bool endOffhandThrow) {
    // Asked again rather than passed in, since the player may have started or stopped sprinting
    // during the wait.
    const bool running = running_pose();
    const double since_load = mf::time_since_load();
    for (std::size_t i = 0; i < weaponOrder.size(); ++i) {
        mf::SceneObject* o = weaponOrder[i].get();
        if (!o) continue;
        WeaponBehavior* w = o->get<WeaponBehavior>();
        if (static_cast<int>(i) != index) {
            o->transform().set_position(object().transform().position());
            if (w) {
                // A weapon put away is left at the end of its sprint clip, the lowered pose from
                // which the next draw begins.
                if (auto* anim = o->get<mf::Animation>())
                    if (auto* s = anim->state(w->PistolSprintAnim ? "PistolSprinting" : "RifleSprinting"))
                        s->set_normalized_time(1);
                w->sprintState = true;
            }
            o->set_active(false);
            continue;
        }
        // The object is switched on before its parts are put on the weapon layer, its weapon is
        // initialised and its clips are played.
        o->set_active(true);
        // Models build their parts when first shown; all of it draws on the weapon layer.
        o->set_layer_recursive(object().layer());
        if (!w) continue;
        // The sights, the player and the camera each keep their own link to the weapon in the
        // hands. They are changed together here, so none goes on using the old gun.
        CurrentWeaponBehaviorComponent = w;
        if (Ironsights* s = IronsightsComponent.get()) {
            s->gun = s->gunObj = o->handle();
            s->WeaponBehaviorComponent = w;
        }
        if (FPSPlayer* vitals = FPSPlayerComponent.get()) vitals->WeaponBehaviorComponent = w;
        if (CameraControl* cam = CameraControlComponent.get()) cam->gun = o->handle();
        if (endOffhandThrow) {
            w->isOffhandThrow = true;
            // Backdating the switch by 0.5 s leaves 0.37 s of the 0.87 s window, so input returns
            // sooner after a grenade.
            switchTime = now_f() - 0.5f;
        }
        w->InitializeWeapon();
        currentWeapon = index;
        // The new gun starts below the view; the sights raise it into its pose.
        const mf::Vec3 at = o->transform().local_position();
        // With a local height of -0.2 the gun starts at -0.5.
        o->transform().set_local_position({at.x, at.y - kDrawDrop, at.z});
        if (since_load > kInputDelay)
            if (Ironsights* s = IronsightsComponent.get()) s->switchMove = 0;
        if (auto* anim = o->get<mf::Animation>()) {
            const char* clip = w->PistolSprintAnim ? "PistolSprinting" : "RifleSprinting";
            if (auto* s = anim->state(clip)) {
                s->set_normalized_time(1);
                // The clip starts at its end, the lowered pose. A speed of -1.5 plays it backwards
                // and raises the gun, while a positive speed keeps it down for a running player.
                s->set_speed(running ? 1.5f : -1.5f);
                anim->cross_fade(clip, 0.00025f);
            }
        }
    }
}

// ---------------------------------------------------------------------------
// Each frame

void PlayerWeapons::on_frame() {
    if (grenadeThrownState) {
        start_select(prevWepToGrenIndex, false, true);
        pullGrenadeState = grenadeThrownState = offhandThrowActive = false;
    }
    const FPSRigidBodyWalker* wk = FPSWalkerComponent.get();
    const FPSPlayer* vitals = FPSPlayerComponent.get();
    const WeaponBehavior* current = CurrentWeaponBehaviorComponent.get();
    // A shot in progress blocks switching only while the player lives. After death a shooting flag
    // left set must not keep drops() from letting the weapon fall.
    const bool firing = current && current->shooting && (!vitals || vitals->hitPoints >= 1);
    // Selection waits for the first two seconds, a pause, a jump made while sprinting, a switch
    // under way, firing and a carried object. The switching flag read here was worked out at the
    // end of the previous frame.
    if (mf::time_since_load() > kInputDelay && mf::time_scale() > 0 && (!wk || wk->grounded || !wk->sprintActive) &&
        !switching && !firing && !(wk && wk->holdingObject)) {
        // Both grenade actions stay open during the sprint window, which holds back only drops,
        // cycling and the number keys.
        grenade_choice();
        offhand_throw();
        if (!sprintSwitching) {
            // Drops come before cycling so that a dropWeapon request raised here can be answered
            // by cycling() in the same frame.
            drops();
            const bool third = CameraControlComponent && CameraControlComponent->thirdPersonActive;
            if (!third && mf::time_scale() > 0) cycling();
            direct_choice();
        }
    }
    // Runs outside the test above, because the windows have to expire and the sound has to be
    // paused even when no input is taken.
    end_of_frame();
}

void PlayerWeapons::grenade_choice() {
    const InputControl* in = InputComponent.get();
    if (!in || !in->selectGrenPress || displayingGrenade || grenadeOrder.empty()) return;
    auto usable = [&](std::size_t i) {
        const mf::SceneObject* o = i < grenadeOrder.size() ? grenadeOrder[i].get() : nullptr;
        const WeaponBehavior* g = o ? o->get<WeaponBehavior>() : nullptr;
        return g && g->haveWeapon && g->ammo > 0;
    };
    // Only the next grenade is tried, with a wrap at the end: in a list of three, index 2 leads to
    // 3 and so back to 0. If that one is not owned or is empty, the choice stays where it was.
    const std::size_t n = static_cast<std::size_t>(currentGrenade) + 1;
    if (n >= grenadeOrder.size()) {
        if (usable(0)) currentGrenade = 0;
    } else if (usable(n)) {
        currentGrenade = static_cast<int>(n);
    }
    mf::SceneObject* o = grenadeOrder[static_cast<std::size_t>(currentGrenade)].get();
    WeaponBehavior* g = o ? o->get<WeaponBehavior>() : nullptr;
    GrenadeWeaponBehaviorComponent = g;
    if (!g || !g->haveWeapon || g->ammo <= 0) return;
    grenadeWeapon = g->weaponNumber;
    // The weapon to go back to is noted before the switch, because hand_over will overwrite
    // currentWeapon with the grenade's index.
    prevWepToGrenIndex = currentWeapon;
    displayingGrenade = true;
    grenDisplayTime = now_f();
    start_select(grenadeWeapon, true, false);
    mf::start(*this, "DisplayGrenadeSwitch", DisplayGrenadeSwitch());
}

mf::Routine PlayerWeapons::DisplayGrenadeSwitch() {
    co_await mf::wait(1.0);
    // Goes back after showing the grenade for a second. The last argument marks the end of a
    // grenade switch, which gives the shorter input window in hand_over. The usual refusals still
    // apply.
    start_select(prevWepToGrenIndex, false, true);
}

// A quick throw starts only when the switch to the grenade will go ahead:
// a refused switch would leave the pull flag set (every later switch refused)
// and a grenade charged.
void PlayerWeapons::offhand_throw() {
    const InputControl* in = InputComponent.get();
    const WeaponBehavior* grenade = GrenadeWeaponBehaviorComponent.get();
    // A new throw needs a grenade in stock that isn't already in the hands, and no display or pull
    // under way. Without the last test, holding the key would start a throw on every frame.
    if (!in || !grenade || currentWeapon == grenadeWeapon || grenade->ammo <= 0 || displayingGrenade ||
        !in->grenadeHold || pullGrenadeState)
        return;
    if (!refusal(grenadeWeapon, true).empty()) return;
    if (WeaponBehavior* cur = CurrentWeaponBehaviorComponent.get()) cur->CancelWeaponPull();
    offhandThrowActive = true;
    prevWepToGrenIndex = currentWeapon;
    start_select(grenadeWeapon, true, false);
    pullGrenadeState = true;
    grenadeThrownState = false;
    // The manager is looked up only when is_apply_chang is set, so without it nothing is sent. The
    // message is matched by this exact spelling.
    if (GP_manager* m = Ob_GPmanaer.get()) mf::send(m->object(), "usegarnade");
}

void PlayerWeapons::drops() {
    const InputControl* in = InputComponent.get();
    const FPSRigidBodyWalker* wk = FPSWalkerComponent.get();
    const FPSPlayer* vitals = FPSPlayerComponent.get();
    WeaponBehavior* cur = CurrentWeaponBehaviorComponent.get();
    if (!in || !cur) return;
    if ((in->dropPress || in->xboxDpadDownPress) && currentWeapon != 0 && !pullGrenadeState &&
        !(wk && wk->sprintActive) && cur->droppable && !cur->dropWillDupe)
        DropWeapon(currentWeapon);
    // On death the weapon falls once, whatever it is, so droppable is forced on. deadDropped goes
    // up before the call because DropWeapon reads it for the throw speed and for the switch that
    // follows.
    if (vitals && vitals->hitPoints < 1 && !deadDropped) {
        cur->droppable = true;
        if (mf::SceneObject* flash = cur->muzzleFlash.get()) flash->set_active(false);
        deadDropped = true;
        DropWeapon(currentWeapon);
    }
}

void PlayerWeapons::cycling() {
    const InputControl* in = InputComponent.get();
    if (!in) return;
    // Backward input wins when both directions arrive in one frame. A pending dropWeapon counts as
    // a press of next while other counted weapons remain.
    if (in->mouseWheel < 0 || in->selectPrevPress || in->xboxDpadLeftPress) select_previous();
    else if (in->mouseWheel > 0 || in->selectNextPress || in->xboxDpadRightPress || (dropWeapon && totalWeapons != 0))
        select_next(dropWeapon);
}

void PlayerWeapons::select_previous() {
    const int n = static_cast<int>(weaponOrder.size());
    if (n == 0) return;
    // The walk goes down and wraps. With five slots, from 2 it looks at 2, 1, 0, 4, 3, and from 0
    // it begins at 4. The current slot is passed over, and if no other weapon qualifies nothing
    // happens.
    int i = currentWeapon == 0 ? n - 1 : currentWeapon;
    for (int step = 0; step < n; ++step) {
        const WeaponBehavior* w = weapon_at(i);
        if (i != currentWeapon && w && w->haveWeapon && w->cycleSelect) {
            start_select(i);
            return;
        }
        i = i == 0 ? n - 1 : i - 1;
    }
}

void PlayerWeapons::select_next(bool skip_backup) {
    const int n = static_cast<int>(weaponOrder.size());
    // The walk goes up from the current slot, which is itself skipped: with five slots, from 3 it
    // looks at 3, 4, 0, 1, 2, 3. The max keeps the remainder from dividing by zero when the list
    // is empty.
    for (int step = 0, i = currentWeapon; step <= n; ++step, i = (i + 1) % std::max(1, n)) {
        const WeaponBehavior* w = weapon_at(i);
        // After a drop the backup weapon is left out, so the hands get another carried gun
        // instead.
        if (i != currentWeapon && w && w->haveWeapon && w->cycleSelect && !(skip_backup && i == backupWeapon)) {
            start_select(i);
            return;
        }
    }
}

void PlayerWeapons::direct_choice() {
    const InputControl* in = InputComponent.get();
    if (!in) return;
    // Holstering wins over the number keys, and does nothing when the hands are already empty.
    if (in->holsterPress) {
        if (currentWeapon != 0) start_select(0);
        return;
    }
    const bool keys[] = {in->selectWeap1Press, in->selectWeap2Press, in->selectWeap3Press,
                         in->selectWeap4Press, in->selectWeap5Press, in->selectWeap6Press,
                         in->selectWeap7Press, in->selectWeap8Press, in->selectWeap9Press};
    for (int k = 0; k < 9; ++k) {
        if (!keys[k]) continue;
        // Key 1 means index 1, since index 0 belongs to the holster key. The lowest pressed key
        // decides even if its slot can't be used, and ownership is left to refusal().
        const int n = k + 1;
        if (in_range(n) && n != currentWeapon) start_select(n);
        return;
    }
}

void PlayerWeapons::end_of_frame() {
    const float now = now_f();
    switching = now < switchTime + kSwitchWindow;
    if (now > grenDisplayTime + kGrenadeDisplay) displayingGrenade = false;
    sprintSwitching = now < sprintSwitchTime + kSprintSwitchWindow;
    // The second audio source, found without building the list every frame.
    mf::AudioSource* second = nullptr;
    // The counter is compared before it goes up, so the first source gives 0 and the second gives
    // 1 and ends the search.
    std::size_t sources = 0;
    for (const auto& c : object().components())
        if (auto* src = dynamic_cast<mf::AudioSource*>(c.get()); src && sources++ == 1) {
            second = src;
            break;
        }
    if (!second) return;
    if (mf::time_scale() <= 0) {
        // audioPaused records that the pause was made here. Only then is the source resumed, so a
        // sound that was already silent before the pause is not started by it.
        if (second->is_playing() && !audioPaused) {
            second->pause();
            audioPaused = true;
        }
    } else if (audioPaused) {
        second->unpause();
        audioPaused = false;
    }
}

// ---------------------------------------------------------------------------
// Drops and counts

void PlayerWeapons::DropWeapon(int weapon) {
    WeaponBehavior* w = weapon_at(weapon);
    if (!w) return;
    // Ownership goes first so that the count taken below no longer includes this weapon.
    w->haveWeapon = false;
    const auto sources = object().get_all<mf::AudioSource>();
    if (sources.size() > 1) sources[1]->stop();
    const FPSRigidBodyWalker* wk = FPSWalkerComponent.get();
    const float input_y = wk ? wk->inputY : 0.f;
    // The throw takes the player's movement into account. Alive, moving forward gives 8, standing
    // 4 and moving back 2; after death it is 4 moving forward and 2 otherwise.
    const float speed = deadDropped ? (input_y > 0 ? 4.f : 2.f) : (input_y > 0 ? 8.f : input_y == 0 ? 4.f : 2.f);
    // Asks cycling() for another weapon. A dropped backup makes this request only after death, and
    // empty hands never do. SelectWeapon clears it when the next switch starts.
    dropWeapon = currentWeapon != 0 && (deadDropped || currentWeapon != backupWeapon);
    UpdateTotalWeapons();

    if (w->weaponDropObj) {
        const mf::Camera* cam = mf::main_camera(mf::world());
        const mf::SceneObject* player = playerObj.get();
        if (cam && player) {
            const mf::Transform& ct = cam->object().transform();
            const mf::Vec3 fwd = player->transform().forward();
            // The pickup appears a quarter unit in front of the camera and a quarter below it,
            // thrown along the player's forward direction rather than the camera's, so looking up
            // or down does not change the throw.
            const mf::Vec3 at = ct.position() + fwd * 0.25f - mf::Vec3{0.f, 0.25f, 0.f};
            if (mf::SceneObject* pickup = mf::world().instantiate(w->weaponDropObj, at, ct.rotation())) {
                if (auto* body = pickup->get<mf::Rigidbody>()) {
                    body->add_force(fwd * speed, mf::ForceMode::impulse);
                    mf::Rng& r = mf::game_rng();
                    // Each axis turns either way with about equal chance, so drops do not all
                    // tumble alike.
                    const float yaw = r.value01() > 0.5f ? 7.f : -7.f;
                    const float pitch = r.value01() > 0.5f ? 7.f : -7.f;
                    body->add_torque({0.f, yaw, 0.f}, mf::ForceMode::impulse, mf::Space::local);
                    body->add_torque({pitch, 0.f, 0.f}, mf::ForceMode::impulse, mf::Space::local);
                }
            }
        }
    }

    const FPSPlayer* vitals = FPSPlayerComponent.get();
    // A dead player ends up unarmed. A living one who has dropped the last counted gun gets the
    // backup if it is owned and health is above 1, and otherwise empty hands. With guns left no
    // switch starts here, and the dropWeapon request takes care of it.
    if (deadDropped) {
        start_select(0);
    } else if (totalWeapons == 0 && currentWeapon != 0 && currentWeapon != backupWeapon) {
        start_select(owned(backupWeapon) && vitals && vitals->hitPoints > 1 ? backupWeapon : 0);
    }
}

void PlayerWeapons::UpdateTotalWeapons() {
    totalWeapons = 0;
    // Starts at 1 because the unarmed slot is not a weapon to count. Owning the backup and two
    // guns gives 2, since on_first_frame turned off addsToTotalWeaps for the backup.
    for (std::size_t i = 1; i < weaponOrder.size(); ++i)
        if (const WeaponBehavior* w = weapon_at(static_cast<int>(i)); w && w->haveWeapon && w->addsToTotalWeaps)
            ++totalWeapons;
}

void PlayerWeapons::GiveAllWeaponsAndAmmo() {
    // Uses the list gathered by cache_references, so it also reaches weapons under the root that
    // are not in weaponOrder. Before the first frame that list is not yet filled.
    for (const auto& h : weaponBehaviors)
        if (WeaponBehavior* w = h.get()) {
            w->haveWeapon = true;
            w->ammo = w->maxAmmo;
        }
}

void PlayerWeapons::on_after_frame() { follow_camera(); }

// After everything has moved the camera this frame, the weapon root follows,
// so the gun is drawn where the view is.
void PlayerWeapons::follow_camera() {
    const mf::Camera* cam = mf::main_camera(mf::world());
    if (!cam) return;
    // Only the position is copied here; the root's rotation is left as it is.
    object().transform().set_position(cam->object().transform().position());
}

}  // namespace game
