/*
 * Lets the held weapon aim freely inside a box around the view's centre and plays its bob, jump
 * and landing clips. Each running frame finds missing references, settles whether free aim is on,
 * passes that to the mouse look and the sights, and then moves the gun. Look input shifts a target
 * angle; whatever the box can't take is handed to the view, and the gun eases after the target.
 * The animation calls can arrive before the first frame, so they look up their references
 * themselves.
 */
#include "game/weapons/WeaponPivot.hpp"

#include <algorithm>
#include <cmath>

#include "engine/animation/animation.hpp"
#include "engine/core/reflect.hpp"
#include "engine/core/world.hpp"
#include "game/player/FPSPlayer.hpp"
#include "game/player/FPSRigidBodyWalker.hpp"
#include "game/player/InputControl.hpp"
#include "game/player/SmoothMouseLook.hpp"
#include "game/weapons/Ironsights.hpp"
#include "game/weapons/PlayerWeapons.hpp"
#include "game/weapons/WeaponBehavior.hpp"

namespace game {

namespace {
constexpr float kVertFade = 0.01f;
// Multiplies the bob speed while zoomed in free aim, so a speed of 1 becomes 0.6.
constexpr float kDeadzoneZoomBobSpeed = 0.6f;
constexpr float kFreeAimRate = 12;  // how fast the gun follows its free-aim target
}  // namespace

void WeaponPivot::reflect(mf::TypeBuilder<WeaponPivot>& t) {
    t.field("FPSWalkerComponent", &WeaponPivot::FPSWalkerComponent)
        .field("PlayerWeaponsComponent", &WeaponPivot::PlayerWeaponsComponent)
        .field("AnimationComponent", &WeaponPivot::AnimationComponent)
        .field("noDeadzoneAiming", &WeaponPivot::noDeadzoneAiming)
        .field("deadzoneLooking", &WeaponPivot::deadzoneLooking)
        .field("deadzoneZooming", &WeaponPivot::deadzoneZooming)
        .field("swayLeadingMode", &WeaponPivot::swayLeadingMode)
        .field("wasDeadzoneZooming", &WeaponPivot::wasDeadzoneZooming)
        .field("swayLeadingFollowCrosshair", &WeaponPivot::swayLeadingFollowCrosshair)
        .field("swayAmount", &WeaponPivot::swayAmount)
        .field("neutralSpeed", &WeaponPivot::neutralSpeed)
        .field("pivot", &WeaponPivot::pivot)
        .field("childTransform", &WeaponPivot::childTransform)
        .field("animOffsetTarg", &WeaponPivot::animOffsetTarg)
        .field("animSpeed", &WeaponPivot::animSpeed)
        .field("maxFreeAimFOV", &WeaponPivot::maxFreeAimFOV)
        .field("InputComponent", &WeaponPivot::InputComponent)
        .field("SmoothMouseLookComponent", &WeaponPivot::SmoothMouseLookComponent)
        .field("IronsightsComponent", &WeaponPivot::IronsightsComponent)
        .field("verticalSpeed", &WeaponPivot::verticalSpeed)
        .field("horizontalSpeed", &WeaponPivot::horizontalSpeed)
        .field("x", &WeaponPivot::x)
        .field("xTarg", &WeaponPivot::xTarg)
        .field("sumX", &WeaponPivot::sumX)
        .field("y", &WeaponPivot::y)
        .field("yTarg", &WeaponPivot::yTarg)
        .field("sumY", &WeaponPivot::sumY)
        .field("dzSprintState", &WeaponPivot::dzSprintState)
        .field("dzProneState", &WeaponPivot::dzProneState);
    t.method("PlayAnim", &WeaponPivot::PlayAnim)
        .method("PlayJumpAnim", &WeaponPivot::PlayJumpAnim)
        .method("PlayLandAnim", &WeaponPivot::PlayLandAnim)
        .method("ToggleDeadzoneZooming", &WeaponPivot::ToggleDeadzoneZooming)
        .method("ToggleSwayLeadingMode", &WeaponPivot::ToggleSwayLeadingMode)
        .method("HorizontalLook", &WeaponPivot::HorizontalLook)
        .method("VerticalLook", &WeaponPivot::VerticalLook);
    // After the sights have worked out the pitch lag (0).
    t.order(5);
}

void WeaponPivot::on_first_frame() { find_parts(); }

// Safe to run again: the walker and the bob cycle may call in before this
// component's first frame.
void WeaponPivot::find_parts() {
    // Each reference is filled only while empty, so values set beforehand survive. Order matters:
    // the weapons come from the child found just before, and the mouse look from the sights found
    // on the player.
    mf::SceneObject& self = object();
    if (!pivot) pivot = self.handle();
    if (!childTransform && self.child_count() > 0) childTransform = self.child(0)->handle();
    if (!AnimationComponent) AnimationComponent = self.get<mf::Animation>();
    if (!PlayerWeaponsComponent) {
        if (mf::SceneObject* root = childTransform.get()) PlayerWeaponsComponent = root->get<PlayerWeapons>();
    }
    // A walker that is already set tells which object is the player; the search by name is the
    // fallback.
    mf::SceneObject* player = FPSWalkerComponent ? &FPSWalkerComponent.get()->object() : mf::find("FPS Player");
    if (player) {
        if (!FPSWalkerComponent) FPSWalkerComponent = player->get<FPSRigidBodyWalker>();
        if (!InputComponent) InputComponent = player->get<InputControl>();
        if (!IronsightsComponent) IronsightsComponent = player->get<Ironsights>();
    }
    if (!SmoothMouseLookComponent)
        if (const Ironsights* sights = IronsightsComponent.get()) SmoothMouseLookComponent = sights->SmoothMouseLook;
}

void WeaponPivot::ToggleDeadzoneZooming() { deadzoneZooming = !deadzoneZooming; }
void WeaponPivot::ToggleSwayLeadingMode() { swayLeadingMode = !swayLeadingMode; }

// Hands the view the horizontal overflow from free_aim. The sum is cleared even without a mouse
// look, so an old overflow can't turn the view later.
void WeaponPivot::HorizontalLook() {
    game::SmoothMouseLook* look = SmoothMouseLookComponent.get();
    if (look) look->rotationX += sumX;
    sumX = 0;
}

void WeaponPivot::VerticalLook() {
    game::SmoothMouseLook* look = SmoothMouseLookComponent.get();
    // Pitch down is positive here, up is positive for the view.
    if (look) look->rotationY -= sumY;
    sumY = 0;
}

// Sprinting puts free aim away and it comes back once the sprint's recovery
// has passed; crawling prone does the same.
void WeaponPivot::suspend_and_restore() {
    // The two state flags remember that free aim was on when it was put away, so a player who had
    // it off doesn't get it switched on afterwards.
    const FPSRigidBodyWalker* w = FPSWalkerComponent.get();
    if (!w) return;
    const bool sprinting = w->canRun && w->sprintActive && w->moving;
    const bool crawling = w->prone && w->moving;
    // Sprinting is tested first and clears deadzoneLooking, so one interruption sets one flag even
    // if both conditions hold.
    if (deadzoneLooking && sprinting) {
        deadzoneLooking = false;
        dzSprintState = true;
    }
    if (deadzoneLooking && crawling) {
        deadzoneLooking = false;
        dzProneState = true;
    }
    const PlayerWeapons* inv = PlayerWeaponsComponent.get();
    const WeaponBehavior* weapon = inv ? inv->CurrentWeaponBehaviorComponent.get() : nullptr;
    // A point in time, compared with now() below. A recoveryTime of 12.0 and an amount of 0.3 hold
    // free aim back until 12.4; without a weapon the limit is 0 and the wait falls away.
    const float recovery = weapon ? weapon->recoveryTime + weapon->recoveryTimeAmt + 0.1f : 0.f;
    if (dzSprintState && !sprinting && mf::now() > recovery) {
        dzSprintState = false;
        deadzoneLooking = true;
    }
    // Leaving the crawl needs no recovery time, unlike the sprint.
    if (dzProneState && !crawling) {
        dzProneState = false;
        deadzoneLooking = true;
    }
}

void WeaponPivot::on_frame() {
    const float dt = mf::dt();
    // While paused nothing moves, and a key press isn't acted on here.
    if (mf::time_scale() <= 0 || dt <= 0) return;
    find_parts();
    const InputControl* in = InputComponent.get();
    if (!noDeadzoneAiming && in && in->deadzonePress) {
        deadzoneLooking = !deadzoneLooking;
        if (!deadzoneLooking) deadzoneZooming = false;
        // A press overrides a pending restore; otherwise the end of a sprint could switch free aim
        // back on after the player turned it off.
        dzSprintState = dzProneState = false;
    }
    if (noDeadzoneAiming) deadzoneLooking = deadzoneZooming = false;
    suspend_and_restore();
    const FPSPlayer* player = IronsightsComponent ? IronsightsComponent.get()->FPSPlayerComponent.get() : nullptr;
    // Saved before the next line recomputes the flag, so the two can be compared to spot a change.
    wasDeadzoneZooming = deadzoneZooming;
    deadzoneZooming = deadzoneLooking && player && player->zoomed;
    // Both components receive the state settled above, before free_aim moves anything, so they
    // agree with the gun within the frame.
    if (game::SmoothMouseLook* look = SmoothMouseLookComponent.get()) look->dzAiming = deadzoneLooking;
    if (Ironsights* sights = IronsightsComponent.get()) sights->dzAiming = deadzoneLooking;
    free_aim(dt);
}

// Look input moves the gun's aim inside the box; what goes past its edge
// turns the view. Out of free aim the gun returns to the centre.
void WeaponPivot::free_aim(float dt) {
    const InputControl* in = InputComponent.get();
    const game::SmoothMouseLook* look = SmoothMouseLookComponent.get();
    const PlayerWeapons* inv = PlayerWeaponsComponent.get();
    const WeaponBehavior* weapon = inv ? inv->CurrentWeaponBehaviorComponent.get() : nullptr;
    if (deadzoneLooking && in) {
        // Scaling by the time scale makes aiming slow down along with slow motion.
        const float gain = (look ? look->sensitivityAmt : 1.f) * mf::time_scale();
        const float up = weapon ? weapon->verticalDZUpper : 31.f;
        const float down = weapon ? weapon->verticalDZLower : 12.f;
        const float side = weapon ? weapon->horizontalDZ : 48.f;
        // With a side limit of 48, a target at 47 and input worth 3, the wanted angle is 50. The
        // target stops at 48 and the remaining 2 turn the view through HorizontalLook.
        const float want_x = xTarg + in->lookX * gain;
        const float want_y = yTarg - in->lookY * gain;
        xTarg = std::clamp(want_x, -side, side);
        // Pitch down is positive, so the upper limit is the negative end. The fallback box runs
        // from -31 to 12, leaving more room upwards.
        yTarg = std::clamp(want_y, -up, down);
        sumX = want_x - xTarg;
        sumY = want_y - yTarg;
        HorizontalLook();
        VerticalLook();
    } else {
        // Returns at 60 units a second divided by neutralSpeed: at 1, a target of 48 needs 0.8
        // seconds, at 2 twice as long. The lower bound of 0.01 prevents a division by zero.
        xTarg = mf::move_towards(xTarg, 0, 60 * dt / std::max(neutralSpeed, 0.01f));
        yTarg = mf::move_towards(yTarg, 0, 60 * dt / std::max(neutralSpeed, 0.01f));
    }
    // At 60 frames a second the gun covers a fifth of the remaining gap per frame. The clamp stops
    // a frame longer than a twelfth of a second from overshooting the target.
    const float k = mf::clamp01(kFreeAimRate * dt);
    x = mf::lerp(x, xTarg, k);
    y = mf::lerp(y, yTarg, k);
    const Ironsights* sights = IronsightsComponent.get();
    const float lag = sights ? sights->pivotAmt : 0.f;
    // The rotation goes on the child, not on this object. The sights' lag is added to the pitch
    // here and not stored in y, so it doesn't build up from frame to frame.
    if (mf::SceneObject* root = childTransform.get())
        root->transform().set_local_rotation(mf::quat_from_euler({y + lag, x, 0.f}));
}

mf::Animation* WeaponPivot::animation() {
    find_parts();
    return AnimationComponent.get();
}

// Without a walker the weapon counts as visible, so the jump and landing clips can still play.
bool WeaponPivot::weapon_hidden() const {
    const FPSRigidBodyWalker* walker = FPSWalkerComponent.get();
    return walker && walker->hideWeapon;
}

// The bob clip runs as fast as the player walks.
float WeaponPivot::bob_speed() const {
    float speed = 1;
    if (const PlayerWeapons* weapons = PlayerWeaponsComponent.get()) {
        if (const WeaponBehavior* weapon = weapons->CurrentWeaponBehaviorComponent.get()) speed = weapon->pivotBobSpeed;
    }
    // The stronger of the two input axes sets the pace: a bob speed of 1.2 with inputs 0.5 and
    // 0.25 gives 0.6. With no input the result is 0, which holds the clip still.
    if (const FPSRigidBodyWalker* walker = FPSWalkerComponent.get())
        speed *= std::max(std::abs(walker->inputX), std::abs(walker->inputY));
    if (deadzoneZooming) speed *= kDeadzoneZoomBobSpeed;
    return speed;
}

// Rewinding first makes each call start the bob from its beginning, even if it's still running.
// The speed is set once per call, so a change of pace shows at the next one.
void WeaponPivot::PlayAnim() {
    mf::Animation* anim = animation();
    if (!anim || !anim->has(kVertClip)) return;
    anim->rewind(kVertClip);
    anim->cross_fade(kVertClip, kVertFade);
    if (mf::AnimationState* st = anim->state(kVertClip)) st->set_speed(bob_speed());
}

// Does nothing while the weapon is hidden or if the clip is missing, a check on hiding that
// PlayAnim doesn't make.
void WeaponPivot::PlayJumpAnim() {
    mf::Animation* anim = animation();
    if (!anim || weapon_hidden() || !anim->has(kJumpClip)) return;
    anim->play(kJumpClip);
}

// Follows the same conditions as the jump, and plays directly without a cross-fade.
void WeaponPivot::PlayLandAnim() {
    mf::Animation* anim = animation();
    if (!anim || weapon_hidden() || !anim->has(kLandClip)) return;
    anim->play(kLandClip);
}

}  // namespace game
