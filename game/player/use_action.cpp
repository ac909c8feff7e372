// The player's use action: each frame a short ray from the camera decides what
// is in front of the crosshair (a usable object, a pickup, a friendly NPC, or
// farther off a floor point for the allies), sets the reticle, and turns a tap
// of the pick-up button into the "PickUpItem" and "ActivateObject" messages.
#include <string>

#include "engine/core/world.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/overlay_image.hpp"
#include "game/enemies/AI.hpp"
#include "game/enemies/CharacterDamage.hpp"
#include "game/enemies/LocationDamage.hpp"
#include "game/enemies/NPCRegistry.hpp"
#include "game/player/CameraControl.hpp"
#include "game/player/FPSPlayer.hpp"
#include "game/player/FPSRigidBodyWalker.hpp"
#include "game/player/InputControl.hpp"
#include "game/player/Pickups.hpp"
#include "game/weapons/Ironsights.hpp"
#include "game/weapons/PlayerWeapons.hpp"
#include "game/weapons/WeaponBehavior.hpp"

namespace game {

namespace {

// A tap is a press released within this long, tested while the crosshair
// stays on what it was on when the press began.
constexpr float kTapWindow = 0.4f;
// No use right after a sprint: the view is still settling.
constexpr float kAfterSprint = 0.4f;
// Allies are sent somewhere at most this often.
constexpr float kMoveCommandGap = 0.5f;
constexpr float kCommandRayLength = 500;

float now_f() { return static_cast<float>(mf::now()); }

mf::SceneObject* hit_object(const mf::RaycastHit& h) {
    const mf::Collider* c = h.collider.get();
    return c ? &c->object() : nullptr;
}

// The AI behind what the ray hit: on the NPC itself or reached from a body part.
AI* npc_of(mf::SceneObject& o) {
    if (o.layer() != 13) return nullptr;
    if (AI* ai = o.get<AI>()) return ai;
    if (const LocationDamage* part = o.get<LocationDamage>()) return part->AIComponent.get();
    return nullptr;
}

// Component types along the hierarchy that answer either use message, and the
// nearest object that has one (a pickup's root for a hit on one of its parts).
std::vector<std::string> receivers_of(mf::SceneObject& start, mf::SceneObject** first = nullptr) {
    std::vector<std::string> out;
    for (mf::SceneObject* o = &start; o; o = o->parent())
        for (const auto& c : o->components())
            for (const char* name : {"PickUpItem", "ActivateObject"}) {
                const mf::MethodInfo* m = c->type().method(name);
                if (m && (m->expose & mf::expose_message) && !m->is_routine) {
                    if (first && out.empty()) *first = o;
                    out.push_back(c->type().name);
                    break;
                }
            }
    return out;
}

}  // namespace

const char* FPSPlayer::reticle_name() const { return crosshairTextureState ? pickup_kind_ : "aim"; }

bool FPSPlayer::use_gate_closed() const {
    const float now = now_f();
    if (const Ironsights* s = IronsightsComponent.get(); s && s->reloading) return true;
    if (const WeaponBehavior* w = weapon(); w && w->lastReload) return true;
    if (const PlayerWeapons* pw = PlayerWeaponsComponent.get(); pw && pw->switching) return true;
    if (const FPSRigidBodyWalker* wk = FPSWalkerComponent.get()) {
        if (wk->holdingObject) return true;
        if (wk->canRun && wk->inputY != 0) return true;
        if (now <= wk->sprintStopTime + kAfterSprint) return true;
    }
    return false;
}

// The short ray: along the gun's look direction in first person, along the
// view from just past the player in third person.
bool FPSPlayer::cast_use_ray() {
    hit = {};
    const mf::SceneObject* camObj = mainCamTransform.get();
    if (!camObj) return false;
    const mf::Transform& ct = camObj->transform();
    const CameraControl* cc = CameraControlComponent.get();
    const FPSRigidBodyWalker* wk = FPSWalkerComponent.get();
    const float reach = reachDistance + (wk ? wk->playerHeightMod : 0.f);
    mf::Vec3 origin = ct.position();
    mf::Vec3 dir = ct.forward();
    if (cc && cc->thirdPersonActive) {
        origin += ct.forward() * (cc->zoomDistance + cc->currentDistance + 0.5f);
    } else if (const WeaponBehavior* w = weapon()) {
        dir = w->weaponLookDirection;
    }
    return mf::physics().ray_cast(origin, dir, reach, hit, {.mask = rayMask, .triggers = mf::TriggerMode::exclude});
}

void FPSPlayer::use_action() {
    const InputControl* in = InputComponent.get();
    if (!in) return;
    const float now = now_f();
    const bool down = in->useHold;
    if (!down) {
        if (useState) {
            useReleaseTime = now;
            useState = false;
        }
        pressButtonUpState = false;
    } else if (!useState) {
        usePressTime = now;
        mf::SceneObject* under = hit_object(hit);
        objToPickup = under ? under->handle() : mf::Handle<mf::SceneObject>();
        useState = true;
    }
    const bool was_up = pickUpBtnState;
    looking_ = {};
    if (use_gate_closed()) {
        canBackstab = false;
        if (crosshairTextureState) UpdateReticle(true);
    } else if (!cast_use_ray()) {
        use_nothing(was_up && down);
    } else if (mf::SceneObject* target = hit_object(hit)) {
        looking_ = target->handle();
        update_backstab(*target);
        if (target->compare_tag("Usable")) use_usable(*target, was_up);
        else use_other(*target, was_up && down);
    }
    pickUpBtnState = !in->useHold;
}

void FPSPlayer::use_nothing(bool down_edge) {
    canBackstab = false;
    if (crosshairTextureState) UpdateReticle(true);
    const float now = now_f();
    if (!(now > moveCommandedTime + kMoveCommandGap)) return;
    const mf::SceneObject* camObj = mainCamTransform.get();
    if (!camObj) return;
    const mf::Transform& ct = camObj->transform();
    const CameraControl* cc = CameraControlComponent.get();
    const WeaponBehavior* w = weapon();
    const mf::Vec3 dir = (cc && cc->thirdPersonActive) || !w ? ct.forward() : w->weaponLookDirection;
    hit2 = {};
    if (!mf::physics().ray_cast(ct.position(), dir, kCommandRayLength, hit2,
                                {.mask = rayMask, .triggers = mf::TriggerMode::exclude}))
        return;
    const mf::SceneObject* ground = hit_object(hit2);
    if (!ground || ground->layer() != 0 || !down_edge) return;
    if (NPCRegistry* reg = NPCRegistryComponent.get()) reg->MoveFolowingNpcs(hit2.point);
    moveCommandedTime = now;
    use_report_ = {.uses = use_report_.uses + 1, .moved = true, .moveTo = hit2.point};
}

// A melee weapon may stab an NPC from behind while it still stands.
void FPSPlayer::update_backstab(mf::SceneObject& target) {
    canBackstab = false;
    const WeaponBehavior* w = weapon();
    if (!w || !w->is_melee()) return;
    AI* ai = npc_of(target);
    if (!ai) return;
    AIComponent = ai;
    const CharacterDamage* body = ai->CharacterDamageComponent.get();
    canBackstab = ai->playerIsBehind && body && body->hitPoints > 0;
}

void FPSPlayer::use_usable(mf::SceneObject& target, bool was_up) {
    const float now = now_f();
    if (was_up && usePressTime - useReleaseTime < kTapWindow && now < usePressTime + kTapWindow &&
        objToPickup.get() == &target) {
        mf::Handle<mf::SceneObject> keep = target.handle();
        mf::SceneObject* used = &target;
        std::vector<std::string> receivers = receivers_of(target, &used);
        use_report_ = {.uses = use_report_.uses + 1,
                       .target = used->handle(),
                       .targetName = used->name(),
                       .receivers = std::move(receivers)};
        mf::world().send_up(target, "PickUpItem", object().handle());
        if (mf::SceneObject* still = keep.get()) mf::world().send_up(*still, "ActivateObject");
        use_report_.sent = true;
        pickUpBtnState = false;
        if (FPSRigidBodyWalker* wk = FPSWalkerComponent.get()) wk->cancelSprint = true;
        usePressTime = -8;
        objToPickup = {};
    }
    if (pickUpBtnState) choose_pickup_reticle(target);
    UpdateReticle(false);
}

// First match wins; health and ammunition are taken here, just by looking.
void FPSPlayer::choose_pickup_reticle(mf::SceneObject& target) {
    const auto own = [this](const mf::AssetRef& sprite, const char* kind) {
        pickupTex = sprite.empty() ? pickupReticle : sprite;
        pickup_kind_ = sprite.empty() ? "pickup" : kind;
    };
    if (WeaponPickup* wp = target.in_parent<WeaponPickup>()) {
        const PlayerWeapons* inv = PlayerWeaponsComponent.get();
        const WeaponBehavior* g = inv ? inv->weapon_at(wp->weaponNumber) : nullptr;
        if (g && (g->haveWeapon || g->dropWillDupe)) {
            if (!wp->removeOnUse) {
                pickupTex = noPickupReticle;
                pickup_kind_ = "noPickup";
            } else {
                own(wp->weaponPickupReticle, "weapon");
            }
        } else if (g && inv->totalWeapons == inv->maxWeapons && g->addsToTotalWeaps && useSwapReticle) {
            pickupTex = swapReticle;
            pickup_kind_ = "swap";
        } else {
            own(wp->weaponPickupReticle, "weapon");
        }
    } else if (HealthPickup* hp = target.in_parent<HealthPickup>()) {
        hp->PickUpItem(object().handle());
        own(hp->healthPickupReticle, "health");
    } else if (AmmoPickup* ap = target.in_parent<AmmoPickup>()) {
        ap->PickUpItem();
        own(ap->ammoPickupReticle, "ammo");
    } else {
        pickupTex = pickupReticle;
        pickup_kind_ = "pickup";
    }
}

void FPSPlayer::use_other(mf::SceneObject& target, bool down_edge) {
    objToPickup = {};
    AI* ai = npc_of(target);
    if (!ai) {
        if (crosshairTextureState) UpdateReticle(true);
        return;
    }
    AIComponent = ai;
    if (ai->factionNum != 1 || !ai->followOnUse || !ai->enabled()) {
        UpdateReticle(true);
        return;
    }
    pickupTex = pickupReticle;
    pickup_kind_ = "pickup";
    UpdateReticle(false);
    if (!down_edge) return;
    ai->CommandNPC();
    use_report_ = {.uses = use_report_.uses + 1, .target = ai->object().handle(), .targetName = ai->object().name(), .npc = mf::Handle<mf::Component>(ai)};
    pickUpBtnState = false;
    if (FPSRigidBodyWalker* wk = FPSWalkerComponent.get()) wk->cancelSprint = true;
}

}  // namespace game
