/*
 * Moves a first-person player body by turning input into velocity changes on a rigid body.
 * on_frame turns the body to the camera, changes posture, ducks after a placement and starts
 * jumps. on_physics_step smooths the input, tracks falls, sprint, stamina, lean, water and
 * ladders, probes the ground, then pushes the body. Collision callbacks leave flags for both, such
 * as a pressed head or a steep contact. The steps share member state, so their order matters:
 * grounded is set late in one physics step and read early in the next. These handlers return at
 * once until on_first_frame has set ready_.
 */
#include "game/player/FPSRigidBodyWalker.hpp"

#include <cmath>

#include "engine/animation/animation.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/base/log.hpp"
#include "engine/core/world.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/render/camera.hpp"
#include "game/player/FPSPlayer.hpp"
#include "game/player/Footsteps.hpp"
#include "game/player/InputControl.hpp"
#include "game/player/SmoothMouseLook.hpp"
#include "game/profile/PlayerPref.hpp"
#include "game/weapons/Ironsights.hpp"
#include "game/weapons/WeaponBehavior.hpp"
#include "game/weapons/WeaponPivot.hpp"

namespace game {

namespace {

// Timers here are float seconds of one engine clock. Members such as airTime and landStartTime
// hold moments to subtract from this value, not durations.
float now_f() { return static_cast<float>(mf::now()); }

// How long after being put somewhere the body may still duck under a roof it
// does not fit under: the capsule heights apply half a second into a level,
// and going from standing to prone takes two shrinks.
constexpr float kDuckAfterPlacement = 1.5f;
// Standing on the ground this long with nothing on its head, the body fits
// where it was put, and the moment ends early.
constexpr float kFitsAfter = 0.3f;
// A frame-to-frame move longer than the body's own speed explains by this
// much is a placement (a spawn or a teleport), not walking or falling.
constexpr float kPlacementSlack = 0.5f;

// The object (the touched one or an ancestor) carrying a mover that takes the
// player along. Found by type name: the movers are separate props.
mf::SceneObject* find_platform(mf::SceneObject* obj) {
    // Climbs towards the root and returns the first object with a mover, which may be an ancestor
    // of the collider that was hit. That object becomes the player's parent, and on_collision_exit
    // compares against it again.
    for (; obj; obj = obj->parent()) {
        for (const auto& c : obj->components()) {
            // Following the base types lets a class derived from either mover count as well.
            for (const mf::TypeInfo* t = &c->type(); t; t = t->base)
                if (t->name == "MovingPlatform" || t->name == "MovingElevator") return obj;
        }
    }
    return nullptr;
}

// Degrees between a contact normal and up.
float tilt_deg(mf::Vec3 normal) { return mf::angle_deg(normal, {0.f, 1.f, 0.f}); }

}  // namespace

// Registers members under string names, so renaming a member in C++ leaves its registered name as
// it was. Working state such as ready_, duck_until_ and headPressed_ is not registered, nor are
// the hit records capHit, rayHit and hit2.
void FPSRigidBodyWalker::reflect(mf::TypeBuilder<FPSRigidBodyWalker>& t) {
    using W = FPSRigidBodyWalker;
    t.order(-30);
    t.field("SmoothMouseLookComponent", &W::SmoothMouseLookComponent)
        .field("FPSPlayerComponent", &W::FPSPlayerComponent)
        .field("InputComponent", &W::InputComponent)
        .field("FootstepsComponent", &W::FootstepsComponent)
        .field("WeaponBehaviorComponent", &W::WeaponBehaviorComponent)
        .field("mainObj", &W::mainObj)
        .field("weaponObj", &W::weaponObj)
        .field("CameraObj", &W::CameraObj)
        .field("myTransform", &W::myTransform)
        .field("upVec", &W::upVec)
        .field("myUpVec", &W::myUpVec)
        .field("mainCamTransform", &W::mainCamTransform)
        .field("CameraAnimationComponent", &W::CameraAnimationComponent)
        .field("rigidbody", &W::rigidbody)
        .field("playerParented", &W::playerParented)
        .field("VisibleBody", &W::VisibleBody)
        .field("displayVisibleBody", &W::displayVisibleBody)
        .field("inputXSmoothed", &W::inputXSmoothed)
        .field("inputYSmoothed", &W::inputYSmoothed)
        .field("inputX", &W::inputX)
        .field("inputY", &W::inputY)
        .field("InputYLerpSpeed", &W::InputYLerpSpeed)
        .field("InputXLerpSpeed", &W::InputXLerpSpeed)
        .field("InputLerpSpeed", &W::InputLerpSpeed)
        .field("walkSpeed", &W::walkSpeed)
        .field("sprintSpeed", &W::sprintSpeed)
        .field("swimSpeed", &W::swimSpeed)
        .field("jumpSpeed", &W::jumpSpeed)
        .field("climbSpeed", &W::climbSpeed)
        .field("moveSpeedMult", &W::moveSpeedMult)
        .field("limitStrafeSpeed", &W::limitStrafeSpeed)
        .field("diagonalStrafeAmt", &W::diagonalStrafeAmt)
        .field("backwardSpeedPercentage", &W::backwardSpeedPercentage)
        .field("crouchSpeedPercentage", &W::crouchSpeedPercentage)
        .field("crouchSpeedAmt", &W::crouchSpeedAmt)
        .field("proneSpeedPercentage", &W::proneSpeedPercentage)
        .field("proneSpeedAmt", &W::proneSpeedAmt)
        .field("strafeSpeedPercentage", &W::strafeSpeedPercentage)
        .field("speedAmtY", &W::speedAmtY)
        .field("speedAmtX", &W::speedAmtX)
        .field("zoomSpeed", &W::zoomSpeed)
        .field("zoomSpeedPercentage", &W::zoomSpeedPercentage)
        .field("zoomSpeedAmt", &W::zoomSpeedAmt)
        .field("speed", &W::speed)
        .field("allowSprinting", &W::allowSprinting)
        .field("sprintMode", &W::sprintMode)
        .field("sprintDelay", &W::sprintDelay)
        .field("limitedSprint", &W::limitedSprint)
        .field("sprintRegenWait", &W::sprintRegenWait)
        .field("sprintRegenTime", &W::sprintRegenTime)
        .field("breathFxState", &W::breathFxState)
        .field("staminaForSprint", &W::staminaForSprint)
        .field("staminaForSprintAmt", &W::staminaForSprintAmt)
        .field("catchBreathSound", &W::catchBreathSound)
        .field("staminaDepleted", &W::staminaDepleted)
        .field("forwardSprintOnly", &W::forwardSprintOnly)
        .field("sprintReload", &W::sprintReload)
        .field("jumpCancelsSprint", &W::jumpCancelsSprint)
        .field("allowProne", &W::allowProne)
        .field("allowJumping", &W::allowJumping)
        .field("allowCrouch", &W::allowCrouch)
        .field("allowLeaning", &W::allowLeaning)
        .field("leanDistance", &W::leanDistance)
        .field("standLeanAmt", &W::standLeanAmt)
        .field("crouchLeanAmt", &W::crouchLeanAmt)
        .field("leanFactorAmt", &W::leanFactorAmt)
        .field("leanObj", &W::leanObj)
        .field("leanCol", &W::leanCol)
        .field("leanAmt", &W::leanAmt)
        .field("leanPos", &W::leanPos)
        .field("leanVel", &W::leanVel)
        .field("leanCheckPos", &W::leanCheckPos)
        .field("leanCheckPos2", &W::leanCheckPos2)
        .field("leanState", &W::leanState)
        .field("lowerGunForClimb", &W::lowerGunForClimb)
        .field("lowerGunForSwim", &W::lowerGunForSwim)
        .field("lowerGunForHold", &W::lowerGunForHold)
        .field("holdingObject", &W::holdingObject)
        .field("dropTime", &W::dropTime)
        .field("hideWeapon", &W::hideWeapon)
        .field("jumpingAnims", &W::jumpingAnims)
        .field("holdBreathDuration", &W::holdBreathDuration)
        .field("drownDamage", &W::drownDamage)
        .field("slopeLimit", &W::slopeLimit)
        .field("lowerMoveFriction", &W::lowerMoveFriction)
        .field("frictionState", &W::frictionState)
        .field("verticalSpeedLimit", &W::verticalSpeedLimit)
        .field("grounded", &W::grounded)
        .field("rayTooSteep", &W::rayTooSteep)
        .field("capsuleTooSteep", &W::capsuleTooSteep)
        .field("velocity", &W::velocity)
        .field("capsule", &W::capsule)
        .field("sphereCol", &W::sphereCol)
        .field("sweepHeight", &W::sweepHeight)
        .field("parentState", &W::parentState)
        .field("inWater", &W::inWater)
        .field("holdingBreath", &W::holdingBreath)
        .field("belowWater", &W::belowWater)
        .field("swimming", &W::swimming)
        .field("canWaterJump", &W::canWaterJump)
        .field("swimmingVerticalSpeed", &W::swimmingVerticalSpeed)
        .field("swimStartTime", &W::swimStartTime)
        .field("diveStartTime", &W::diveStartTime)
        .field("drowning", &W::drowning)
        .field("drownStartTime", &W::drownStartTime)
        .field("sweepBase", &W::sweepBase)
        .field("airTime", &W::airTime)
        .field("airTimeState", &W::airTimeState)
        .field("fallDamageThreshold", &W::fallDamageThreshold)
        .field("fallDamageMultiplier", &W::fallDamageMultiplier)
        .field("fallStartLevel", &W::fallStartLevel)
        .field("fallingDistance", &W::fallingDistance)
        .field("falling", &W::falling)
        .field("climbing", &W::climbing)
        .field("noClimbingSfx", &W::noClimbingSfx)
        .field("verticalSpeedAmt", &W::verticalSpeedAmt)
        .field("antiBunnyHopFactor", &W::antiBunnyHopFactor)
        .field("jumping", &W::jumping)
        .field("jumpTimer", &W::jumpTimer)
        .field("jumpfxstate", &W::jumpfxstate)
        .field("jumpBtn", &W::jumpBtn)
        .field("landStartTime", &W::landStartTime)
        .field("canRun", &W::canRun)
        .field("sprintActive", &W::sprintActive)
        .field("sprintBtnState", &W::sprintBtnState)
        .field("sprintStartTime", &W::sprintStartTime)
        .field("sprintStart", &W::sprintStart)
        .field("sprintEnd", &W::sprintEnd)
        .field("sprintEndState", &W::sprintEndState)
        .field("sprintStartState", &W::sprintStartState)
        .field("cancelSprint", &W::cancelSprint)
        .field("sprintStopTime", &W::sprintStopTime)
        .field("sprintStopState", &W::sprintStopState)
        .field("midPos", &W::midPos)
        .field("crouched", &W::crouched)
        .field("crouchRisen", &W::crouchRisen)
        .field("crouchState", &W::crouchState)
        .field("prone", &W::prone)
        .field("proneRisen", &W::proneRisen)
        .field("proneState", &W::proneState)
        .field("proneMove", &W::proneMove)
        .field("moving", &W::moving)
        .field("camDampSpeed", &W::camDampSpeed)
        .field("lowpos", &W::lowpos)
        .field("landfx", &W::landfx)
        .field("landState", &W::landState)
        .field("clipMask", &W::clipMask)
        .field("playerPhysicMaterial", &W::playerPhysicMaterial)
        .field("p1", &W::p1)
        .field("p2", &W::p2)
        .field("eyeHeight", &W::eyeHeight)
        .field("eyePos", &W::eyePos)
        .field("standingCamHeight", &W::standingCamHeight)
        .field("crouchingCamHeight", &W::crouchingCamHeight)
        .field("proneCamHeight", &W::proneCamHeight)
        .field("standingCapsuleheight", &W::standingCapsuleheight)
        .field("crouchingCapsuleHeight", &W::crouchingCapsuleHeight)
        .field("capsuleCastHeight", &W::capsuleCastHeight)
        .field("capsuleCastDist", &W::capsuleCastDist)
        .field("rayCastHeight", &W::rayCastHeight)
        .field("playerHeightMod", &W::playerHeightMod)
        .field("capsuleCheckRadius", &W::capsuleCheckRadius)
        .field("maxVelocityChange", &W::maxVelocityChange)
        .field("moveDirection", &W::moveDirection)
        .field("velocityChange", &W::velocityChange)
        .method("CalculateFallingDamage", &W::CalculateFallingDamage, mf::expose_message);
}

// ---- Start-up ----------------------------------------------------------------

void FPSRigidBodyWalker::on_enable() {
    // Rotation is frozen because on_frame turns the body itself; contacts could otherwise tip the
    // capsule over. on_first_frame may call this again when a piece was missing, so it has to stay
    // repeatable.
    mf::SceneObject& self = object();
    if (auto* rb = self.get<mf::Rigidbody>()) {
        rb->freeze_rotation = true;
        rb->use_gravity = true;
        rigidbody = rb;
    }
    capsule = self.get<mf::CapsuleCollider>();
    if (mf::SceneObject* lean = leanObj.get()) leanCol = lean->get<mf::CapsuleCollider>();
    sphereCol = self.get<mf::SphereCollider>();
}

// Resolves the references, checks them and derives sizes from the configured height. It rescales
// jumpSpeed in place, so a second run would scale the jump again.
void FPSRigidBodyWalker::on_first_frame() {
    mf::SceneObject& self = object();
    // Pieces attached or wired after this component was enabled.
    if (!rigidbody || !capsule || (leanObj && !leanCol)) on_enable();
    myTransform = self.handle();
    if (mf::Camera* cam = mf::main_camera(mf::world())) {
        mainCamTransform = cam->object().handle();
        CameraAnimationComponent = cam->object().get<mf::Animation>();
        // Without a configured CameraObj the camera's parent is taken. The body follows this
        // object's yaw and takes it along on platforms.
        if (!CameraObj && cam->object().parent()) CameraObj = cam->object().parent()->handle();
    }
    InputComponent = self.get<InputControl>();
    FPSPlayerComponent = self.get<FPSPlayer>();
    FootstepsComponent = self.get<Footsteps>();
    // FPSPlayer, Footsteps and the mouse look are left out on purpose: they are optional, and the
    // code that uses them checks for null.
    ready_ = CameraObj && capsule && rigidbody && InputComponent;
    if (!ready_) {
        mf::log_game_once("walker-refs:" + self.path(),
                          "FPSRigidBodyWalker on " + self.path() +
                              " needs a camera object, a capsule, a rigid body and an InputControl; it stays still");
        return;
    }
    SmoothMouseLookComponent = CameraObj->get<SmoothMouseLook>();
    upVec = {0.f, 1.f, 0.f};
    myUpVec = self.transform().up();

    // These are speed multipliers, so the clamp keeps a posture or direction from speeding the
    // player up or reversing the motion.
    backwardSpeedPercentage = mf::clamp01(backwardSpeedPercentage);
    crouchSpeedPercentage = mf::clamp01(crouchSpeedPercentage);
    proneSpeedPercentage = mf::clamp01(proneSpeedPercentage);
    strafeSpeedPercentage = mf::clamp01(strafeSpeedPercentage);
    zoomSpeedPercentage = mf::clamp01(zoomSpeedPercentage);
    moveSpeedMult = 1;
    staminaForSprintAmt = staminaForSprint;

    // The physics layer refuses unusable collider sizes; derive from what it kept.
    mf::physics().sync();
    mf::CapsuleCollider& cap = capsule.ref();
    cap.height = standingCapsuleheight;
    // Offset from the 2.24 reference height. For a standing height of 2.8 it is 0.56, and the jump
    // divisor below becomes 1 - 0.56 / 2.8 = 0.8, which raises jumpSpeed by a quarter.
    playerHeightMod = standingCapsuleheight - 2.24f;
    // Slightly thinner than the real capsule, so that sweeps and overlap tests do not catch on a
    // wall the body merely touches.
    capsuleCheckRadius = cap.radius * 0.9f;
    if (mf::CapsuleCollider* lean = leanCol.get()) lean->radius = capsuleCheckRadius;
    // Both probe lengths come from the standing height and do not change when the capsule later
    // shrinks. For 2.24 they are about 1.01 and 2.91.
    capsuleCastHeight = cap.height * 0.45f;
    rayCastHeight = cap.height * 1.3f;
    // The jump setting is tuned for a 2.24 m player; other heights jump in proportion.
    jumpSpeed = jumpSpeed / (1 - playerHeightMod / cap.height);
    lowpos = body_height();
    playerPhysicMaterial = cap.material;
    if (mf::SceneObject* body = VisibleBody.get()) body->set_active(displayVisibleBody);
    // Capsule heights do not change in the first half second after loading, so what is left of it
    // extends the duck window. At 0.1 s after loading the extra is 0.4 s, which makes 1.9 s in
    // all.
    note_placement(static_cast<float>(0.5 - std::min(0.5, mf::time_since_load())));
    // update_sprint compares how long the button was held with this delay. At 0 a release ends the
    // sprint; at 999 a moving player keeps it until the next press; at 0.4 a shorter tap latches
    // it, while a longer hold ends on release.
    switch (sprintMode) {
        case sprintType::hold: sprintDelay = 0; break;
        case sprintType::toggle: sprintDelay = 999; break;
        case sprintType::both: sprintDelay = 0.4f; break;
    }
}

// The negated comparison refuses a NaN multiplier along with zero and negative ones. Damage counts
// the whole drop, not the part over the threshold: 6 m at a multiplier of 2 gives 12.
void FPSRigidBodyWalker::CalculateFallingDamage(float fallDistance) {
    if (!(fallDamageMultiplier > 0)) return;
    if (FPSPlayer* player = FPSPlayerComponent.get()) player->ApplyDamage(fallDistance * fallDamageMultiplier, {}, false);
}

// ---- Small helpers -----------------------------------------------------------

float FPSRigidBodyWalker::body_height() const { return object().transform().position().y; }

// Taken from the collider's bounds, so it follows the capsule as it shrinks and grows. Without a
// capsule the body origin stands in.
float FPSRigidBodyWalker::capsule_bottom() const {
    const mf::CapsuleCollider* cap = capsule.get();
    return cap ? cap->bounds().min.y : body_height();
}

float FPSRigidBodyWalker::look_pitch() const {
    const SmoothMouseLook* look = SmoothMouseLookComponent.get();
    return look ? look->inputY : 0.f;
}

// drive_input uses this to drop movement input while a prone player looks more than 25 degrees up.
bool FPSRigidBodyWalker::looking_up_prone() const { return prone && look_pitch() > 25; }

void FPSRigidBodyWalker::play_sound(const mf::AssetRef& clip, float volume) const {
    if (clip.empty() || !PlayerPref::IsSoundOn) return;
    // The player's first source is two-dimensional and moves with the camera.
    if (auto* source = object().get<mf::AudioSource>()) source->play_one_shot(clip, volume);
}

// A clip that is still playing is rewound first, so a second jump or landing soon after the first
// shows the movement from its start.
void FPSRigidBodyWalker::restart_camera_clip(const char* name) const {
    mf::Animation* anim = CameraAnimationComponent.get();
    if (!anim) return;
    if (anim->is_playing(name)) anim->rewind(name);
    anim->cross_fade(name, 0.35f);
}

void FPSRigidBodyWalker::play_weapon_jump(bool land) const {
    if (!jumpingAnims) return;
    const FPSPlayer* player = FPSPlayerComponent.get();
    const Ironsights* sights = player ? player->IronsightsComponent.get() : nullptr;
    WeaponPivot* pivot = sights ? sights->WeaponPivotComponent.get() : nullptr;
    if (!pivot) return;
    if (land) pivot->PlayLandAnim();
    else pivot->PlayJumpAnim();
}

mf::QueryFilter FPSRigidBodyWalker::solid() const {
    // The player's own body must be ignored: the probes start inside the capsule and would
    // otherwise report it as an obstacle.
    return {.mask = clipMask, .triggers = mf::TriggerMode::exclude, .ignore_body = rigidbody.get()};
}

bool FPSRigidBodyWalker::ground_sweep(float length, mf::RaycastHit& hit) const {
    // Sweeps a short capsule down from p1, so p1 must already hold this step's body position;
    // on_physics_step sets it before the callers run. The thick probe still finds ground when the
    // body's centre hangs over a gap that a ray would fall through.
    const float radius = capsule ? capsule->radius : 0.5f;
    return mf::physics().capsule_cast(p1, p1 + upVec * (0.8f * radius), capsuleCheckRadius, -upVec, length, hit,
                                      solid());
}

// ---- Each frame --------------------------------------------------------------

void FPSRigidBodyWalker::note_placement(float extra) {
    // Opens the window in which on_frame may force a duck. The count of time without pressure
    // restarts too, so that time from before the placement cannot close the window early.
    duck_until_ = now_f() + kDuckAfterPlacement + extra;
    unpressed_since_ = now_f();
}

// Compares each frame's move with what the velocity could explain. The first call has nothing to
// compare with and just records the position.
void FPSRigidBodyWalker::watch_for_placement() {
    const mf::Vec3 pos = object().transform().position();
    if (placement_seen_) {
        // Several physics steps may fall between two frames.
        const float reach = mf::length(rigidbody->velocity()) * std::max(mf::dt(), 0.1f) + kPlacementSlack;
        // At 5 m/s and a short frame the allowance is 5 * 0.1 + 0.5 = 1 m; a longer shift counts
        // as a placement.
        if (mf::length(pos - last_seen_pos_) > reach) note_placement();
    }
    last_seen_pos_ = pos;
    placement_seen_ = true;
}

FPSRigidBodyWalker::Clearance FPSRigidBodyWalker::clearance() const {
    const float r = capsuleCheckRadius;
    const mf::Vec3 pos = object().transform().position();
    // The extra 0.1 lifts the shape off the floor, which would otherwise count as an obstacle.
    const mf::Vec3 a{pos.x, capsule_bottom() + r + 0.1f, pos.z};
    const mf::Vec3 b = a + upVec * (standingCapsuleheight - 0.1f - 2 * r);
    mf::PhysicsWorld& phys = mf::physics();
    const mf::QueryFilter solid_only = solid();
    Clearance c;
    c.stand = !phys.overlap_capsule_any(a, b, 0.9f * r, solid_only);
    // Starts higher than the full test, since space that the crouched body already fills need not
    // be checked.
    c.stand_from_crouch = !phys.overlap_capsule_any(pos + upVec * 0.75f, b, 0.9f * r, solid_only);
    c.crouch_from_prone =
        !phys.overlap_capsule_any(a, a + upVec * (crouchingCapsuleHeight - 0.1f - 2 * r), r, solid_only);
    return c;
}

// Toggles crouch on a press, and leaves it for a sprint, a ladder or water. crouchState marks the
// key as handled while it is held, so one press changes the posture once.
void FPSRigidBodyWalker::update_crouch(const InputControl& in, const Clearance& room) {
    if (!allowCrouch) return;
    if (in.crouchHold && !swimming && !climbing) {
        if (crouchState) return;
        crouchState = true;
        const bool was_crouched = crouched;
        // Decided on the posture at the press: one branch only.
        if (crouched) {
            // Without headroom the player stays down and the press is spent: crouchState is
            // already set, so the key must be released and pressed again.
            if (room.stand_from_crouch) {
                crouched = false;
                camDampSpeed = 0.2f;
            }
        } else if (prone) {
            if (room.crouch_from_prone) {
                crouched = true;
                crouchRisen = false;
                prone = false;
                camDampSpeed = 0.15f;
            }
        } else {
            crouched = true;
            camDampSpeed = 0.1f;
        }
        // Uses the posture from before the press, as crouched may have changed by now. Rising from
        // a crouch leaves a sprint alone; other presses end it.
        if (!was_crouched) sprintActive = false;
        return;
    }
    crouchState = false;
    // No press is needed here, but headroom still is. Until there is room, later frames try again.
    if (crouched && (sprintActive || climbing || swimming) && room.stand_from_crouch) {
        crouched = false;
        camDampSpeed = 0.2f;
    }
}

// Uses the same press-once scheme as update_crouch, with proneState as its mark, then handles
// standing up on jump and notes when the camera has risen.
void FPSRigidBodyWalker::update_prone(const InputControl& in, const Clearance& room) {
    if (!allowProne) return;
    if (in.proneHold && !swimming && !climbing) {
        if (!proneState) {
            proneState = true;
            if (prone) {
                if (room.stand) {
                    prone = false;
                    camDampSpeed = 0.2f;
                }
            } else {
                // crouched and prone exclude each other, so that capsule height, camera height and
                // speed follow a single posture.
                prone = true;
                crouched = false;
                camDampSpeed = 0.1f;
                sprintActive = false;
            }
            crouchRisen = false;
            proneRisen = false;
        }
    } else {
        proneState = false;
        if (prone && (sprintActive || climbing || swimming) && room.stand) {
            prone = false;
            camDampSpeed = 0.2f;
        }
    }
    // Jump stands a low player up from either posture, and asks for full standing room even from a
    // crouch.
    if (in.jumpHold && (crouched || prone) && room.stand) {
        crouched = false;
        prone = false;
        camDampSpeed = 0.2f;
        landStartTime = now_f();  // also keeps this press from jumping at once
    }
    // The camera's actual height above the body, not the posture flag, tells when rising is done.
    // With a standing camera height of 0.9 the mark is 0.855.
    if (const mf::SceneObject* cam = mainCamTransform.get()) {
        if (cam->transform().position().y - body_height() > 0.95f * standingCamHeight) {
            camDampSpeed = 0.1f;
            if (!prone) proneRisen = true;
        }
    }
    proneMove = moving && prone;
}

// moving is refreshed even when friction is left alone, because is_sprinting and update_prone read
// it. update_prone runs earlier in the frame and so sees the value from the frame before.
void FPSRigidBodyWalker::update_friction() {
    moving = std::fabs(inputY) > 0.15f || std::fabs(inputX) > 0.15f;
    if (!lowerMoveFriction || !capsule) return;
    // frictionState remembers which setting is in force, so the material is written when movement
    // starts or stops and not in each frame.
    mf::PhysicMaterial& m = capsule->material;
    // Low friction while walking so the body glides; high when stopping so it stays put on slopes.
    if (moving && !frictionState) {
        m.static_friction = m.dynamic_friction = 0.1f;
        m.friction_combine = mf::FrictionCombine::average;
        frictionState = true;
    } else if (!moving && frictionState) {
        m.static_friction = m.dynamic_friction = 1.0f;
        m.friction_combine = mf::FrictionCombine::maximum;
        frictionState = false;
    }
}

void FPSRigidBodyWalker::update_jump(const InputControl& in) {
    const float t = now_f();
    // Just after take-off the ground sweep can still reach the floor. Without the 0.1 s wait a
    // jump could end as soon as it began.
    if (grounded && jumping && t - jumpTimer > 0.1f) {
        // landState is shared with update_falling, so whichever notices the landing first plays
        // the sound and the other stays silent.
        if (!inWater && !landfx.empty() && !landState) {
            play_sound(landfx);
            play_weapon_jump(true);
            landState = true;
        }
        restart_camera_clip("CameraLand");
        jumpfxstate = true;
        // The button has to be let go before the next jump: the last line of this method arms it
        // again once the pause after landing is over.
        jumpBtn = false;
        jumping = false;
    }
    const FPSPlayer* player = FPSPlayerComponent.get();
    const bool alive = !player || player->hitPoints >= 1;
    if (allowJumping && alive && grounded && !jumping && in.jumpPress) {
        const WeaponBehavior* weapon = WeaponBehaviorComponent.get();
        // A zoomed player can jump only with a weapon that permits it; with no weapon known the
        // answer is no.
        const bool zoom_ok = !(player && player->zoomed) || (weapon && weapon->canJumpZoom);
        const bool posture_ok = jumpBtn && !crouched && !prone && !belowWater && canWaterJump && !climbing;
        const bool slope_ok = !rayTooSteep || inWater;
        if (zoom_ok && posture_ok && slope_ok && t - landStartTime > antiBunnyHopFactor) {
            jumpTimer = t;
            if (jumpfxstate) {
                if (player) play_sound(player->jumpfx);
                jumpfxstate = false;
            }
            play_weapon_jump(false);
            restart_camera_clip("CameraJump");
            // Take-off speed follows v * v = 2 * g * h with jumpSpeed as h: 3 under a gravity of
            // -9.81 gives the root of 58.86, about 7.7. The max keeps zero or upward gravity from
            // putting a negative number under the root. The extra pull in update_gravity makes the
            // real rise lower than h.
            const float g = mf::physics().gravity().y;
            rigidbody->add_force(upVec * std::sqrt(std::max(0.f, -2 * jumpSpeed * g)), mf::ForceMode::velocity_change);
            jumping = true;
        }
    }
    if (!in.jumpHold && t - landStartTime > antiBunnyHopFactor) jumpBtn = true;
}

void FPSRigidBodyWalker::on_frame() {
    if (!ready_ || !capsule || !rigidbody) return;
    const InputControl* in = InputComponent.get();
    if (!in) return;
    mf::Transform& tr = object().transform();

    // Refreshed early because the clearance tests below use it, as do the physics step and the
    // contact tests.
    capsuleCheckRadius = capsule->radius * 0.9f;
    const mf::Vec3 pos = tr.position();
    eyePos = pos + upVec * ((pos.y - capsule_bottom()) + eyeHeight);

    if (const mf::SceneObject* cam = CameraObj.get()) {
        // The body takes the camera's yaw and nothing else; pitch would tilt the capsule and the
        // movement axes with it.
        const float yaw = cam->transform().euler().y;
        if (std::fabs(mf::delta_angle(tr.euler().y, yaw)) > 1e-4f) tr.set_rotation(mf::quat_from_euler({0.f, yaw, 0.f}));
    }

    // Stays ahead of the pause check so that the last seen position keeps up while time stands
    // still.
    watch_for_placement();
    if (!(mf::time_scale() > 0)) {
        // Time stands still: presses are spent, not kept for later, so a
        // crouch, prone or jump pressed during a pause does nothing on resume.
        crouchState = in->crouchHold;
        proneState = in->proneHold;
        headPressed_ = false;
        reload_latched_ = false;
        return;
    }
    // The physics step reads this press, and a frame may have no step.
    if (in->reloadPress) reload_latched_ = true;

    // The clearance tests only run when a posture change is asked for or pending.
    const bool posture_request = in->crouchHold || in->proneHold ||
                                 ((crouched || prone) && (in->jumpHold || sprintActive || climbing || swimming));
    // The empty result is never read: each use of room in the two updates sits behind a condition
    // that also makes posture_request true.
    const Clearance room = posture_request ? clearance() : Clearance{};
    update_crouch(*in, room);
    update_prone(*in, room);
    // A body just put where it cannot stand (a spawn or teleport under a low
    // roof) ducks, first to a crouch and then prone, instead of being pressed
    // into the floor by the roof. In play a touch on the head (a falling
    // crate) is only a knock: the player keeps the posture they chose.
    const float t = now_f();
    // Time in the air resets the count just as a pressed head does, since a body still dropping to
    // the floor has not yet shown that it fits.
    if (t < duck_until_) {
        if (!grounded || headPressed_) unpressed_since_ = t;
        else if (t - unpressed_since_ > kFitsAfter) duck_until_ = t;
    }
    const bool just_placed = t < duck_until_;
    if (headPressed_ && just_placed && grounded && !jumping && !climbing && !swimming) {
        if (!crouched && !prone && allowCrouch) {
            crouched = true;
            sprintActive = false;
            camDampSpeed = 0.1f;
        } else if (crouched && allowProne && capsule->height <= crouchingCapsuleHeight + 1e-3f) {
            // Reached once the capsule has finished shrinking to the crouch: a head still pressed
            // at that height shows that crouching is not enough.
            prone = true;
            crouched = false;
            camDampSpeed = 0.1f;
        }
    }
    // Contacts raise this flag between frames; clearing it here makes the next frame judge by
    // fresh contacts.
    headPressed_ = false;
    if (const mf::SceneObject* cam = mainCamTransform.get()) {
        if (cam->transform().position().y - body_height() > 0.5f * crouchingCamHeight && !crouchRisen) {
            camDampSpeed = 0.1f;
            crouchRisen = true;
        }
    }
    update_friction();
    // Being off the ground for over 0.2 s rearms the landing sound and skips jump handling.
    // Shorter gaps, such as those on steps, do not make the sound repeat.
    if (!grounded && now_f() - airTime > 0.2f) {
        landState = false;
        return;
    }
    update_jump(*in);
}

// ---- Each physics step -------------------------------------------------------

void FPSRigidBodyWalker::drive_input(const InputControl& in, const FPSPlayer* player) {
    // Chooses the raw input for both axes, then eases the smoothed pair that drive uses towards
    // it. A short cast ahead decides whether forward input is let through.
    const float r = capsuleCheckRadius;
    const float step = mf::dt();
    const mf::Vec3 forward = object().transform().forward();
    mf::RaycastHit wall;
    const bool hit = mf::physics().capsule_cast(sweepBase, sweepHeight, 0.45f * r, forward, capsuleCastDist, wall,
                                                solid());
    // On the ground, things without a rigid body stop the player, while those with one let the
    // input through so they can be pushed. Within half a second of leaving the ground, either kind
    // stops the player.
    const bool blocking =
        hit && !climbing && (wall.collider && !wall.collider->is_trigger) &&
        ((!wall.body && grounded) || now_f() - airTime < 0.5f);
    if (blocking) {
        // Forward motion into a wall stops at once; backing away still works.
        inputY = (in.moveY < 0 && !looking_up_prone()) ? in.moveY : 0.f;
        InputYLerpSpeed = 128;
    } else if (hit) {
        inputY = looking_up_prone() ? 0.f : in.moveY;
    } else {
        if (sprintActive) {
            if (forwardSprintOnly) inputY = 1;
            else if (in.moveY > 0.05f) inputY = mf::lerp(inputY, 1.f, step * InputYLerpSpeed);
            else if (in.moveY < -0.05f) inputY = mf::lerp(inputY, in.moveY, step * InputYLerpSpeed);
            else inputY = in.moveY;
        } else if (looking_up_prone()) {
            inputY = 0;
            inputYSmoothed = 0;
        } else {
            inputY = in.moveY;
        }
        // Water uses a fixed rate of 3 instead of the configured one. This also undoes the high
        // rate set at a wall, once the cast ahead is clear.
        InputYLerpSpeed = swimming ? 3.f : InputLerpSpeed;
    }
    InputXLerpSpeed = swimming ? 3.f : InputLerpSpeed;
    // Sideways input of up to 0.4 is dropped during a sprint, which keeps the run straight.
    if (sprintActive) {
        inputX = std::fabs(in.moveX) > 0.4f ? in.moveX : 0.f;
    } else if (looking_up_prone()) {
        inputX = 0;
        inputXSmoothed = 0;
    } else {
        inputX = in.moveX;
    }
    // Placed after the choices above so that it overrides them; the smoothed values then ease to a
    // halt.
    if (player && player->restarting) inputX = inputY = 0;
    inputXSmoothed = mf::lerp(inputXSmoothed, inputX, step * InputXLerpSpeed);
    inputYSmoothed = mf::lerp(inputYSmoothed, inputY, step * InputYLerpSpeed);
}

// Works on grounded as the previous step left it. airTime is the moment the ground was lost, and
// airTimeState keeps it from being overwritten during the fall.
void FPSRigidBodyWalker::update_falling() {
    const float t = now_f();
    const float height = body_height();
    if (!grounded) {
        if (!airTimeState) {
            airTime = t;
            airTimeState = true;
        }
        fallingDistance = fallStartLevel - height;
        // The drop counts from where the ground was lost, not from the top of a jump: a jump on
        // level floor gives about 0, and leaving a ledge at 10 to land at 4 gives 6.
        if (!falling) {
            falling = true;
            fallStartLevel = height;
        }
        return;
    }
    airTimeState = false;
    if (!falling) return;
    const float drop = fallStartLevel - height;
    fallingDistance = 0;
    // Starts the pause after landing during which update_jump refuses a new jump; update_gravity
    // also reads it for a player who has just entered water.
    landStartTime = t;
    if (drop > 2.0f && !inWater) {
        if (!landState) {
            play_sound(landfx);
            play_weapon_jump(true);
            landState = true;
        }
        restart_camera_clip("CameraLand");
    }
    if (drop > fallDamageThreshold && !inWater) CalculateFallingDamage(drop);
    falling = false;
}

// Called only in steps that begin grounded, so a button change made in the air is taken up after
// landing. sprintStartState and sprintEndState make a press and a release act once each.
void FPSRigidBodyWalker::update_sprint(const InputControl& in) {
    if (!allowSprinting) return;
    const float t = now_f();
    const float delay = sprintDelay * mf::time_scale();
    const bool stick_moving = inputY != 0 || (inputX != 0 && !forwardSprintOnly);
    if (stick_moving && in.sprintHold) {
        if (!sprintStartState) {
            sprintStart = t;
            sprintStartState = true;
            sprintEndState = false;
            if (sprintEnd - t < delay) sprintActive = !sprintActive;
        }
    } else if (stick_moving && !in.sprintHold) {
        if (!sprintEndState) {
            sprintEnd = t;
            sprintEndState = true;
            sprintStartState = false;
            if (t - sprintStart > delay) sprintActive = false;
        }
    } else if (!in.sprintHold) {
        sprintActive = false;
    }

    const FPSPlayer* player = FPSPlayerComponent.get();
    WeaponBehavior* weapon = WeaponBehaviorComponent.get();
    const bool zoomed = player && player->zoomed;
    const bool melee = weapon && weapon->meleeActive;
    // The reload test has to stay last. The chain stops at its first true condition, so
    // CheckForReload, which can start a reload, is reached only when nothing else has cancelled
    // the sprint.
    const bool cancel =
        (sprintActive && (in.fireHold || (in.zoomHold && weapon && weapon->canZoom))) || (zoomed && in.fireHold) ||
        (forwardSprintOnly && ((inputY <= 0 && inputX != 0) || in.moveY <= 0 || inputY < 0)) ||
        (jumping && jumpCancelsSprint) || swimming || climbing || melee ||
        (limitedSprint && staminaForSprintAmt <= 0) ||
        // The one call both asks and starts the reload.
        (reload_latched_ && sprintActive && !sprintReload && weapon && weapon->CheckForReload());
    if (cancel) {
        sprintActive = false;
        cancelSprint = true;
    }
    // The block lifts once the sprint is off and zoom is released, so a player who keeps holding
    // zoom cannot run.
    if (cancelSprint && !sprintActive && !in.zoomHold) cancelSprint = false;
}

// sprintActive is just the request. An actual run also needs the ground, a standing posture and
// movement, which must be forward when forwardSprintOnly is set.
bool FPSRigidBodyWalker::is_sprinting() const {
    return sprintActive && grounded && !crouched && !prone && !cancelSprint &&
           ((forwardSprintOnly && inputY > 0) || (!forwardSprintOnly && moving));
}

// Stamina counts seconds: it falls while running and, without the regeneration pause, returns at
// the same rate. With 5 to start, a 2 s run leaves 3, and 2 s of rest restores it. It does not
// change in the air, as this runs in grounded steps.
void FPSRigidBodyWalker::update_stamina() {
    const float step = mf::dt();
    if (limitedSprint && staminaForSprintAmt <= 0) {
        if (!breathFxState && catchBreathSound) {
            if (const FPSPlayer* player = FPSPlayerComponent.get()) play_sound(player->catchBreath);
        }
        breathFxState = true;
        staminaDepleted = true;
    }
    if (is_sprinting()) {
        // canRun keeps its value until the next call, so a player who leaves the ground at a run
        // can keep the sprint speed as target while airborne.
        canRun = true;
        if (FPSPlayer* player = FPSPlayerComponent.get()) player->zoomed = false;
        sprintStopState = true;
        staminaForSprintAmt -= step;
        return;
    }
    // Records the end of the run once; the regeneration pause below is counted from this moment.
    if (sprintStopState) {
        sprintStopTime = now_f();
        sprintStopState = false;
    }
    canRun = false;
    if (sprintRegenWait && staminaDepleted) {
        // Once out of breath, nothing comes back until the pause is over; then all of it.
        if (now_f() - sprintStopTime > sprintRegenTime) {
            staminaForSprintAmt = staminaForSprint;
            staminaDepleted = false;
            breathFxState = false;
        }
        return;
    }
    if (staminaForSprintAmt < staminaForSprint) {
        staminaForSprintAmt = std::min(staminaForSprint, staminaForSprintAmt + step);
        if (!sprintRegenWait) breathFxState = false;
    }
}

// Moves speed and its multipliers by a fixed amount per second, so that changes blend. From 4 to 9
// at 12 per second takes about 0.4 s, as does a multiplier going from 1 to 0.6.
void FPSRigidBodyWalker::update_speed_ramps() {
    const float step = mf::dt();
    if (canRun) {
        if (std::fabs(speed - sprintSpeed) > 0.1f) speed = mf::move_towards(speed, sprintSpeed, 12 * step);
    } else {
        const float target = swimming ? swimSpeed : walkSpeed * moveSpeedMult;
        if (std::fabs(speed - target) > 0.1f) speed = mf::move_towards(speed, target, 16 * step);
    }
    // midPos comes from update_capsule_height in the step before. A prone player is low as well,
    // so both posture multipliers apply: 0.5 for crouching and 0.4 for prone leave 0.2 of the
    // speed.
    const bool low_cam = midPos < standingCamHeight;
    zoomSpeedAmt = mf::move_towards(zoomSpeedAmt, zoomSpeed ? zoomSpeedPercentage : 1.f, step);
    crouchSpeedAmt = mf::move_towards(crouchSpeedAmt, (crouched || low_cam) ? crouchSpeedPercentage : 1.f, step);
    proneSpeedAmt = mf::move_towards(proneSpeedAmt, (prone && low_cam) ? proneSpeedPercentage : 1.f, step);
    speedAmtY = mf::move_towards(speedAmtY, inputY < 0 ? backwardSpeedPercentage : 1.f, step);
    speedAmtX = mf::move_towards(speedAmtX, (inputX != 0 && inputY == 0) ? strafeSpeedPercentage : 1.f, step);
}

void FPSRigidBodyWalker::update_capsule_height(bool alive) {
    if (mf::time_since_load() <= 0.5) return;
    mf::CapsuleCollider& cap = capsule.ref();
    // This equals the standing height over 2.24, so taller bodies change height faster in
    // proportion. At 2.24, shrinking to 1.25 takes 0.99 / 4, about 0.25 s.
    const float k = playerHeightMod / 2.24f + 1;
    const float step = mf::dt();
    float height = cap.height;
    if (prone || !alive) {
        midPos = proneCamHeight;
        // A prone or dead body takes its height in one step: a crouching height of 1.25 gives
        // about 1.09. Rising from there to a crouch is just as sudden, through the max below.
        height = crouchingCapsuleHeight / 1.15f;
    } else if (crouched) {
        midPos = crouchingCamHeight;
        height = std::max(crouchingCapsuleHeight, height - 4 * k * step);
    } else {
        midPos = standingCamHeight;
        height = std::min(standingCapsuleheight, height + 3.6f * k * step);
    }
    if (height != cap.height) cap.height = height;
}

// Leaning is all or nothing: leanAmt becomes the full offset when the sideways sweep is clear and
// zero when it hits something. leanPos then eases after it.
void FPSRigidBodyWalker::update_lean(const InputControl& in, bool alive) {
    mf::CapsuleCollider* lean = leanCol.get();
    if (!allowLeaning) {
        if (lean) lean->set_enabled(false);
        leanAmt = 0;
        return;
    }
    if (leanDistance > 0) {
        const float r = capsuleCheckRadius;
        const mf::Transform& tr = object().transform();
        const mf::Vec3 pos = tr.position();
        // Holding both buttons cancels out, just like holding neither.
        const bool one_button = in.leanLeftHold != in.leanRightHold;
        leanAmt = 0;
        if (mf::time_since_load() > 0.5 && alive && !sprintActive && !prone && grounded && one_button) {
            leanFactorAmt = crouched ? crouchLeanAmt : standLeanAmt;
            leanCheckPos = crouched ? pos : pos + upVec * r;
            leanCheckPos2 = pos + upVec * (capsule->height * 0.5f - r);
            const float side = in.leanRightHold ? 1.f : -1.f;
            // With a distance of 0.75 and a factor of 1.1 the sweep covers 0.825 to the side;
            // leanAmt takes the sign, positive to the right.
            const float reach = leanDistance * leanFactorAmt;
            mf::RaycastHit hit;
            if (!mf::physics().capsule_cast(leanCheckPos, leanCheckPos2, 0.8f * r, tr.right() * side, reach, hit,
                                            solid()))
                leanAmt = side * reach;
        }
    }
    if (mf::SphereCollider* head = sphereCol.get(); head && head->center.x != leanAmt) head->center.x = leanAmt;
    leanPos = mf::smooth_damp(leanPos, leanAmt, leanVel, 0.1f, mf::dt());
    if (lean) {
        const bool on = std::fabs(leanAmt) > 0.1f;
        if (lean->enabled() != on) lean->set_enabled(on);
        const float h = crouched ? 0.75f : 1.5f;
        if (lean->height != h) lean->height = h;
    }
}

// Sets the vertical speed outright on ladders and in water, leaving sideways motion alone. It does
// nothing during a jump, since it would wipe out the take-off speed.
void FPSRigidBodyWalker::update_vertical(const InputControl& in) {
    if (!(climbing || swimming) || jumping) return;
    mf::Rigidbody& rb = rigidbody.ref();
    mf::Vec3 v = rb.velocity();
    if (in.moveY <= 0.1f) {
        v.y = 0;
        rb.set_velocity(v);
        return;
    }
    const float pitch = look_pitch();
    if (climbing) {
        // Looking up climbs faster: climbSpeed 4 and a pitch of 24 give 4 * 0.25 * 0.5 + 0.2 =
        // 0.7. The 0.2 makes a level look rise slowly.
        verticalSpeedAmt = mf::clamp(climbSpeed * 0.25f * (pitch / 48) + 0.2f, -climbSpeed, climbSpeed);
    } else {
        verticalSpeedAmt = mf::clamp(verticalSpeedAmt, -swimSpeed, swimSpeed);
        if (belowWater) {
            mf::RaycastHit hit;
            // A diver looking at least 15 degrees down stops sinking once the sweep finds the
            // floor. Otherwise a pitch of -24 with swimSpeed 4 gives -2 + 1 = -1.
            const bool floor_below = pitch <= -15 && ground_sweep(capsuleCastHeight, hit);
            verticalSpeedAmt = floor_below ? 0.f : pitch / 48 * swimSpeed + 1;
        } else {
            // At the surface it takes a look steeper than 55 degrees down to dive: -60 with
            // swimSpeed 4 gives 1 - 5 = -4.
            verticalSpeedAmt = pitch < -55 ? 1 - std::fabs(pitch / 48) * swimSpeed : 0.f;
        }
    }
    v.y = verticalSpeedAmt;
    rb.set_velocity(v);
}

void FPSRigidBodyWalker::update_drowning() {
    FPSPlayer* player = FPSPlayerComponent.get();
    if (!player || player->invulnerable) return;
    const float t = now_f();
    if (holdingBreath) {
        // The flag comes at two thirds of the breath and leads to the gasp on surfacing, while
        // damage waits for the full time. With 15 s these fall at 10 s and 15 s, and further hits
        // come at least 1.75 s apart.
        if (t - diveStartTime > holdBreathDuration / 1.5f) drowning = true;
        if (t - diveStartTime > holdBreathDuration && t > drownStartTime) {
            drownStartTime = t + 1.75f;
            player->ApplyDamage(drownDamage, {}, false);
        }
    } else if (drowning) {
        play_sound(player->gasp, 0.75f);
        drowning = false;
    }
}

void FPSRigidBodyWalker::update_ground() {
    // The sweep stands first so that it runs, and can update capHit, even while climbing or
    // swimming make the result true anyway. A landing found here is handled in the next step, when
    // landfx already suits the new surface.
    grounded = ground_sweep(capsuleCastHeight, capHit) || climbing || swimming;
    if (!grounded || inWater) return;
    const Footsteps* steps = FootstepsComponent.get();
    if (!steps) return;
    const mf::SceneObject* under = capHit.object.get();
    const std::string tag = climbing || !under ? std::string("Dirt") : under->tag();
    // Dirt is the fallback for ladders and unlisted tags. An empty clip leaves landfx as it was.
    const mf::AssetRef* clip = &steps->dirtLand;
    if (tag == "Water") clip = &steps->waterLand;
    else if (tag == "Wood") clip = &steps->woodLand;
    else if (tag == "Metal") clip = &steps->metalLand;
    else if (tag == "Stone") clip = &steps->stoneLand;
    if (!clip->empty()) landfx = *clip;
}

// Decides whether the ground rises too steeply ahead. When the first ray finds nothing,
// rayTooSteep and the footstep surface keep their last values.
void FPSRigidBodyWalker::update_slope() {
    const mf::Vec3 pos = object().transform().position();
    mf::PhysicsWorld& phys = mf::physics();
    if (!phys.ray_cast(pos, -upVec, rayCastHeight, rayHit, solid())) return;
    if (tilt_deg(rayHit.normal) > static_cast<float>(slopeLimit) && !inWater) {
        // Probes one check radius ahead in the direction that drive chose in the step before.
        // Ground there at or above the level under the body means going uphill; going down the
        // same slope is not held back.
        const mf::Vec3 flat{moveDirection.x, 0.f, moveDirection.z};
        const mf::Vec3 origin = pos + mf::normalized(flat) * capsuleCheckRadius;
        // Near a ledge the second ray can find nothing: then the slope does not rise ahead.
        rayTooSteep = phys.ray_cast(origin, -upVec, rayCastHeight, hit2, solid()) &&
                      hit2.point.y >= rayHit.point.y;
    } else {
        rayTooSteep = false;
    }
    if (Footsteps* steps = FootstepsComponent.get()) {
        // There is no terrain: every surface reports its tag.
        const mf::SceneObject* under = rayHit.object.get();
        steps->onTerrain = false;
        steps->materialType = under ? under->tag() : std::string();
    }
}

void FPSRigidBodyWalker::drive(const InputControl& in, bool alive, bool restarting) {
    mf::Rigidbody& rb = rigidbody.ref();
    // The player can still steer for 0.45 s after losing the ground; later in a fall no movement
    // push is added.
    const bool supported = grounded || climbing || swimming || now_f() - airTime < 0.45f;
    if (supported && alive && !restarting) {
        // limitStrafeSpeed scales both axes on diagonals, because two full inputs together would
        // be about 1.41 times as fast as one.
        const mf::Vec3 local{inputXSmoothed * limitStrafeSpeed, 0.f, inputYSmoothed * limitStrafeSpeed};
        moveDirection = object().transform().transform_direction(local) * speed * speedAmtX * speedAmtY *
                        crouchSpeedAmt * proneSpeedAmt * zoomSpeedAmt;
        // Both steepness tests must agree before the push is withheld, so a steep contact at the
        // side does not by itself stop the player.
        if (!(capsuleTooSteep && rayTooSteep && !climbing && !swimming)) {
            const float max_change = static_cast<float>(maxVelocityChange);
            // The push is the gap between wanted and current velocity, limited on each axis. With
            // a limit of 5, wanting 4 while moving at -3 asks for 7 and gets 5, leaving the rest
            // to later steps.
            velocityChange = moveDirection - velocity;
            velocityChange.x = mf::clamp(velocityChange.x, -max_change, max_change);
            velocityChange.z = mf::clamp(velocityChange.z, -max_change, max_change);
            velocityChange.y = mf::clamp(velocityChange.y, -jumpSpeed, jumpSpeed);
            velocityChange.y = 0;
            // Off a ladder the vertical part stays zero here, leaving it to gravity and the
            // swimming code. Climbing by jump or crouch also writes inputY, so that on_frame
            // counts the player as moving.
            if (climbing) {
                if (in.moveY > 0.1f) {
                    velocityChange.y = verticalSpeedAmt;
                } else if (in.jumpHold) {
                    velocityChange.y = climbSpeed * 0.75f;
                    inputY = 1;
                } else if (in.crouchHold) {
                    velocityChange.y = -climbSpeed * 0.75f;
                    inputY = -1;
                }
            }
            rb.add_force(velocityChange, mf::ForceMode::velocity_change);
        }
    }
    if (!alive || restarting) {
        if (SmoothMouseLook* look = SmoothMouseLookComponent.get(); look && look->enabled()) look->set_enabled(false);
    }
}

void FPSRigidBodyWalker::update_gravity(const InputControl& in) {
    mf::Rigidbody& rb = rigidbody.ref();
    const mf::Vec3 g = mf::physics().gravity();
    if (climbing) {
        rb.use_gravity = false;
        return;
    }
    if (swimming) {
        rb.use_gravity = false;
        const float t = now_f();
        // Falling into water counts as a landing, because swimming sets grounded. Such a swimmer
        // is pushed under during the first 0.2 s unless the sweep finds a floor.
        if (t - swimStartTime < 0.2f) {
            mf::RaycastHit hit;
            if (t - landStartTime < 0.3f && !ground_sweep(capsuleCastHeight, hit))
                rb.add_force({0.f, -6.f, 0.f}, mf::ForceMode::velocity_change);
        } else {
            float target = 0;
            if (belowWater) {
                if (in.jumpHold) {
                    target = 3;
                    if (holdingBreath) canWaterJump = false;
                } else if (in.crouchHold) {
                    target = -3;
                } else {
                    target = -0.2f;
                }
            } else if (in.crouchHold) {
                target = -3;
            }
            // Changes by 4 per second, so reaching 3 from rest takes 0.75 s. The push is added in
            // each step yet does not pile up, because update_vertical has set the vertical speed
            // afresh earlier in the step, unless a jump is under way.
            swimmingVerticalSpeed =
                belowWater || in.crouchHold ? mf::move_towards(swimmingVerticalSpeed, target, 4 * mf::dt()) : 0.f;
            // A swimmer who rose by holding jump has to release it and stop rising before a jump
            // from the water is allowed again.
            if (!in.jumpHold && !(belowWater && swimmingVerticalSpeed > 0)) canWaterJump = true;
            rb.add_force({0.f, swimmingVerticalSpeed, 0.f}, mf::ForceMode::velocity_change);
        }
        return;
    }
    // The force added below equals the body's weight and comes on top of normal gravity, so a
    // falling body accelerates at twice the world's rate: 19.62 for 9.81. It is left out for a
    // crouched or prone player on the ground.
    rb.use_gravity = true;
    // The mass the simulation uses, not the field: an unusable field is replaced there.
    if (!(grounded && (crouched || prone))) rb.add_force(g * rb.effective_mass(), mf::ForceMode::force);
}

void FPSRigidBodyWalker::on_physics_step() {
    if (!ready_ || mf::time_scale() <= 0 || !capsule || !rigidbody) return;
    const InputControl* in = InputComponent.get();
    if (!in) return;
    FPSPlayer* player = FPSPlayerComponent.get();
    const bool alive = !player || player->hitPoints >= 1;
    const bool restarting = player && player->restarting;
    mf::Rigidbody& rb = rigidbody.ref();
    const float r = capsuleCheckRadius;
    const mf::Vec3 pos = object().transform().position();

    // Taken from the player again in each step, before update_sprint uses it, so that a change of
    // weapon is followed.
    if (player) WeaponBehaviorComponent = player->WeaponBehaviorComponent;
    p1 = pos;
    p2 = p1 + upVec * (capsule->height * (prone ? 0.4f : 0.45f));
    // Shapes the forward cast for drive_input. With r at 0.45 a low player probes about 0.11
    // ahead, and a standing one of height 2.24 probes 0.5.
    if (prone || crouched) {
        capsuleCastDist = 0.25f * r;
        sweepBase = pos;
        sweepHeight = pos + upVec * (0.25f * r);
    } else {
        capsuleCastDist = playerHeightMod * 0.2f + 0.5f;
        sweepBase = pos - upVec * (0.3f * r);
        sweepHeight = pos + upVec * (0.75f * r);
    }
    // Read once before the updates; drive measures its push against it. update_vertical may change
    // the vertical speed after this, but the sideways parts stay valid.
    velocity = rb.velocity();

    // A dead player keeps the last input values, which is why drive has to check alive for itself.
    if (alive) drive_input(*in, player);
    hideWeapon = (holdingBreath && lowerGunForSwim) || (climbing && lowerGunForClimb) ||
                 (holdingObject && lowerGunForHold);
    update_falling();
    if (grounded) {
        update_sprint(*in);
        update_stamina();
    }
    update_speed_ramps();
    update_capsule_height(alive);
    update_lean(*in, alive);
    update_vertical(*in);
    update_drowning();
    update_ground();
    update_slope();
    limitStrafeSpeed = (std::fabs(inputX) > 0.5f && std::fabs(inputY) > 0.5f) ? diagonalStrafeAmt : 1.f;
    drive(*in, alive, restarting);
    update_gravity(*in);
    mf::Vec3 v = rb.velocity();
    // Caps upward speed only; falling is not limited here.
    if (v.y > verticalSpeedLimit) {
        v.y = verticalSpeedLimit;
        rb.set_velocity(v);
    }
    reload_latched_ = false;  // this step has read it
}

// ---- Contacts ----------------------------------------------------------------

void FPSRigidBodyWalker::set_parent_to_platform(mf::SceneObject& platform) {
    // Player, camera object and visible body get the same parent, so they ride together.
    // on_collision_enter returns early while playerParented is set, so a second platform does not
    // take over a ride.
    object().set_parent(&platform);
    if (mf::SceneObject* cam = CameraObj.get()) {
        cam->set_parent(&platform);
        cam->transform().set_local_scale(mf::Vec3(1.f));
    }
    if (mf::SceneObject* body = VisibleBody.get()) body->set_parent(&platform);
    playerParented = true;
    parentState = true;
}

// Returns the player to mainObj, or to no parent when removeTemplateRoot is set; the camera object
// and visible body end up without a parent.
void FPSRigidBodyWalker::clear_platform_parent() {
    const FPSPlayer* player = FPSPlayerComponent.get();
    mf::SceneObject* home = (player && player->removeTemplateRoot) ? nullptr : mainObj.get();
    object().set_parent(home);
    object().transform().set_local_scale(mf::Vec3(1.f));
    if (mf::SceneObject* cam = CameraObj.get()) {
        cam->set_parent(nullptr);
        cam->transform().set_local_scale(mf::Vec3(1.f));
    }
    if (mf::SceneObject* body = VisibleBody.get()) body->set_parent(nullptr);
    playerParented = false;
}

void FPSRigidBodyWalker::note_head_contact(const mf::Collision& c) {
    const mf::CapsuleCollider* cap = capsule.get();
    if (!cap) return;
    const float top = cap->bounds().max.y;
    // Counts contacts within one check radius of the top whose normal points mostly down. A
    // ceiling gives about 180 degrees and passes the 135 limit; a wall gives 90 and does not.
    for (const mf::ContactPoint& p : c.contacts)
        if (p.point.y > top - capsuleCheckRadius && tilt_deg(p.normal) > 135) headPressed_ = true;
}

void FPSRigidBodyWalker::on_collision_enter(const mf::Collision& c) {
    if (!ready_) return;
    note_head_contact(c);
    if (playerParented) return;
    mf::SceneObject* platform = find_platform(c.object.get());
    if (!platform) return;
    const float limit = capsule_bottom() + capsuleCheckRadius;
    for (const mf::ContactPoint& p : c.contacts) {
        // Only a foothold attaches the player: the contact must be near the feet and tilt less
        // than 70 degrees, so brushing a platform's side is ignored.
        if (p.point.y < limit && tilt_deg(p.normal) < 70) {
            set_parent_to_platform(*platform);
            return;
        }
    }
}

void FPSRigidBodyWalker::on_collision_stay(const mf::Collision& c) {
    if (!ready_) return;
    note_head_contact(c);
    // lowpos tracks the lowest foot contact, and the bottom's height above it is the climb. A
    // contact at 1.0 with the bottom now at 1.25 makes 0.25, over the 0.2 allowed.
    const float bottom = capsule_bottom();
    const float limit = bottom + capsuleCheckRadius;
    for (const mf::ContactPoint& p : c.contacts) {
        if (p.point.y >= limit) continue;
        lowpos = std::min(lowpos, p.point.y);
        // Having climbed 0.2 m along a steep contact means the body is being pushed up a wall.
        capsuleTooSteep = tilt_deg(p.normal) > static_cast<float>(slopeLimit) && !inWater && lowpos < bottom - 0.2f;
    }
}

void FPSRigidBodyWalker::on_collision_exit(const mf::Collision& c) {
    if (!ready_) return;
    const mf::SceneObject* platform = find_platform(c.object.get());
    // Losing contact with some other object keeps the ride going; the player is released only when
    // the mover left behind is the current parent.
    if (playerParented && platform && object().parent() == platform) clear_platform_parent();
    parentState = false;
    // Without this reset a steep contact would go on holding the player back after it ended;
    // lowpos restarts the climb measure in the same way.
    capsuleTooSteep = false;
    lowpos = body_height();
}

}  // namespace game
