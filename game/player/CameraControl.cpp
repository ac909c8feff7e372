/*
 * Places and turns the view camera each frame, either at the player's head or on a third-person
 * orbit around the body. A frame runs in a fixed order: toggle input, followed position and its
 * smoothing, one of the two views, and the landing dip, with later steps reading what earlier ones
 * stored. thirdPersonActive picks the view; tpSwitching marks the zoom back to first person, and
 * private flags make the entry and exit steps run once. SmoothMouseLook owns the look angles, so
 * the orbit reads them from it and hands them back on leaving.
 */
#include "game/player/CameraControl.hpp"

#include <algorithm>
#include <cmath>

#include "engine/animation/animation.hpp"
#include "engine/base/log.hpp"
#include "engine/core/world.hpp"
#include "engine/input/touch_controls.hpp"
#include "engine/physics/physics_world.hpp"
#include "game/player/FPSPlayer.hpp"
#include "game/player/FPSRigidBodyWalker.hpp"
#include "game/player/InputControl.hpp"
#include "game/player/SmoothMouseLook.hpp"
#include "game/player/VerticalBob.hpp"
#include "game/player/VisibleBody.hpp"
#include "game/player/WorldRecenter.hpp"
#include "game/weapons/GunSway.hpp"
#include "game/weapons/Ironsights.hpp"

