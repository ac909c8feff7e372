#pragma once
// FPSRigidBodyWalker: moves the player's physics body. Turns InputControl's
// fields into walking, sprinting with stamina, crouch, prone, lean, jumps,
// ladders, swimming and falls; detects ground and slope; keeps the posture
// flags the camera, weapon and NPC code read.
#include <utility>

#include "engine/core/component.hpp"
#include "engine/core/object.hpp"
#include "engine/core/types.hpp"
#include "engine/math/math.hpp"
#include "engine/physics/collision.hpp"
#include "engine/physics/physics_types.hpp"
#include "engine/physics/rigidbody.hpp"
#include "engine/physics/shapes.hpp"

namespace mf {
class Animation;
}  // namespace mf

namespace game {

// A Handle member needs just the type's name here, which spares the includes. Code that looks
// through a handle needs the full type, as Footsteps.cpp does when it includes this header.
class FPSPlayer;
class Footsteps;
class InputControl;
class SmoothMouseLook;
class WeaponBehavior;

class FPSRigidBodyWalker : public mf::Component {
public:
    static constexpr const char* type_name = "FPSRigidBodyWalker";
    static void reflect(mf::TypeBuilder<FPSRigidBodyWalker>& t);

    // The numbers are written a second time in the EnumNames table at the end of this header.
    // Nothing ties the two together, so a value added or renumbered here has to be changed there
    // as well.
    enum class sprintType { hold = 0, toggle = 1, both = 2 };

