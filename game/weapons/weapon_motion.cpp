// WeaponBehavior's roll: once everything has moved this frame, the model in
// hand rolls about its length with the sway, strafing and the walking cycle,
// and holds a set roll for a raised block or a backstab.
#include <algorithm>
#include <cmath>

#include "engine/core/world.hpp"
#include "game/player/FPSPlayer.hpp"
#include "game/player/FPSRigidBodyWalker.hpp"
#include "game/player/HorizontalBob.hpp"
#include "game/weapons/Ironsights.hpp"
#include "game/weapons/PlayerWeapons.hpp"
#include "game/weapons/WeaponBehavior.hpp"
#include "game/weapons/WeaponPivot.hpp"

namespace game {

namespace {
// Smoothing time that replaces rollSmoothSpeed while a melee weapon is zoomed.
constexpr float kZoomedMeleeRollSmooth = 0.2f;
}  // namespace

// Adds the movement terms to the set roll to get one target angle, eases rollRot towards it and
// writes the result as the model's whole local rotation. Paused time and zero steps are turned
// away first because the smoothing needs a positive step.
void WeaponBehavior::on_after_frame() {
    const float dt = mf::dt();
    const float sdt = mf::smooth_dt();
    if (!doWeaponRoll || mf::time_scale() <= 0 || dt <= 0 || sdt <= 0) return;
    const PlayerWeapons* inv = PlayerWeaponsComponent.get();
    if (inv && inv->CurrentWeaponBehaviorComponent.get() != this) return;
    mf::SceneObject* mesh = weaponMesh.get();
    // The model under the mesh: the mesh's own clips own the mesh's pose.
    mf::SceneObject* model = mesh && mesh->child_count() > 0 ? mesh->child(0) : nullptr;
    if (!model) return;
    const FPSRigidBodyWalker* wk = FPSWalkerComponent.get();
    const FPSPlayer* player = FPSPlayerComponent.get();
    const Ironsights* sights = IronsightsComponent.get();
    const bool zoomed_now = zoomed();
    const bool reloading_now = sights && sights->reloading;
    const bool backstab = player && player->canBackstab;

    float rollBobAmt = walkRollBob;
    // Sprinting takes precedence over zooming. A melee weapon, or one being reloaded, keeps the
    // walking amount even when zoomed.
    if (wk && wk->canRun && wk->sprintActive && wk->moving) rollBobAmt = sprintRollBob;
    else if (zoomed_now && !reloading_now && !is_melee()) rollBobAmt = zoomRollBob;
    const float smooth = zoomed_now && is_melee() ? kZoomedMeleeRollSmooth : rollSmoothSpeed;
    float weapRollAmt = 0;
    // The backstab roll wins over the block roll, and neither applies until fireRate seconds have
    // passed since the last shot.
    if (backstab) weapRollAmt = backstabRoll;
    else if (zoomIsBlock && zoomed_now) weapRollAmt = blockRoll;
    if (mf::now() - shootStartTime < fireRate) weapRollAmt = 0;

    const float strafe = wk ? wk->inputX : 0.f;
    // Each frame closes 7 * sdt of the gap, so 14% at a step of 0.02 s; the clamp keeps a long
    // frame from overshooting.
    strafeSmoothed = mf::lerp(strafeSmoothed, strafe, mf::clamp01(7 * sdt));
    float target = weapRollAmt;
    // Aiming leaves just the set roll, while a zoom that serves as a block still gets the movement
    // terms on top.
    if (!(zoomed_now && !zoomIsBlock)) {
        const HorizontalBob* hb = sights ? sights->HorizontalBob.get() : nullptr;
        const WeaponPivot* pivot = sights ? sights->WeaponPivotComponent.get() : nullptr;
        const float k = dt * 60;
        target += (sights ? sights->side * rollSwayAmt : 0.f) * k;
        target += (pivot ? pivot->animOffsetTarg.y : 0.f) * k;
        target += -strafeRoll * strafeSmoothed * k;
        target += -2.5f * (hb ? hb->translateChange : 0.f) * rollBobAmt * k;
    }
    rollRot = mf::smooth_damp(rollRot, target, roll_velocity_, std::max(smooth, 1e-3f), sdt);
    // Both values feed the next frame's smoothing, so one NaN or infinity would otherwise persist.
    if (!std::isfinite(rollRot)) rollRot = roll_velocity_ = 0;
    model->transform().set_local_rotation(mf::quat_angle_axis(rollRot, {0.f, 0.f, 1.f}));
}

}  // namespace game