namespace game {

namespace {
// Walking off a ledge lower than this lands without a dip; a jump dips from any height.
constexpr float kFallForDip = 1.25f;
constexpr float kSettleAfterMove = 0.75f;  // seconds after an abrupt move before smoothing resumes
// Counted in lengths of the current frame, so at 60 frames a second a tap may last up to 0.5 s.
constexpr float kTapFrames = 30;
constexpr float kHoldToOrbit = 0.2f;
constexpr float kMinDivisor = 0.05f;
}  // namespace

void CameraControl::reflect(mf::TypeBuilder<CameraControl>& t) {
    t.order(-10);
    t.field("gun", &CameraControl::gun)
        .field("playerObj", &CameraControl::playerObj)
        .field("weaponObj", &CameraControl::weaponObj)
        .field("myTransform", &CameraControl::myTransform)
        .field("FPSWalkerComponent", &CameraControl::FPSWalkerComponent)
        .field("IronsightsComponent", &CameraControl::IronsightsComponent)
        .field("MouseLookComponent", &CameraControl::MouseLookComponent)
        .field("WorldRecenterComponent", &CameraControl::WorldRecenterComponent)
        .field("VisibleBodyComponent", &CameraControl::VisibleBodyComponent)
        .field("FPSPlayerComponent", &CameraControl::FPSPlayerComponent)
        .field("InputComponent", &CameraControl::InputComponent)
        .field("GunSwayComponent", &CameraControl::GunSwayComponent)
        .field("AnimationComponent", &CameraControl::AnimationComponent)
        .field("CameraYawAmt", &CameraControl::CameraYawAmt)
        .field("CameraPitchAmt", &CameraControl::CameraPitchAmt)
        .field("CameraRollAmt", &CameraControl::CameraRollAmt)
        .field("bobAngles", &CameraControl::bobAngles)
        .field("tempCamAngles", &CameraControl::tempCamAngles)
        .field("returnSpeedAmt", &CameraControl::returnSpeedAmt)
        .field("landState", &CameraControl::landState)
        .field("landStartTime", &CameraControl::landStartTime)
        .field("landElapsedTime", &CameraControl::landElapsedTime)
        .field("landTime", &CameraControl::landTime)
        .field("landAmt", &CameraControl::landAmt)
        .field("landValue", &CameraControl::landValue)
        .field("gunDown", &CameraControl::gunDown)
        .field("dampOriginX", &CameraControl::dampOriginX)
        .field("dampOriginY", &CameraControl::dampOriginY)
        .field("allowThirdPerson", &CameraControl::allowThirdPerson)
        .field("dampVel", &CameraControl::dampVel)
        .field("camSmoothSpeed", &CameraControl::camSmoothSpeed)
        .field("lerpSpeedAmt", &CameraControl::lerpSpeedAmt)
        .field("playerObjTransform", &CameraControl::playerObjTransform)
        .field("mainCameraTransform", &CameraControl::mainCameraTransform)
        .field("movingTime", &CameraControl::movingTime)
        .field("targetPos", &CameraControl::targetPos)
        .field("targetPos2", &CameraControl::targetPos2)
        .field("camPos", &CameraControl::camPos)
        .field("tempLerpPos", &CameraControl::tempLerpPos)
        .field("rollAmt", &CameraControl::rollAmt)
        .field("lookRollAmt", &CameraControl::lookRollAmt)
        .field("horizontalRotateSpeed", &CameraControl::horizontalRotateSpeed)
        .field("verticalRotateSpeed", &CameraControl::verticalRotateSpeed)
        .field("offset", &CameraControl::offset)
        .field("offsetAmt", &CameraControl::offsetAmt)
        .field("minZoom", &CameraControl::minZoom)
        .field("maxZoom", &CameraControl::maxZoom)
        .field("vertical", &CameraControl::vertical)
        .field("horizontal", &CameraControl::horizontal)
        .field("verticalMin", &CameraControl::verticalMin)
        .field("verticalMax", &CameraControl::verticalMax)
        .field("angleState", &CameraControl::angleState)
        .field("tpState", &CameraControl::tpState)
        .field("thirdPersonActive", &CameraControl::thirdPersonActive)
        .field("tpPressTime", &CameraControl::tpPressTime)
        .field("tpPressState", &CameraControl::tpPressState)
        .field("rotating", &CameraControl::rotating)
        .field("idleRotating", &CameraControl::idleRotating)
        .field("rotated", &CameraControl::rotated)
        .field("zoomDistance", &CameraControl::zoomDistance)
        .field("sphereSizeTpCol", &CameraControl::sphereSizeTpCol)
        .field("rayTestPadding", &CameraControl::rayTestPadding)
        .field("smoothedDistance", &CameraControl::smoothedDistance)
        .field("targetDistance", &CameraControl::targetDistance)
        .field("currentDistance", &CameraControl::currentDistance)
        .field("direction", &CameraControl::direction)
        .field("camRotation", &CameraControl::camRotation)
        .field("tpSwitching", &CameraControl::tpSwitching)
        .field("fpZoomHeadHeight", &CameraControl::fpZoomHeadHeight)
        .field("tpModeSwitchZoomDist", &CameraControl::tpModeSwitchZoomDist)
        .field("distanceVelocity", &CameraControl::distanceVelocity)
        .field("viewUnderwater", &CameraControl::viewUnderwater)
        .field("clipMask", &CameraControl::clipMask);
}

// The remainder keeps the sign of the angle, so 725 becomes 5 and -370 becomes -10 before the
// limits apply.
float CameraControl::ClampAngle(float angle, float min, float max) {
    return mf::clamp(std::fmod(angle, 360.f), min, max);
}

// Keeps the sign and holds the size at 0.05 or more: 0.01 becomes 0.05, -0.02 becomes -0.05, and
// zero counts as positive.
float CameraControl::safe_divisor(float s) {
    const float sign = s < 0 ? -1.f : 1.f;
    return sign * std::max(std::abs(s), kMinDivisor);
}

// Returns a correction to add to the zoom, not a distance. With zoomDistance 4, a hit at 1.5 gives
// -2.5 before padding, and a free path gives 0. The sphere's width stops the camera from squeezing
// past edges that a thin ray would miss.
float CameraControl::AdjustLineOfSight(mf::Vec3 target, mf::Vec3 dir) {
    if (mf::physics().sphere_cast(target, sphereSizeTpCol, dir, zoomDistance, hit,
                                  {.mask = clipMask, .triggers = mf::TriggerMode::exclude}))
        return hit.distance - zoomDistance + rayTestPadding;
    return 0.f;
}

void CameraControl::on_first_frame() {
    myTransform = object().handle();
    mainCameraTransform = object().handle();
    // Kept because first_person_rotation overwrites returnSpeedAmt each frame; this is the value
    // it falls back to without an Ironsights component.
    base_return_speed_ = returnSpeedAmt;
    find_references();
    if (const mf::SceneObject* player = playerObj.get()) {
        // Starts the smoothing at the player, so the view does not glide in from whatever position
        // the fields held.
        tempLerpPos = targetPos = player->transform().position();
        camPos = tempLerpPos;
    }
}

void CameraControl::find_references() {
    mf::SceneObject* player = playerObj.get();
    if (!player) {
        mf::log_game_once("CameraControl.playerObj", "CameraControl: playerObj is not set; the camera stays put");
        return;
    }
    playerObjTransform = player->handle();
    // From here on, handles already set are kept and only the empty ones are looked up.
    if (!FPSWalkerComponent) FPSWalkerComponent = player->get<FPSRigidBodyWalker>();
    if (!FPSPlayerComponent) FPSPlayerComponent = player->get<FPSPlayer>();
    if (!InputComponent) InputComponent = player->get<InputControl>();
    if (!IronsightsComponent) IronsightsComponent = player->get<Ironsights>();
    if (!WorldRecenterComponent) WorldRecenterComponent = player->get<WorldRecenter>();
    if (!VisibleBodyComponent) VisibleBodyComponent = player->in_children<VisibleBody>(true);
    // Looks from the weapon up through its parents first, and searches the whole world only when
    // that finds nothing.
    if (!GunSwayComponent) {
        if (mf::SceneObject* weapon = weaponObj.get()) GunSwayComponent = weapon->in_parent<GunSway>();
        if (!GunSwayComponent) GunSwayComponent = mf::world().find_first<GunSway>(true);
    }
    vertical_bob_ = player->get<VerticalBob>();
    // The look script is expected on this camera's parent, the same object that first_person and
    // place_orbit move as the pivot.
    if (!MouseLookComponent && object().parent()) MouseLookComponent = object().parent()->get<SmoothMouseLook>();
    if (!AnimationComponent) AnimationComponent = object().get<mf::Animation>();
}

void CameraControl::on_frame() {
    // A paused game or an empty frame leaves the camera exactly as it was.
    if (mf::time_scale() <= 0 || mf::dt() <= 0 || mf::smooth_dt() <= 0 || mf::now() <= 0) return;
    // The steps below use the player and the walker without testing them again, so this check must
    // stay ahead of them.
    if (!playerObj || !FPSWalkerComponent) return;
    update_toggle();
    update_clip_rates();
    update_target();
    update_smoothing();
    if (!thirdPersonActive) {
        first_person();
        first_person_rotation();
    }
    update_land_dip();
    // Tested again after the dip rather than paired with the first-person branch. When
    // third_person ends the mode, first_person has already been passed over, so the handover waits
    // for the next frame.
    if (thirdPersonActive) third_person();
}

void CameraControl::update_toggle() {
    const InputControl* in = InputComponent.get();
    if (!allowThirdPerson || !in) return;
    const float now = static_cast<float>(mf::now());
    if (in->toggleCameraDown) {
        // Entering happens at the press itself, but going back waits for the release, when the
        // length of the press tells a tap from a hold.
        tpPressTime = now;
        // A press that enters third person must not count as the tap back.
        tpPressState = thirdPersonActive;
        if (!thirdPersonActive) {
            thirdPersonActive = true;
            tpSwitching = false;
            tp_entered_ = false;
        }
    }
    // Holding longer than 0.2 s starts the free orbit. At 60 frames a second, a press of 0.3 s
    // made in third person orbits briefly and, on release, still counts as a tap back.
    if (in->toggleCameraHold) {
        if (thirdPersonActive && now - tpPressTime > kHoldToOrbit) rotating = true;
    } else if (tpState) {
        // Released this frame.
        if (thirdPersonActive && tpPressState && now - tpPressTime < kTapFrames * mf::dt()) tpSwitching = true;
        if (idleRotating) rotated = false;
        rotating = false;
    }
    // Stored last, so the release branch above compares with the previous frame's state.
    tpState = in->toggleCameraHold;
}

void CameraControl::update_clip_rates() {
    const mf::Animation* anim = AnimationComponent.get();
    if (anim && anim->is_playing()) return;
    // first_person_rotation adds these rates every frame, so a value left over from a finished
    // clip would keep pushing the view.
    CameraYawAmt = CameraPitchAmt = CameraRollAmt = 0;
}

float CameraControl::camera_height() const {
    // The bobbing height is preferred; the walker's plain midPos stands in when the player has no
    // VerticalBob.
    if (const VerticalBob* bob = vertical_bob_.get()) return bob->dampOrg;
    return FPSWalkerComponent->midPos;
}

void CameraControl::update_target() {
    const mf::Transform& player = playerObj->transform();
    targetPos = player.position();
    // Leaning moves only the first-person eye sideways; the orbit stays centred on the body.
    if (!thirdPersonActive) targetPos += player.right() * FPSWalkerComponent->leanPos;
}

void CameraControl::update_smoothing() {
    const float now = static_cast<float>(mf::now());
    const WorldRecenter* recenter = WorldRecenterComponent.get();
    if (recenter && now - recenter->lastRecenterTime < 0.1f * mf::time_scale()) {
        // The world just shifted under the player: follow at once.
        tempLerpPos = targetPos;
        // Without this the smoothing would resume with the speed it had before the shift and carry
        // the camera past the player.
        dampVel = mf::Vec3{0.f};
        return;
    }
    if (now - movingTime < kSettleAfterMove) {
        // With no smoothing time the camera keeps up with the player after an abrupt move.
        // Afterwards the time grows by one second per second, so a goal of 0.1 is reached in 0.1 s
        // and the lag returns without a jolt.
        lerpSpeedAmt = 0;
    } else {
        // A parented player gets almost no smoothing, so the view does not trail behind whatever
        // carries the player.
        const float goal = FPSWalkerComponent->playerParented ? 0.01f : camSmoothSpeed;
        lerpSpeedAmt = mf::move_towards(lerpSpeedAmt, goal, mf::dt());
    }
    tempLerpPos = mf::smooth_damp(tempLerpPos, targetPos, dampVel, lerpSpeedAmt, mf::smooth_dt());
}

void CameraControl::first_person() {
    const mf::Transform& player = playerObj->transform();
    // The offsets run along the player's own axes, so the eye stays above the body even when the
    // body is tilted.
    camPos = tempLerpPos + player.right() * dampOriginX + player.up() * (dampOriginY + camera_height());
    if (fp_restore_pending_) leave_third_person_once();
    // The parent moves first because moving it carries the camera along; the camera's own world
    // position is then set on top.
    if (mf::SceneObject* pivot = object().parent()) pivot->transform().set_position(camPos);
    object().transform().set_position(camPos);
    if (SmoothMouseLook* look = MouseLookComponent.get()) look->thirdPerson = false;
}

void CameraControl::leave_third_person_once() {
    fp_restore_pending_ = false;
    if (SmoothMouseLook* look = MouseLookComponent.get()) {
        // Hands over the orbit's angles, so the player goes on facing the way the orbit did.
        look->rotationX = horizontal;
        look->rotationY = vertical;
        look->recoilX = look->recoilY = 0;
        look->horizontalDelta = 0;
        // horizontal already includes the yaw of originalRotation, and vertical the recoil, so
        // both sources are cleared to avoid counting them twice. An original yaw of 90 with
        // rotationX 30 comes back as rotationX 120 over an identity rotation.
        look->originalRotation = mf::quat_identity();
        look->playerMovedTime = static_cast<float>(mf::now());
    }
    if (GunSway* sway = GunSwayComponent.get()) sway->set_enabled(true);
    if (Ironsights* aim = IronsightsComponent.get()) aim->side = aim->raise = 0;
    if (VisibleBody* body = VisibleBodyComponent.get()) body->camModeSwitchedTime = static_cast<float>(mf::now());
    // The orbit may have turned the camera itself; from here the parent carries the look and the
    // camera adds only small offsets.
    object().transform().set_local_rotation(mf::quat_identity());
}

void CameraControl::first_person_rotation() {
    const float frame = mf::dt();
    const float scale = mf::time_scale();
    const FPSRigidBodyWalker& walker = *FPSWalkerComponent.get();
    const Ironsights* aim = IronsightsComponent.get();
    // Without the aiming component there is no roll and no noise bob.
    const float side = aim ? aim->side : 0.f;
    const float perlin = aim ? aim->perlinHeight : 0.f;
    const mf::Vec3 perlin_amt = aim ? aim->camBobPerlinAmt : mf::Vec3{0.f};
    // A quick return in the level's first second settles the spawn pose.
    if (mf::time_since_load() < 1.0) returnSpeedAmt = 32;
    else if (aim) returnSpeedAmt = viewUnderwater ? aim->rollReturnSpeedSwim : aim->rollReturnSpeed;
    else returnSpeedAmt = base_return_speed_;
    if (aim && walker.sprintActive) {
        rollAmt = aim->sprintStrafeRoll;
        // Zero at normal speed and growing as time slows: at a time scale of 0.5 the factor is
        // -500. The walking branch below uses half that in slow motion, and a fixed -100 at normal
        // speed or under water.
        lookRollAmt = (1 - scale) * -1000.f * aim->btLookRoll;
    } else if (aim) {
        rollAmt = aim->walkStrafeRoll;
        if (viewUnderwater) lookRollAmt = -100.f * aim->swimLookRoll;
        else if (scale == 1.f) lookRollAmt = -100.f * aim->lookRoll;
        else lookRollAmt = (1 - scale) * -500.f * aim->btLookRoll;
    } else {
        rollAmt = lookRollAmt = 0;
    }
    mf::Transform& tf = object().transform();
    // Each frame moves the last pose a share of the way back to rest before new offsets are added;
    // without it the bob and roll would pile up. A speed of 6 at 60 frames a second removes a
    // tenth of what is left.
    const mf::Quat eased = mf::quat_slerp(tf.local_rotation(), mf::quat_identity(), frame * returnSpeedAmt);
    const mf::Vec3 e = mf::euler_from_quat(eased);
    // Lean, strafe and look roll are scaled by the same share that the easing takes away, so each
    // settles where the two cancel. A leanAmt of 1 on its own holds the roll near -3 degrees,
    // whatever the return speed.
    const float roll_rate = frame * returnSpeedAmt;
    const mf::Vec3 angles{
        e.x - bobAngles.x * perlin * std::max(1.f, perlin_amt.x) + CameraPitchAmt * frame * 75.f,
        e.y + bobAngles.y * perlin * std::max(1.f, perlin_amt.y) + CameraYawAmt * frame * 75.f,
        e.z - bobAngles.z * perlin * std::max(1.f, perlin_amt.z) + CameraRollAmt * frame * 75.f -
            3.f * walker.leanAmt * roll_rate - walker.inputX * rollAmt * roll_rate - side * lookRollAmt * roll_rate};
    tempCamAngles = angles;
    tf.set_local_euler(angles);
}

void CameraControl::update_land_dip() {
    const FPSRigidBodyWalker& walker = *FPSWalkerComponent.get();
    const float now = static_cast<float>(mf::now());
    // Armed while in the air and used up at the first grounded frame, so one fall gives one dip.
    if (!walker.grounded && (walker.jumping || walker.fallingDistance >= kFallForDip)) landState = true;
    if (landState && walker.grounded) {
        landState = false;
        dipping_ = true;
        landStartTime = now;
        landValue = 0;
    }
    if (dipping_) {
        landElapsedTime = now - landStartTime;
        // Sinks for the first half of landTime and rises for the second. With landTime 0.4 and
        // landAmt 20 the lowest value is about -4, at 0.2 s.
        if (landElapsedTime < landTime * 0.5f) {
            landValue -= landAmt * mf::dt();
        } else if (landElapsedTime < landTime) {
            // Frames of uneven length could make the rise longer than the fall; the cap at zero
            // keeps the gun from lifting above its rest height.
            landValue = std::min(0.f, landValue + landAmt * mf::dt());
        } else {
            landValue = 0;
            dipping_ = false;
        }
    }
    const FPSPlayer* player = FPSPlayerComponent.get();
    const bool zoomed = player && player->zoomed;
    // Halves the dip while zoomed: a landValue of -4 gives about -0.042 normally and -0.021 when
    // aiming.
    gunDown = landValue / (zoomed ? 192.f : 96.f);
    // Held at zero just after an abrupt move, for the same 0.75 s in which the position smoothing
    // is off.
    if (Ironsights* aim = IronsightsComponent.get()) aim->jumpAmt = now - movingTime >= kSettleAfterMove ? gunDown : 0.f;
}

// Tells place_orbit whether the player is moving, firing, holding a grenade or aiming; without an
// input component the answer is no.
bool CameraControl::player_acting() const {
    const InputControl* in = InputComponent.get();
    if (!in) return false;
    const FPSPlayer* player = FPSPlayerComponent.get();
    return in->moveX != 0 || in->moveY != 0 || in->fireHold || in->grenadeHold || (player && player->zoomed);
}

void CameraControl::enter_third_person_once() {
    tp_entered_ = true;
    const SmoothMouseLook* look = MouseLookComponent.get();
    if (look) {
        // Takes the facing from the mouse look, so the orbit begins behind the view the player
        // already had.
        orbit_yaw_ = mf::euler_from_quat(look->originalRotation).y + look->rotationX;
        horizontal = orbit_yaw_;
        vertical = look->rotationY + look->recoilY;
    }
    camRotation = object().transform().rotation();
    currentDistance = 0;
    distanceVelocity = 0;
    // Starts close in, one unit closer when sprinting, and lets third_person ease out towards
    // zoomDistance. With tpModeSwitchZoomDist at 1.2, a sprinting entry starts at 0.
    smoothedDistance = tpModeSwitchZoomDist - 0.2f - (FPSWalkerComponent->sprintActive ? 1.f : 0.f);
    zoomDistance = maxZoom / 2;
    tp_pivot_posed_ = false;
    // Stays off for the whole third-person stay; leave_third_person_once turns it on again.
    if (GunSway* sway = GunSwayComponent.get()) sway->set_enabled(false);
}

void CameraControl::third_person() {
    camPos = tempLerpPos;
    if (!tp_entered_) enter_third_person_once();
    const float sdt = mf::smooth_dt();
    // The camera has not been placed yet this frame, so the weapon takes the rotation it was left
    // with by the previous one.
    if (mf::SceneObject* weapon = weaponObj.get()) weapon->transform().set_rotation(object().transform().rotation());
    if (SmoothMouseLook* look = MouseLookComponent.get()) {
        look->thirdPerson = true;
        horizontal = mf::euler_from_quat(look->originalRotation).y + look->rotationX;
        vertical = look->rotationY + look->recoilY;
    }
    // Only the pitch is really limited here. The yaw has already been wrapped to within a full
    // turn, so its limits of 360 do not cut it.
    vertical = ClampAngle(vertical, verticalMin, verticalMax);
    horizontal = ClampAngle(horizontal, -360.f, 360.f);
    smoothedDistance = mf::lerp(smoothedDistance, zoomDistance, 9.f * sdt);
    const mf::Transform& player = playerObj->transform();
    targetPos2 = camPos + player.up() * offsetAmt.y * 1.25f;
    // Both rotate speeds feed one turning share, capped at 1 so that a long frame lands on the
    // target rotation instead of beyond it.
    const float turn = mf::clamp01((horizontalRotateSpeed + verticalRotateSpeed) * 2.f * sdt);
    camRotation = mf::quat_slerp(camRotation, mf::quat_from_euler({-vertical, horizontal, 0.f}), turn);
    // The shoulder offset is divided by the distance so it stays put as the
    // camera zooms; the distance passes through 0 when entering while sprinting.
    direction = mf::rotate(camRotation, mf::Vec3{0.f, 0.f, -1.f} -
                                            mf::Vec3{1.f, 0.f, 0.f} * (offsetAmt.x / safe_divisor(smoothedDistance)));
    update_third_person_distances();
    // The step above may just have ended third person and zeroed the distances; placing the orbit
    // then would throw the camera onto the player for a frame.
    if (thirdPersonActive) place_orbit();
    if (Ironsights* aim = IronsightsComponent.get(); aim && !FPSWalkerComponent->moving) aim->side = aim->raise = 0;
}

void CameraControl::update_third_person_distances() {
    const float sdt = mf::smooth_dt();
    if (!tpSwitching) {
        const float los = AdjustLineOfSight(targetPos2, mf::normalized(direction)) + 0.5f;
        // The smaller value wins, so an obstacle pulls the camera in at once, while a cleared path
        // lets it drift back out smoothly.
        currentDistance = std::min(los, mf::smooth_damp(currentDistance, los, distanceVelocity, 0.15f, sdt));
        offsetAmt = glm::mix(offsetAmt, offset, mf::clamp01(6.f * sdt));
        const float scroll = mf::touch_controls().axis("Mouse Scroll Wheel");
        zoomDistance = mf::clamp(zoomDistance - 5.f * scroll, minZoom, maxZoom);
        return;
    }
    // On the way back to first person the shoulder offset fades and the height moves to
    // fpZoomHeadHeight, which brings the orbit's centre to the head before the switch.
    offsetAmt.x = mf::lerp(offsetAmt.x, 0.f, 6.f * sdt);
    offsetAmt.y = mf::lerp(offsetAmt.y, fpZoomHeadHeight, 6.f * sdt);
    zoomDistance = tpModeSwitchZoomDist;
    currentDistance = mf::smooth_damp(currentDistance, 0.f, distanceVelocity, 0.075f, sdt);
    // The lerp in third_person nears tpModeSwitchZoomDist without quite reaching it, so being
    // within 0.2 above it counts as arrived.
    if (smoothedDistance < tpModeSwitchZoomDist + 0.2f) {
        smoothedDistance = currentDistance = zoomDistance = targetDistance = 0;
        distanceVelocity = 0;
        thirdPersonActive = false;
        tpSwitching = false;
        tp_entered_ = false;
        // Makes the next first_person call hand the angles back once; clearing tp_entered_
        // likewise lets the next entry run its setup again.
        fp_restore_pending_ = true;
    }
}

void CameraControl::place_orbit() {
    const mf::Transform& player = playerObj->transform();
    // smoothedDistance is the wanted zoom and currentDistance the obstacle correction, which is
    // negative when blocked: 4 and -2 leave 2 along direction.
    const mf::Vec3 pos = camPos + direction * (currentDistance + smoothedDistance) + player.up() * offsetAmt.y;
    mf::SceneObject* pivot = object().parent();
    SmoothMouseLook* look = MouseLookComponent.get();
    const bool acting = player_acting();
    idleRotating = rotating && !acting;
    // While the player acts, the pivot takes the orbit pose and carries the camera. Otherwise the
    // camera alone is placed in world space, so it can circle without turning the pivot.
    if (pivot && acting && !rotating) {
        // On the first pivot frame the camera's local pose is still the one left by free
        // placement; it must be cleared or it would be added to the pivot's.
        if (!tp_pivot_posed_) {
            object().transform().set_local_position({0.f, 0.f, 0.f});
            object().transform().set_local_rotation(mf::quat_identity());
            rotated = false;
            if (VisibleBody* body = VisibleBodyComponent.get())
                body->camModeSwitchedTime = static_cast<float>(mf::now());
        }
        tp_pivot_posed_ = true;
        pivot->transform().set_position(pos);
        pivot->transform().set_rotation(camRotation);
        if (look) look->tpIdleCamRotate = false;
        return;
    }
    tp_pivot_posed_ = false;
    object().transform().set_position(pos);
    object().transform().set_rotation(camRotation);
    if (look) look->tpIdleCamRotate = true;
    if (rotating && FPSWalkerComponent->moving) rotated = true;
}

}  // namespace game