    mf::Handle<SmoothMouseLook> SmoothMouseLookComponent;
    mf::Handle<FPSPlayer> FPSPlayerComponent;
    mf::Handle<InputControl> InputComponent;
    mf::Handle<Footsteps> FootstepsComponent;
    mf::Handle<WeaponBehavior> WeaponBehaviorComponent;
    mf::Handle<mf::SceneObject> mainObj;
    mf::Handle<mf::SceneObject> weaponObj;
    mf::Handle<mf::SceneObject> CameraObj;
    mf::Handle<mf::SceneObject> myTransform;
    mf::Vec3 upVec{0.f, 1.f, 0.f};
    mf::Vec3 myUpVec{0.f, 1.f, 0.f};
    mf::Handle<mf::SceneObject> mainCamTransform;
    mf::Handle<mf::Animation> CameraAnimationComponent;
    mf::Handle<mf::Rigidbody> rigidbody;
    bool playerParented = false;
    mf::Handle<mf::SceneObject> VisibleBody;
    bool displayVisibleBody = true;
    float inputXSmoothed = 0;
    float inputYSmoothed = 0;
    float inputX = 0;
    float inputY = 0;
    float InputYLerpSpeed = 0;
    float InputXLerpSpeed = 0;
    float InputLerpSpeed = 12;
    float walkSpeed = 4;
    float sprintSpeed = 9;
    float swimSpeed = 4;
    float jumpSpeed = 4;
    float climbSpeed = 4;
    float moveSpeedMult = 1;
    float limitStrafeSpeed = 0;
    // About 1 divided by the square root of 2. Full forward and full sideways input, 1 and 1, have
    // a combined length of 1.4142, and 1.4142 * 0.7071 brings that back to 1.
    float diagonalStrafeAmt = 0.7071f;
    // The percentage fields hold fractions, not figures out of 100: 0.6 is 60 per cent. Working
    // factors such as crouchSpeedAmt, proneSpeedAmt and zoomSpeedAmt start at 1, which leaves a
    // product unchanged.
    float backwardSpeedPercentage = 0.6f;
    float crouchSpeedPercentage = 0.55f;
    float crouchSpeedAmt = 1;
    float proneSpeedPercentage = 0.45f;
    float proneSpeedAmt = 1;
    float strafeSpeedPercentage = 0.8f;
    float speedAmtY = 1;
    float speedAmtX = 1;
    bool zoomSpeed = false;
    float zoomSpeedPercentage = 0.6f;
    float zoomSpeedAmt = 1;
    float speed = 0;
    bool allowSprinting = true;
    sprintType sprintMode = sprintType::both;
    float sprintDelay = 0.4f;
    bool limitedSprint = true;
    bool sprintRegenWait = true;
    float sprintRegenTime = 3;
    bool breathFxState = false;
    float staminaForSprint = 5;
    // Starts at 0 while staminaForSprint starts at 5, so the initialiser does not give a full
    // reserve.
    float staminaForSprintAmt = 0;
    bool catchBreathSound = true;
    bool staminaDepleted = false;
    bool forwardSprintOnly = true;
    bool sprintReload = false;
    bool jumpCancelsSprint = false;
    bool allowProne = true;
    bool allowJumping = true;
    bool allowCrouch = true;
    bool allowLeaning = true;
    float leanDistance = 0.75f;
    float standLeanAmt = 1;
    float crouchLeanAmt = 1;
    float leanFactorAmt = 1;
    mf::Handle<mf::SceneObject> leanObj;
    mf::Handle<mf::CapsuleCollider> leanCol;
    float leanAmt = 0;
    float leanPos = 0;
    float leanVel = 0;
    mf::Vec3 leanCheckPos{0.f};
    mf::Vec3 leanCheckPos2{0.f};
    bool leanState = false;
    bool lowerGunForClimb = true;
    bool lowerGunForSwim = true;
    bool lowerGunForHold = true;
    bool holdingObject = false;
    float dropTime = 0;
    bool hideWeapon = false;
    bool jumpingAnims = true;
    float holdBreathDuration = 15;
    float drownDamage = 7;
    // A whole number: assigning 42.7 would store 42.
    int slopeLimit = 40;
    bool lowerMoveFriction = true;
    bool frictionState = false;
    float verticalSpeedLimit = 9;
    // While this is false, Footsteps picks no list by surface. It tests prone, climbing and
    // inWater first, so those sounds do not depend on ground contact.
    bool grounded = false;
    bool rayTooSteep = false;
    bool capsuleTooSteep = false;
    mf::Vec3 velocity{0.f};
    mf::Handle<mf::CapsuleCollider> capsule;
    mf::Handle<mf::SphereCollider> sphereCol;
    mf::Vec3 sweepHeight{0.f};
    bool parentState = false;
    bool inWater = false;
    // Footsteps halves the water step volume while this is set.
    bool holdingBreath = false;
    bool belowWater = false;
    bool swimming = false;
    bool canWaterJump = true;
    float swimmingVerticalSpeed = 0;
    float swimStartTime = 0;
    float diveStartTime = 0;
    bool drowning = false;
    float drownStartTime = 0;
    mf::Vec3 sweepBase{0.f};
    float airTime = 0;
    bool airTimeState = false;
    float fallDamageThreshold = 5.5f;
    float fallDamageMultiplier = 2;
    float fallStartLevel = 0;
    float fallingDistance = 0;
    bool falling = false;
    bool climbing = false;
    bool noClimbingSfx = false;
    float verticalSpeedAmt = 4;
    float antiBunnyHopFactor = 0.35f;
    bool jumping = false;
    float jumpTimer = 0;
    bool jumpfxstate = true;
    bool jumpBtn = true;
    // Footsteps subtracts this from mf::now(), so it has to be stamped from that same clock.
    float landStartTime = 0;
    bool canRun = true;
    bool sprintActive = false;
    bool sprintBtnState = false;
    float sprintStartTime = 0;
    float sprintStart = -2;
    float sprintEnd = 0;
    bool sprintEndState = false;
    bool sprintStartState = false;
    bool cancelSprint = false;
    float sprintStopTime = 0;
    bool sprintStopState = true;
    float midPos = 0.9f;
    bool crouched = false;
    bool crouchRisen = false;
    bool crouchState = false;
    bool prone = false;
    bool proneRisen = false;
    bool proneState = false;
    bool proneMove = false;
    bool moving = false;
    float camDampSpeed = 0;
    float lowpos = 0;
    mf::AssetRef landfx;
    bool landState = false;
    // Everything but the player's own layers, the weapon, overlays and triggers.
    mf::LayerMask clipMask{mf::kDefaultMask.bits &
                           ~((1u << mf::layer::player) | (1u << mf::layer::player_lean) | (1u << mf::layer::weapon) |
                             (1u << mf::layer::overlay) | (1u << mf::layer::weapon_scoped))};
    mf::PhysicMaterial playerPhysicMaterial;
    mf::RaycastHit rayHit;
    mf::RaycastHit capHit;
    mf::RaycastHit hit2;
    mf::Vec3 p1{0.f};
    mf::Vec3 p2{0.f};
    float eyeHeight = -0.4f;
    mf::Vec3 eyePos{0.f};
    float standingCamHeight = 0.89f;
    float crouchingCamHeight = 0.45f;
    float proneCamHeight = -0.2f;
    float standingCapsuleheight = 2.0f;
    // This is 0.75 less than the standing height of 2.0, so a body that fits while crouched may
    // still lack the room to stand. Clearance carries the answer to that question.
    float crouchingCapsuleHeight = 1.25f;
    float capsuleCastHeight = 0.75f;
    float capsuleCastDist = 0.4f;
    float rayCastHeight = 2.6f;
    float playerHeightMod = 0;
    float capsuleCheckRadius = 0.5f;
    // An integer, so dividing it by another integer drops the fraction: 5 / 2 gives 2.
    int maxVelocityChange = 5;
    mf::Vec3 moveDirection{0.f};
    mf::Vec3 velocityChange{0.f};

