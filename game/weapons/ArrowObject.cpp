// ArrowObject: set-up for a flight, the look-ahead strike, sticking, damage
// and the way back to the pool.
#include "game/weapons/ArrowObject.hpp"

#include <fmt/format.h>

#include "engine/base/log.hpp"
#include "engine/core/reflect.hpp"
#include "engine/core/world.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/physics/rigidbody.hpp"
#include "engine/physics/shapes.hpp"
#include "engine/render/camera.hpp"
#include "game/enemies/CharacterDamage.hpp"
#include "game/enemies/LocationDamage.hpp"
#include "game/player/CameraControl.hpp"
#include "game/player/FPSPlayer.hpp"
#include "game/player/FPSRigidBodyWalker.hpp"
#include "game/weapons/BreakableObject.hpp"
#include "game/weapons/ImpactPool.hpp"
#include "game/weapons/WeaponEffects.hpp"
#include "game/weapons/blast_damage.hpp"

namespace game {

// Takes a pooled arrow through one flight and back. InitializeProjectile clears the last flight's
// leftovers and must return true before the arrow may fly; on_frame then looks ahead with a ray
// and hands what it finds to HitTarget, which parks the arrow, damages the target and sets hit.
// After that on_frame watches the clock and the struck collider, calling Release when the collider
// is gone and home when the wait is over. The flags hit and falling steer these steps. The arrow
// has to leave the pivot in emptyObject before that pivot is destroyed, or it would go with it.
mf::Component* arrow_pickup(mf::SceneObject& obj) {
    const mf::TypeInfo* info = mf::TypeRegistry::instance().find(std::string_view("AmmoPickup"));
    return info ? obj.get(*info) : nullptr;
}

void ArrowObject::reflect(mf::TypeBuilder<ArrowObject>& t) {
    t.field("hit", &ArrowObject::hit)
        .field("falling", &ArrowObject::falling)
        .field("damage", &ArrowObject::damage)
        .field("damageAdd", &ArrowObject::damageAdd)
        .field("force", &ArrowObject::force)
        .field("damageAddAmt", &ArrowObject::damageAddAmt)
        .field("FPSPlayerComponent", &ArrowObject::FPSPlayerComponent)
        .field("hitTime", &ArrowObject::hitTime)
        .field("startTime", &ArrowObject::startTime)
        .field("startState", &ArrowObject::startState)
        .field("waitDuration", &ArrowObject::waitDuration)
        .field("objectPoolIndex", &ArrowObject::objectPoolIndex)
        .field("hitCol", &ArrowObject::hitCol)
        .field("myBoxCol", &ArrowObject::myBoxCol)
        .field("emptyObject", &ArrowObject::emptyObject)
        .field("scale", &ArrowObject::scale)
        .field("initialColSize", &ArrowObject::initialColSize)
        .field("drawHelperGizmos", &ArrowObject::drawHelperGizmos)
        .field("hitCheckDist", &ArrowObject::hitCheckDist)
        .field("rayMask", &ArrowObject::rayMask)
        .field("velFactor", &ArrowObject::velFactor)
        .field("visibleDelay", &ArrowObject::visibleDelay)
        .method("InitializeProjectile", &ArrowObject::InitializeProjectile);
}

// Finds the shooter through the main camera's CameraControl unless the handle is already set. If a
// link is absent the handle stays empty, and HitTarget then skips its own-capsule test.
void ArrowObject::on_first_frame() {
    if (FPSPlayerComponent) return;
    const mf::Camera* cam = mf::main_camera(mf::world());
    const CameraControl* control = cam ? cam->object().get<CameraControl>() : nullptr;
    if (const mf::SceneObject* player = control ? control->playerObj.get() : nullptr)
        FPSPlayerComponent = player->get<FPSPlayer>();
}

mf::SceneObject* ArrowObject::pool_object() const {
    ImpactPool* pool = ImpactPool::instance.get();
    return pool ? &pool->object() : nullptr;
}

// Undoes what an earlier flight left, since a reused copy may still be widened, solid, tagged or
// under a pivot. The pickup test comes first, so on false just the two flags have changed.
bool ArrowObject::InitializeProjectile() {
    hit = false;
    falling = false;
    mf::Component* pickup = arrow_pickup(object());
    if (!pickup) {
        mf::log_game_once("ArrowObject.nopickup." + object().name(),
                          fmt::format("ArrowObject: '{}' has no AmmoPickup and cannot be fired", object().path()));
        return false;
    }
    AmmoPickupComponent = pickup;
    pickup->set_enabled(false);
    body_ = object().get<mf::Rigidbody>();
    myBoxCol = object().get<mf::BoxCollider>();
    set_drawn(object(), false);
    if (mf::BoxCollider* box = myBoxCol.get()) {
        box->size = initialColSize;
        box->is_trigger = true;
    }
    startTime = static_cast<float>(mf::now());
    if (mf::Rigidbody* b = body_.get()) b->is_kinematic = false;
    object().set_tag("Untagged");
    mf::SceneObject* pool = pool_object();
    if (pool && object().parent() != pool) object().set_parent(pool, true);
    // Set after the move to the pool, so the arrow ends with this local scale whatever the change
    // of parent did to it.
    object().transform().set_local_scale(scale);
    if (mf::SceneObject* pivot = emptyObject.get()) {
        if (pool) object().set_parent(pool, true);
        mf::destroy(pivot);
        emptyObject = {};
    }
    hitCol = {};
    return true;
}

// falling is tested first because Release leaves hit set: an arrow that stuck and then came loose
// has both flags true.
const char* ArrowObject::state() const {
    if (falling) return "loose";
    return hit ? "stuck" : "flying";
}

void ArrowObject::on_frame() {
    const float t = static_cast<float>(mf::now());
    if (hit) {
        // Runs for a loose arrow too, as hit stays true. With a strike at 12 s and waitDuration
        // 30, the arrow goes home on the first frame after 42 s.
        if (t > hitTime + waitDuration) {
            home();
            return;
        }
        // Its host broke or blew up: the arrow drops as a loose pickup.
        if (const mf::Collider* c = hitCol.get(); !falling && !(c && c->live())) Release(false);
        return;
    }
    if (t > startTime + visibleDelay) set_drawn(object(), true);
    const mf::Transform& tf = object().transform();
    const mf::QueryFilter filter{rayMask, mf::TriggerMode::exclude, body_.get()};
    mf::RaycastHit ahead;
    // The reach grows with velFactor: 0.4 at 0, 1.0 at 0.5 and 1.6 at 1.
    if (mf::physics().ray_cast(tf.position(), tf.forward(), hitCheckDist * (1 + 3 * velFactor), ahead, filter)) {
        HitTarget(ahead);
        // HitTarget may refuse the collider and leave hit false; the flight then goes on.
        if (hit) return;
    }
    if (falling) return;
    // Points the arrow along its path; at 0.01 or slower the direction is unreliable, so the last
    // rotation stays.
    if (const mf::Rigidbody* b = body_.get(); b && mf::length(b->velocity()) > 0.01f)
        object().transform().set_rotation(mf::quat_look_rotation(b->velocity()));
}

// Turns a ray hit into a strike. The early returns change nothing, so a refused target leaves the
// arrow flying. hitCol is stored before damage_target and the impact effect, which both use it.
void ArrowObject::HitTarget(const mf::RaycastHit& struck) {
    if (hit) return;
    mf::Collider* col = struck.collider.get();
    mf::SceneObject* target = struck.object.get();
    if (!col || !target) return;
    // Never the shooter's own capsule, never another arrow.
    if (const FPSPlayer* p = FPSPlayerComponent.get())
        if (const FPSRigidBodyWalker* wk = p->object().get<FPSRigidBodyWalker>(); wk && wk->capsule.get() == col)
            return;
    if (target->get<ArrowObject>()) return;

    hitCol = col;
    mf::Rigidbody* own = body_.get();
    if (own) {
        own->is_kinematic = true;
        own->set_velocity(mf::Vec3(0.f));
    }
    object().set_tag("Usable");
    // Twice as wide and high as in flight, at the same length: 0.05 x 0.05 x 0.8 becomes 0.1 x 0.1
    // x 0.8. It stays a trigger until Release makes it solid.
    if (mf::BoxCollider* box = myBoxCol.get())
        box->size = {2 * initialColSize.x, 2 * initialColSize.y, initialColSize.z};
    if (mf::Component* pickup = AmmoPickupComponent.get()) pickup->set_enabled(true);
    object().transform().set_position(struck.point);

    // The body may sit on the struck object or one level above it. Without one the arrow gets no
    // pivot and keeps its current parent.
    mf::Rigidbody* host = target->get<mf::Rigidbody>();
    if (!host && target->parent()) host = target->parent()->get<mf::Rigidbody>();
    if (host) {
        host->add_force(object().transform().forward() * force, mf::ForceMode::impulse);
        // A pivot on the struck body carries the arrow along with it.
        mf::SceneObject* pivot = &mf::world().create_object("ArrowPivot", target);
        pivot->transform().set_position(struck.point);
        pivot->transform().set_rotation(target->transform().rotation());
        object().set_parent(pivot, true);
        emptyObject = pivot;
        // One second longer than the arrow's own wait, 31 s against 30, so home can take the arrow
        // off before the pivot goes.
        mf::destroy(pivot, static_cast<double>(waitDuration) + 1.0);
    }
    damage_target(*target, struck);
    if (WeaponEffects* fx = player_effects()) fx->ImpactEffects(hitCol, struck.point, false, true, struck.normal);
    hitTime = static_cast<float>(mf::now());
    hit = true;
}

// Picks the receiver of damage + damageAddAmt by the target's layer; 50 + 20 makes 70. On a layer
// not handled here the arrow sticks without doing damage.
void ArrowObject::damage_target(mf::SceneObject& target, const mf::RaycastHit& struck) {
    const float amount = damage + damageAddAmt;
    FPSPlayer* player = FPSPlayerComponent.get();
    const int layer = target.layer();
    if (layer == mf::layer::npc) {
        const mf::Camera* cam = mf::main_camera(mf::world());
        const mf::Vec3 from = cam ? cam->object().transform().position() : object().transform().position();
        const mf::Vec3 dir = object().transform().forward();
        if (CharacterDamage* cd = target.get<CharacterDamage>(); cd && cd->accepts_hits()) {
            cd->ApplyDamage(amount, dir, from, object().handle(), true, false);
            if (player) player->UpdateHitTime();
        }
        if (LocationDamage* ld = target.get<LocationDamage>(); ld && ld->accepts_hits()) {
            ld->ApplyDamage(amount, dir, from, object().handle(), true, false);
            if (player) player->UpdateHitTime();
        }
        // Shown embedded: 0.15 from the part's centre toward the hit point.
        if (const mf::Collider* c = hitCol.get()) {
            const mf::Vec3 centre = c->bounds().center();
            const mf::Vec3 toward = struck.point - centre;
            const float len = mf::length(toward);
            // The length test avoids a division by zero when the hit point is the centre itself.
            // With len 0.5 the factor is 0.3, which puts the arrow 0.15 from the centre.
            object().transform().set_position(len > 1e-5f ? centre + toward * (0.15f / len) : centre);
        }
        return;
    }
    if (layer == mf::layer::breakables) {
        if (BreakableObject* b = target.get<BreakableObject>()) {
            b->ApplyDamage(amount);
            if (player) player->UpdateHitTime();
        }
        return;
    }
    if (layer == mf::layer::level && damage_first_prop(target, kArrowOrder, amount) && player) player->UpdateHitTime();
}

// Frees the body and makes the box solid, so the arrow can come to rest on things. hit is left
// alone, so the timer in on_frame still brings a stuck arrow home. With detach false the parent
// and pivot stay.
void ArrowObject::Release(bool detach) {
    if (detach) {
        mf::SceneObject* pool = pool_object();
        // Off the pivot first, since destroying it would take its children along. Without a pool
        // the arrow ends up with no parent.
        if (object().parent() != pool) object().set_parent(pool, true);
        if (mf::SceneObject* pivot = emptyObject.get()) mf::destroy(pivot);
        emptyObject = {};
    }
    if (mf::Rigidbody* b = body_.get()) b->is_kinematic = false;
    if (mf::BoxCollider* box = myBoxCol.get()) box->is_trigger = false;
    object().set_tag("Usable");
    falling = true;
    hitCol = {};
}

void ArrowObject::home() {
    mf::SceneObject* pool = pool_object();
    if (pool && object().parent() != pool) object().set_parent(pool, true);
    if (mf::SceneObject* pivot = emptyObject.get()) mf::destroy(pivot);
    emptyObject = {};
    ImpactPool* p = ImpactPool::instance.get();
    // When no pool takes the arrow back it is switched off, so it does not stay in the level.
    if (!(p && p->RecyclePooledObj(objectPoolIndex, &object()))) object().set_active(false);
}

}  // namespace game
