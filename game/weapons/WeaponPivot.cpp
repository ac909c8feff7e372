/*
 * Plays the pivot's bob, jump and land clips on request and sets the bob's playback speed from the
 * weapon, the walking input and the aiming state. Each play call goes through animation(), which
 * first looks up whatever references are still empty. The same references feed weapon_hidden() and
 * bob_speed(), which only read them and fall back to plain answers when one is missing.
 */
#include "game/weapons/WeaponPivot.hpp"

#include <algorithm>
#include <cmath>

#include "engine/animation/animation.hpp"
#include "engine/core/reflect.hpp"
#include "engine/core/world.hpp"
#include "game/player/FPSRigidBodyWalker.hpp"
#include "game/weapons/PlayerWeapons.hpp"
#include "game/weapons/WeaponBehavior.hpp"

namespace game {

namespace {
constexpr float kVertFade = 0.01f;
constexpr float kDeadzoneZoomBobSpeed = 0.6f;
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
        .field("maxFreeAimFOV", &WeaponPivot::maxFreeAimFOV);
    t.method("PlayAnim", &WeaponPivot::PlayAnim)
        .method("PlayJumpAnim", &WeaponPivot::PlayJumpAnim)
        .method("PlayLandAnim", &WeaponPivot::PlayLandAnim);
}

void WeaponPivot::on_first_frame() { find_parts(); }

// Safe to run again: the walker and the bob cycle may call in before this
// component's first frame.
void WeaponPivot::find_parts() {
    mf::SceneObject& self = object();
    if (!pivot) pivot = self.handle();
    // The count is checked first because a pivot without children has no first child to ask for.
    if (!childTransform && self.child_count() > 0) childTransform = self.child(0)->handle();
    if (!AnimationComponent) AnimationComponent = self.get<mf::Animation>();
    // Depends on childTransform from the step above, since the inventory is looked up on the
    // weapon root and not on the pivot.
    if (!PlayerWeaponsComponent) {
        if (mf::SceneObject* root = childTransform.get()) PlayerWeaponsComponent = root->get<PlayerWeapons>();
    }
    // The player is found by object name, so renaming that object leaves this empty; the search
    // then repeats on the next call.
    if (!FPSWalkerComponent) {
        if (mf::SceneObject* player = mf::find("FPS Player")) FPSWalkerComponent = player->get<FPSRigidBodyWalker>();
    }
}

mf::Animation* WeaponPivot::animation() {
    find_parts();
    return AnimationComponent.get();
}

// Without a walker the weapon counts as shown, so the jump and land clips can still play.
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
    // The larger axis counts, not the sum, so a diagonal is no faster than straight ahead. With
    // pivotBobSpeed 1, inputX 0.5 and inputY -1 give 1, and deadzone zooming lowers that to 0.6.
    // With no input the speed is 0.
    if (const FPSRigidBodyWalker* walker = FPSWalkerComponent.get())
        speed *= std::max(std::abs(walker->inputX), std::abs(walker->inputY));
    if (deadzoneZooming) speed *= kDeadzoneZoomBobSpeed;
    return speed;
}

void WeaponPivot::PlayAnim() {
    mf::Animation* anim = animation();
    if (!anim || !anim->has(kVertClip)) return;
    // Rewinding first makes each call start the bob from its beginning, even if the clip is still
    // running.
    anim->rewind(kVertClip);
    anim->cross_fade(kVertClip, kVertFade);
    // The speed is sampled once per call, so it follows the input only as often as PlayAnim is
    // called.
    if (mf::AnimationState* st = anim->state(kVertClip)) st->set_speed(bob_speed());
}

void WeaponPivot::PlayJumpAnim() {
    mf::Animation* anim = animation();
    // The order matters: animation() has already tried to fill in the walker that weapon_hidden()
    // reads.
    if (!anim || weapon_hidden() || !anim->has(kJumpClip)) return;
    anim->play(kJumpClip);
}

void WeaponPivot::PlayLandAnim() {
    mf::Animation* anim = animation();
    if (!anim || weapon_hidden() || !anim->has(kLandClip)) return;
    anim->play(kLandClip);
}

}  // namespace game