    // The whole drop counts, not only the part beyond the threshold.
    void CalculateFallingDamage(float fallDistance);
    // Running at sprint speed now: `sprintActive` is only the wish, which a
    // crouch, prone, a cancel or standing still overrule.
    bool is_sprinting() const;

    void on_enable() override;
    void on_first_frame() override;
    void on_frame() override;
    void on_physics_step() override;
    void on_collision_enter(const mf::Collision& c) override;
    void on_collision_stay(const mf::Collision& c) override;
    void on_collision_exit(const mf::Collision& c) override;

private:
    // Each flag starts false, so a check that was not made reads as no room. Standing has two
    // flags because it can begin from prone or from a crouch.
    struct Clearance {
        bool stand = false;             // room to stand from prone
        bool stand_from_crouch = false; // room to stand from a crouch
        bool crouch_from_prone = false; // room to crouch from prone
    };
    // Returns a snapshot by value. Crouch and prone both take it by const reference, so one result
    // can serve both and they cannot disagree about the room; it goes stale once the body or its
    // surroundings move.
    Clearance clearance() const;
    void update_crouch(const InputControl& in, const Clearance& room);
    void update_prone(const InputControl& in, const Clearance& room);
    void update_friction();
    void update_jump(const InputControl& in);
    // The input is a reference and must exist, while the player is a pointer, so the signature
    // allows null for it.
    void drive_input(const InputControl& in, const FPSPlayer* player);
    void update_falling();
    void update_sprint(const InputControl& in);
    void update_stamina();
    void update_speed_ramps();
    void update_capsule_height(bool alive);
    void update_lean(const InputControl& in, bool alive);
    void update_vertical(const InputControl& in);
    void update_drowning();
    void update_ground();
    void update_slope();
    void drive(const InputControl& in, bool alive, bool restarting);
    void update_gravity(const InputControl& in);

    float capsule_bottom() const;
    float body_height() const;
    // Queries see the clip-mask layers, skip triggers and the player's own body.
    mf::QueryFilter solid() const;
    bool ground_sweep(float length, mf::RaycastHit& hit) const;
    void play_sound(const mf::AssetRef& clip, float volume = 1) const;
    void restart_camera_clip(const char* name) const;
    void play_weapon_jump(bool land) const;
    bool looking_up_prone() const;
    float look_pitch() const;
    void set_parent_to_platform(mf::SceneObject& platform);
    void clear_platform_parent();

    void note_head_contact(const mf::Collision& c);
    // The body was put somewhere (spawn, teleport, level start): for a moment
    // a roof it does not fit under makes it duck. `extra` lengthens the moment.
    void note_placement(float extra = 0);
    void watch_for_placement();

    bool ready_ = false;  // the required references were found before the first frame
    bool headPressed_ = false;  // something presses down on the top of the capsule this frame
    bool reload_latched_ = false;  // reload went down since the last physics step
    float duck_until_ = -1;  // end of the moment after a placement
    float unpressed_since_ = 0;  // since when the placed body stood with nothing on its head
    mf::Vec3 last_seen_pos_{0.f};  // the body's position last frame
    bool placement_seen_ = false;
};

}  // namespace game

// A specialisation has to be declared before its first use for this enum, so it follows the class
// directly. It stands outside namespace game because it belongs to a template of mf.
template <>
struct mf::EnumNames<game::FPSRigidBodyWalker::sprintType> {
    static constexpr std::pair<const char*, int> values[] = {{"hold", 0}, {"toggle", 1}, {"both", 2}};
};
