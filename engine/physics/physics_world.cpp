// Registration, syncing the scene into Bullet, and the fixed step.
#include "engine/physics/physics_world.hpp"

#include <algorithm>
#include <bit>
#include <cmath>

#include "engine/core/component_list.hpp"
#include "engine/base/log.hpp"
#include "engine/core/object.hpp"
#include "engine/core/world.hpp"
#include "engine/geometry/primitive.hpp"
#include "engine/physics/bullet_convert.hpp"
#include "engine/physics/joint.hpp"
#include "engine/physics/physics_entries.hpp"
#include "engine/physics/rigidbody.hpp"
#include "engine/physics/shapes.hpp"

namespace mf {

namespace {

// The generation fills the high 32 bits and the index the low ones, so generation 2 with index 5
// becomes 0x200000005. An ignored pair stored under one generation does not match a later handle
// with the same index.
std::uint64_t packed(HandleId id) { return (std::uint64_t{id.generation} << 32) | id.index; }

// Gives a pair one spelling, so (7, 3) and (3, 7) both look up as (3, 7).
std::pair<std::uint64_t, std::uint64_t> ordered(std::uint64_t a, std::uint64_t b) {
    return a < b ? std::pair{a, b} : std::pair{b, a};
}

// Changes whenever this object or an ancestor is written or reparented.
// Changes whenever the object's world pose may have: its own write, an
// ancestor's, or a new parent.
std::uint64_t chain_signature(const SceneObject& obj) { return obj.transform().world_revision(); }

Vec3 abs3(Vec3 v) { return {std::abs(v.x), std::abs(v.y), std::abs(v.z)}; }

// Whatever is not a box, sphere or capsule counts as a mesh. read_shape_fields and build_shape
// static_cast on this answer, so a new Collider type needs its own case here before it reaches
// them. add_collider stores the result once per entry.
ShapeKind kind_of(const Collider& c) {
    if (dynamic_cast<const BoxCollider*>(&c)) return ShapeKind::box;
    if (dynamic_cast<const SphereCollider*>(&c)) return ShapeKind::sphere;
    if (dynamic_cast<const CapsuleCollider*>(&c)) return ShapeKind::capsule;
    return ShapeKind::mesh;
}

// Components only go with their object and new ones are appended, so once
// found the object's first Primitive stays the one get<Primitive>() returns.
const Primitive* primitive_of(const Collider& c, Handle<Primitive>& cached) {
    if (const Primitive* p = cached.get()) return p;
    const Primitive* p = c.object().get<Primitive>();
    cached = Handle<Primitive>(p);
    return p;
}

// The object's Primitive, for meshes (the others never read it).
const Primitive* mesh_source(const Collider& c, ShapeKind kind, Handle<Primitive>& cached) {
    return kind == ShapeKind::mesh ? primitive_of(c, cached) : nullptr;
}

float body_mass(const Rigidbody& rb) { return rb.effective_mass(); }

// A negative size is no size (the shape would be built from its magnitude):
// the field is refused with one log line and keeps the size the shape was
// built with, or the type's default before the first build.
void refuse_negative(float& field, float kept, const Collider& c, const char* name) {
    if (!(field < 0.f)) return;
    const std::string where = c.object().path() + ": " + c.type().name + "." + name;
    log_once("physics:negative:" + where, where + " " + std::to_string(field) + " is negative; " +
                                              std::to_string(kept) + " is kept");
    field = kept;
}

void refuse_negative_sizes(Collider& c, ShapeKind kind, const ShapeKey* built) {
    const auto kept = [&](int axis, float fallback) {
        return built && built->dims[axis] >= 0.f ? built->dims[axis] : fallback;
    };
    switch (kind) {
    case ShapeKind::box: {
        auto& box = static_cast<BoxCollider&>(c);
        for (int i = 0; i < 3; ++i) refuse_negative(box.size[i], kept(i, BoxCollider::kDefaultSize), c, "size");
        break;
    }
    case ShapeKind::sphere:
        refuse_negative(static_cast<SphereCollider&>(c).radius, kept(0, SphereCollider::kDefaultRadius), c, "radius");
        break;
    case ShapeKind::capsule: {
        auto& cap = static_cast<CapsuleCollider&>(c);
        refuse_negative(cap.radius, kept(0, CapsuleCollider::kDefaultRadius), c, "radius");
        refuse_negative(cap.height, kept(1, CapsuleCollider::kDefaultHeight), c, "height");
        break;
    }
    case ShapeKind::mesh: break;
    }
}

// Collider fields are plain members a console `set` or a script may fill with
// anything. An inf or a 3e38 extent would overflow Bullet's bounds to inf and
// poison the broadphase for every query, so the shape is built from bounded
// values and the collider is named in the log once.
constexpr float kMaxShapeExtent = 1e5f;

// A finite value beyond the limit keeps its sign: -3e38 becomes -100000. NaN and both infinities
// become 0. The log key holds the object path, type and field, so each bad field is reported
// separately.
float bounded_extent(float v, const Collider& c, const char* field) {
    if (std::isfinite(v) && std::abs(v) <= kMaxShapeExtent) return v;
    const std::string where = c.object().path() + ": " + c.type().name + "." + field;
    log_once("physics:extent:" + where, where + " is out of range; the shape uses " +
                                            (std::isfinite(v) ? "100000" : "0") + " instead");
    return std::isfinite(v) ? std::copysign(kMaxShapeExtent, v) : 0.f;
}

Vec3 bounded_extent(Vec3 v, const Collider& c, const char* field) {
    return {bounded_extent(v.x, c, field), bounded_extent(v.y, c, field), bounded_extent(v.z, c, field)};
}

// The shape fields other than scale, read straight from the collider (they
// are plain members a game may write at any time). `primitive` is the
// object's Primitive, read by meshes without triangles of their own.
WrittenFields written_fields(const Collider& c, ShapeKind kind, const Primitive* primitive) {
    WrittenFields f;
    f.center = c.center;
    f.trigger = c.is_trigger;
    switch (kind) {
    case ShapeKind::box: f.dims = static_cast<const BoxCollider&>(c).size; break;
    case ShapeKind::sphere: f.dims.x = static_cast<const SphereCollider&>(c).radius; break;
    case ShapeKind::capsule: {
        const auto& cap = static_cast<const CapsuleCollider&>(c);
        f.dims.x = cap.radius;
        f.dims.y = cap.height;
        break;
    }
    case ShapeKind::mesh: {
        const auto& m = static_cast<const MeshCollider&>(c);
        f.mesh_revision = m.revision() * 4u;
        if (const Primitive* p = m.explicit_triangles() ? nullptr : primitive) {
            f.dims = p->size;
            f.mesh_revision += static_cast<std::uint32_t>(p->shape) + static_cast<std::uint32_t>(p->segments) * 1024u;
        }
        break;
    }
    }
    return f;
}

// Bit for bit, so a NaN a game wrote counts as unchanged the next time.
bool same_bits(Vec3 a, Vec3 b) {
    return std::bit_cast<std::uint32_t>(a.x) == std::bit_cast<std::uint32_t>(b.x) &&
           std::bit_cast<std::uint32_t>(a.y) == std::bit_cast<std::uint32_t>(b.y) &&
           std::bit_cast<std::uint32_t>(a.z) == std::bit_cast<std::uint32_t>(b.z);
}

bool same_fields(const WrittenFields& a, const WrittenFields& b) {
    return same_bits(a.center, b.center) && same_bits(a.dims, b.dims) && a.mesh_revision == b.mesh_revision &&
           a.trigger == b.trigger;
}

// The shape key: the written fields, bounded as the shape is built from them.
void read_shape_fields(const Collider& c, ShapeKind kind, const Primitive* primitive, ShapeKey& k) {
    const WrittenFields f = written_fields(c, kind, primitive);
    k.kind = kind;
    k.center = bounded_extent(f.center, c, "center");
    k.dims = f.dims;
    k.mesh_revision = f.mesh_revision;
    switch (kind) {
    case ShapeKind::box: k.dims = bounded_extent(f.dims, c, "size"); break;
    case ShapeKind::sphere: k.dims.x = bounded_extent(f.dims.x, c, "radius"); break;
    case ShapeKind::capsule:
        k.dims.x = bounded_extent(f.dims.x, c, "radius");
        k.dims.y = bounded_extent(f.dims.y, c, "height");
        break;
    case ShapeKind::mesh: break;
    }
}

// Runs for every collider before every query, so it builds no key when the
// built one still matches. The scale only changes with a transform write in
// the chain, which also changes the chain signature, so an unmoved collider
// keeps its stored scale instead of walking the chain for it.
bool shape_key_changed(const Collider& c, ShapeKind kind, bool convex, bool moved, Handle<Primitive>& primitive,
                       ShapeKey& k) {
    ShapeKey fresh;
    read_shape_fields(c, kind, mesh_source(c, kind, primitive), fresh);
    fresh.convex = convex;
    fresh.scale = moved ? c.object().transform().lossy_scale() : k.scale;
    if (fresh == k) return false;
    k = fresh;
    return true;
}

// Builds the Bullet shape from the key, which sync_collider must have stored in the entry first.
// The entry owns all that Bullet points at: a triangle mesh shape keeps a raw pointer to e.mesh,
// and the shape's user pointer leads back to the entry. The old shape must already be off its body
// and out of the world, because assigning e.shape destroys it.
void build_shape(ColliderEntry& e, const Collider& c) {
    const ShapeKey& k = e.shape_key;
    const Vec3 s = abs3(k.scale);
    e.mesh.reset();
    e.face_normals.clear();
    e.planes.clear();
    switch (k.kind) {
    case ShapeKind::box: {
        const Vec3 h = abs3(k.dims * s) * 0.5f;
        auto box = std::make_unique<btBoxShape>(btVector3(h.x, h.y, h.z));
        // The margin must stay smaller than the box. Half extents of 0.5 keep 0.04, while a plate
        // with a half thickness of 0.05 gets 0.025. The 1e-4 floor keeps the margin above zero for
        // a flat box.
        box->setMargin(std::min(0.04f, 0.5f * std::max(1e-4f, std::min({h.x, h.y, h.z}))));
        e.shape = std::move(box);
        break;
    }
    case ShapeKind::sphere:
        // Bullet spheres cannot be stretched, so the largest axis of the scale decides: radius 0.5
        // at scale (1, 3, 2) gives 1.5.
        e.shape = std::make_unique<btSphereShape>(std::abs(k.dims.x) * std::max({s.x, s.y, s.z}));
        break;
    case ShapeKind::capsule: {
        // Bullet's capsule height covers only the cylinder between the caps, while the collider's
        // height spans the whole capsule. Radius 0.5 and height 2 give r = 0.5 and h = 1. At scale
        // (2, 1, 1) r becomes 1 and h becomes 0, which leaves a sphere.
        const float r = std::abs(k.dims.x) * std::max(s.x, s.z);
        const float h = std::max(0.f, std::abs(k.dims.y) * s.y - 2.f * r);
        e.shape = std::make_unique<btCapsuleShape>(r, h);
        break;
    }
    case ShapeKind::mesh: {
        // The centre is folded into the vertices; Bullet winds the other way.
        const auto* mc = static_cast<const MeshCollider*>(&c);
        const std::vector<Triangle> tris = mc->triangles();
        if (tris.empty()) {
            // A mesh without triangles still gets a shape, since the code below and the Bullet
            // objects need a valid pointer. It collides with nothing.
            e.shape = std::make_unique<btEmptyShape>();
            break;
        }
        auto at = [&](Vec3 v) { return (v + k.center) * k.scale; };
        for (const Triangle& t : tris) {
            const Triangle w{at(t.a), at(t.b), at(t.c)};
            const Vec3 n = w.normal();
            // Stores each face as normal and distance, so a point p lies on the face's plane when
            // dot(n, p) equals w. This is in the collider's unrotated, already scaled space, the
            // same as the shape's vertices.
            e.planes.push_back(Vec4(n, dot(n, w.a)));
        }
        // The key is convex exactly when the collider belongs to a body, because Bullet's triangle
        // mesh shape is meant for static geometry. A mesh on a Rigidbody therefore collides as its
        // hull and loses its hollows.
        if (k.convex) {
            auto hull = std::make_unique<btConvexHullShape>();
            // Passing false skips the bounds update for every point; the single recalcLocalAabb
            // afterwards does it once. Without that call the hull would keep stale bounds.
            for (const Triangle& t : tris)
                for (Vec3 v : {t.a, t.b, t.c}) hull->addPoint(to_bt(at(v)), false);
            hull->recalcLocalAabb();
            hull->setMargin(0.01f);
            e.shape = std::move(hull);
        } else {
            e.mesh = std::make_unique<btTriangleMesh>();
            for (const Triangle& t : tris) {
                const Triangle w{at(t.a), at(t.b), at(t.c)};
                e.mesh->addTriangle(to_bt(w.a), to_bt(w.c), to_bt(w.b));
                e.face_normals.push_back(w.normal());
            }
            e.shape = std::make_unique<btBvhTriangleMeshShape>(e.mesh.get(), true);
        }
        break;
    }
    }
    e.shape->setUserPointer(&e);
    e.built = true;
}

// The collider's shape origin in world space (Bullet coordinates).
btTransform collider_pose(const Collider& c, const ShapeKey& k) {
    const Transform& tr = c.object().transform();
    const Quat rot = tr.rotation();
    // The centre is scaled before it is rotated: centre (0, 1, 0) at scale 2 sits two units along
    // the object's own up axis. A mesh gets no offset, as build_shape has already moved its
    // vertices and would otherwise shift it twice.
    const Vec3 offset = k.kind == ShapeKind::mesh ? Vec3(0.f) : rotate(rot, k.center * k.scale);
    return to_bt(tr.position() + offset, rot);
}

bool nearly_same(const btTransform& a, const btTransform& b) {
    // The distance limit is squared, so 1e-10 means 1e-5 units. The outer abs on the dot product
    // is needed because q and -q are the same rotation and give +1 and -1.
    return (a.getOrigin() - b.getOrigin()).length2() < 1e-10f &&
           std::abs(std::abs(a.getRotation().dot(b.getRotation())) - 1.f) < 1e-7f;
}

ObjectTag* tag_of(const btCollisionObject* o) { return o ? static_cast<ObjectTag*>(o->getUserPointer()) : nullptr; }

// Pairs that can never touch get no narrowphase at all: static against
// static, a body against itself, and solids where neither side is dynamic
// (kinematic body parts of a crowd against each other and the ground); only
// triggers meet those. The motion and trigger flags asked here only change
// by taking the object out of the world and adding it again, which asks anew.
struct BroadphaseFilter final : btOverlapFilterCallback {
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        const ObjectTag* a = tag_of(static_cast<const btCollisionObject*>(p0->m_clientObject));
        const ObjectTag* b = tag_of(static_cast<const btCollisionObject*>(p1->m_clientObject));
        if (!a || !b) return true;  // query objects
        const BodyEntry* ba = a->body ? a->body : a->collider->body;
        const BodyEntry* bb = b->body ? b->body : b->collider->body;
        if (!ba && !bb) return false;  // static against static never meets
        if (ba == bb) return false;
        const bool trigger = (a->collider && a->collider->trigger) || (b->collider && b->collider->trigger);
        const bool dynamic = (ba && ba->motion == Motion::dynamic) || (bb && bb->motion == Motion::dynamic);
        return trigger || dynamic;
    }
};

// A shape made by build_shape leads straight to its entry. One without a user pointer, such as a
// body's compound, falls back to the object's tag and the child index.
ColliderEntry* entry_of(const btCollisionObjectWrapper* w, int index) {
    if (const auto* e = static_cast<ColliderEntry*>(w->getCollisionShape()->getUserPointer())) return const_cast<ColliderEntry*>(e);
    const ObjectTag* t = tag_of(w->getCollisionObject());
    return t ? t->world->collider_at(w->getCollisionObject(), index) : nullptr;
}

btVector3 point_velocity(const btCollisionObject* o, const btVector3& p) {
    // getVelocityInLocalPoint wants the offset from the centre of mass and includes spin: 2 rad/s
    // at half a metre from the axis adds 1 m/s. Standalone colliders are no rigid bodies and count
    // as still.
    if (const btRigidBody* b = btRigidBody::upcast(o)) return b->getVelocityInLocalPoint(p - b->getCenterOfMassPosition());
    return btVector3(0, 0, 0);
}

// Each new contact gets the pair's combined friction and no bounce.
bool contact_added(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int i0,
                   const btCollisionObjectWrapper* w1, int, int i1) {
    const ColliderEntry* a = entry_of(w0, i0);
    const ColliderEntry* b = entry_of(w1, i1);
    const Collider* ca = a ? a->handle.get() : nullptr;
    const Collider* cb = b ? b->handle.get() : nullptr;
    // A handle is empty once its component is gone; such a contact keeps the values Bullet gave
    // it.
    if (!ca || !cb) return false;
    const btVector3 rel = point_velocity(w0->getCollisionObject(), cp.getPositionWorldOnA()) -
                          point_velocity(w1->getCollisionObject(), cp.getPositionWorldOnB());
    cp.m_combinedFriction = combined_friction(ca->material, cb->material, rel.length());
    cp.m_combinedRestitution = 0.f;
    return true;
}

// Pairs the game filtered out (layers, ignored pairs, kinds) get no contacts.
void near_callback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher, const btDispatcherInfo& info) {
    const auto* o0 = static_cast<const btCollisionObject*>(pair.m_pProxy0->m_clientObject);
    const auto* o1 = static_cast<const btCollisionObject*>(pair.m_pProxy1->m_clientObject);
    const ObjectTag* t0 = tag_of(o0);
    const ObjectTag* t1 = tag_of(o1);
    if (!t0 || !t1) {
        btCollisionDispatcher::defaultNearCallback(pair, dispatcher, info);
        return;
    }
    // With a standalone collider on both sides the whole pair can be judged at once. Returning
    // alone would leave contacts from before the pair was ignored, so an existing algorithm has
    // its manifolds cleared.
    if (t0->collider && t1->collider && !t0->world->pair_allowed(*t0->collider, *t1->collider)) {
        if (pair.m_algorithm) {
            btManifoldArray manifolds;
            pair.m_algorithm->getAllContactManifolds(manifolds);
            for (int i = 0; i < manifolds.size(); ++i) manifolds[i]->clearManifold();
        }
        return;
    }
    btCollisionDispatcher::defaultNearCallback(pair, dispatcher, info);
    // When a body takes part, its children may sit on different layers, so no single answer fits
    // the pair. Bullet generates all contacts first, then each point is judged by the two child
    // colliders it touches and dropped if they may not meet.
    if (!pair.m_algorithm || (t0->collider && t1->collider)) return;
    btManifoldArray manifolds;
    pair.m_algorithm->getAllContactManifolds(manifolds);
    for (int i = 0; i < manifolds.size(); ++i) {
        btPersistentManifold* m = manifolds[i];
        // Runs backwards because removeContactPoint moves the last point into the gap. Going down,
        // the moved point has already been checked.
        for (int j = m->getNumContacts() - 1; j >= 0; --j) {
            const btManifoldPoint& pt = m->getContactPoint(j);
            const ColliderEntry* a = t0->world->collider_at(m->getBody0(), pt.m_index0);
            const ColliderEntry* b = t0->world->collider_at(m->getBody1(), pt.m_index1);
            if (!a || !b || !t0->world->pair_allowed(*a, *b)) m->removeContactPoint(j);
        }
    }
}

}  // namespace

PhysicsWorld& physics(World& w) {
    return w.require_subsystem<PhysicsWorld>();
}

PhysicsWorld& physics() { return physics(world()); }

PhysicsWorld::PhysicsWorld()
    : config_(std::make_unique<btDefaultCollisionConfiguration>()),
      dispatcher_(std::make_unique<btCollisionDispatcher>(config_.get())),
      broadphase_(std::make_unique<btDbvtBroadphase>()),
      solver_(std::make_unique<btSequentialImpulseConstraintSolver>()),
      world_(std::make_unique<btDiscreteDynamicsWorld>(dispatcher_.get(), broadphase_.get(), solver_.get(),
                                                       config_.get())),
      filter_(std::make_unique<BroadphaseFilter>()) {
    world_->setGravity(to_bt(gravity_));
    // Water surfaces are for rays and footsteps only: bodies sink through them
    // and they set off no trigger.
    for (int other = 0; other < 32; ++other) set_layer_pair_ignored(layer::water, other, true);
    world_->getPairCache()->setOverlapFilterCallback(filter_.get());
    world_->setForceUpdateAllAabbs(false);
    dispatcher_->setNearCallback(near_callback);
    gContactAddedCallback = contact_added;
}

PhysicsWorld::~PhysicsWorld() {
    for (auto& [seq, j] : joints_) release_constraint(*j);
    for (auto& [seq, b] : bodies_)
        if (b->in_world) world_->removeRigidBody(b->body.get());
    for (auto& [seq, e] : colliders_)
        if (e->object && !e->parked) world_->removeCollisionObject(e->object.get());
}

// ---- Settings ----------------------------------------------------------------

void PhysicsWorld::set_gravity(Vec3 g) {
    // The stored value is what sync_body and apply_pending put back on each body, so it must
    // change along with Bullet's own.
    gravity_ = g;
    world_->setGravity(to_bt(g));
}

void PhysicsWorld::set_layer_pair_ignored(int a, int b, bool ignored) {
    // The range check comes first because shifting a 32-bit value by 32 or more is undefined. Both
    // rows are kept symmetric: ignoring 2 and 11 sets bit 11 in row 2 and bit 2 in row 11, so a
    // lookup needs to read only one row.
    if (a < 0 || a >= 32 || b < 0 || b >= 32) return;
    const auto set = [ignored](std::uint32_t& row, int bit) {
        row = ignored ? (row | (1u << bit)) : (row & ~(1u << bit));
    };
    set(ignored_layers_[a], b);
    set(ignored_layers_[b], a);
}

bool PhysicsWorld::layer_pair_ignored(int a, int b) const {
    if (a < 0 || a >= 32 || b < 0 || b >= 32) return false;
    return (ignored_layers_[a] >> b) & 1u;
}

void PhysicsWorld::set_pair_ignored(const Collider& a, const Collider& b, bool ignored) {
    // Keyed by handles and not by entries, so a pair can be ignored before either collider is
    // registered. pair_allowed finds it again through the key that add_collider stores, which is
    // packed the same way.
    const auto key = ordered(packed(a.handle().id()), packed(b.handle().id()));
    if (ignored) ignored_pairs_.insert(key);
    else ignored_pairs_.erase(key);
}

bool PhysicsWorld::pair_ignored(const Collider& a, const Collider& b) const {
    return ignored_pairs_.contains(ordered(packed(a.handle().id()), packed(b.handle().id())));
}

bool PhysicsWorld::pair_allowed(const ColliderEntry& a, const ColliderEntry& b) const {
    // Children of one body move as one piece and must not push each other apart.
    if (&a == &b || (a.body && a.body == b.body)) return false;
    if (layer_pair_ignored(a.layer, b.layer)) return false;
    if (!ignored_pairs_.empty() && ignored_pairs_.contains(ordered(a.key, b.key))) return false;
    const Motion ma = a.body ? a.body->motion : Motion::fixed;
    const Motion mb = b.body ? b.body->motion : Motion::fixed;
    // A trigger meets anything as long as one side has a body, even a kinematic one. Two solids
    // need at least one dynamic body, because neither a kinematic nor a static one can be pushed:
    // a kinematic platform passes through a wall but still sets off a trigger.
    if (ma == Motion::fixed && mb == Motion::fixed) return false;
    if (a.trigger || b.trigger) return true;
    return ma == Motion::dynamic || mb == Motion::dynamic;
}

ColliderEntry* PhysicsWorld::collider_at(const btCollisionObject* obj, int child_index) const {
    const ObjectTag* t = tag_of(obj);
    if (!t) return nullptr;
    if (t->collider) return t->collider;
    if (!t->body) return nullptr;
    const auto& kids = t->body->children;
    // With a single child the index is ignored, since a body that uses the child's shape directly
    // reports no child number.
    if (kids.size() == 1) return kids[0];
    if (child_index >= 0 && static_cast<std::size_t>(child_index) < kids.size()) return kids[static_cast<std::size_t>(child_index)];
    return nullptr;
}

// ---- Registration --------------------------------------------------------------

void PhysicsWorld::add_collider(Collider& c) {
    auto& slot = colliders_[c.seq()];
    if (slot) {
        if (!slot->parked) return;
        // Back from a switch-off: its shape and object return as they were;
        // the next sync finds its body again and places it.
        ColliderEntry& e = *slot;
        e.parked = false;
        e.resolved_version = 0;
        if (e.object) world_->addCollisionObject(e.object.get(), btBroadphaseProxy::DefaultFilter,
                                                 btBroadphaseProxy::AllFilter);
        else if (e.body) e.body->compound_dirty = true;
        ++structure_version_;
        return;
    }
    slot = std::make_unique<ColliderEntry>();
    slot->handle = Handle<Collider>(&c);
    slot->seq = c.seq();
    slot->key = packed(c.handle().id());
    slot->tag = {this, slot.get(), nullptr};
    slot->kind = kind_of(c);
    ++structure_version_;
}

void PhysicsWorld::park_collider(const Collider& c) {
    const auto it = colliders_.find(c.seq());
    if (it == colliders_.end() || it->second->parked) return;
    ColliderEntry& e = *it->second;
    detach_from_body(e);
    if (e.object) world_->removeCollisionObject(e.object.get());
    forget_pairs(e.seq);
    e.parked = true;
    ++structure_version_;
}

void PhysicsWorld::remove_collider(const Collider& c) {
    const auto it = colliders_.find(c.seq());
    if (it == colliders_.end()) return;
    ColliderEntry& e = *it->second;
    // The body's compound and the standalone object both refer to the shape this entry owns, so
    // both let go before the entry is erased. The version bump makes the next sync rebuild
    // collider_list_ and watches_, which hold raw pointers.
    detach_from_body(e);
    remove_standalone(e);
    forget_pairs(e.seq);
    colliders_.erase(it);
    ++structure_version_;
}

void PhysicsWorld::add_body(Rigidbody& b) {
    auto& slot = bodies_[b.seq()];
    if (slot && !slot->parked) return;
    if (!slot) {
        slot = std::make_unique<BodyEntry>();
        slot->handle = Handle<Rigidbody>(&b);
        slot->seq = b.seq();
        slot->tag = {this, nullptr, slot.get()};
        slot->compound = std::make_unique<btCompoundShape>();
    }
    reset_rigid_body(*slot);
    ++structure_version_;
}

// A body as Bullet makes it new, in its own storage when it has one: a body
// switched on again starts from rest exactly like a new one.
void PhysicsWorld::reset_rigid_body(BodyEntry& b) {
    const btRigidBody::btRigidBodyConstructionInfo info(1.f, nullptr, b.compound.get(), btVector3(1, 1, 1));
    if (b.body) {
        btRigidBody* body = b.body.get();
        body->~btRigidBody();
        ::new (static_cast<void*>(body)) btRigidBody(info);
    } else {
        b.body = std::make_unique<btRigidBody>(info);
    }
    b.body->setUserPointer(&b.tag);
    b.body->setUserIndex2(kBodyObject);
    b.body->setUserIndex3(-1);  // every layer until the compound is built
    b.body->setActivationState(DISABLE_DEACTIVATION);
    b.body->setCollisionFlags(b.body->getCollisionFlags() | btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK);
    b.parked = false;
    b.in_world = false;
    b.placed = false;
    b.chain_sig = 0;
    b.compound_dirty = true;
    b.mass = -1;  // forces the first parameter sync
}

void PhysicsWorld::park_body(const Rigidbody& b) {
    const auto it = bodies_.find(b.seq());
    if (it == bodies_.end() || it->second->parked) return;
    BodyEntry& be = *it->second;
    release_constraints_of(be);  // they are made again once the body is back
    if (be.in_world) world_->removeRigidBody(be.body.get());
    be.in_world = false;
    be.parked = true;
    // Its colliders still switched on find it gone at the next sync and
    // become static, as with a removed body.
    ++structure_version_;
}

// A constraint never outlives, or outlasts the parking of, a body it holds.
void PhysicsWorld::release_constraints_of(BodyEntry& be) {
    for (auto& [seq, j] : joints_) {
        if (j->a != &be && j->b != &be) continue;
        release_constraint(*j);
        j->a = j->b = nullptr;
    }
    joints_dirty_ = true;
}

void PhysicsWorld::remove_body(const Rigidbody& b) {
    const auto it = bodies_.find(b.seq());
    if (it == bodies_.end()) return;
    BodyEntry& be = *it->second;
    release_constraints_of(be);
    for (auto& [seq, e] : colliders_) {
        if (e->body != &be) continue;
        e->body = nullptr;
        e->child_index = -1;
        e->built = false;  // it rebuilds as a static shape
    }
    if (be.in_world) world_->removeRigidBody(be.body.get());
    bodies_.erase(it);
    ++structure_version_;
}

void PhysicsWorld::add_joint(Joint& j) {
    auto& slot = joints_[j.seq()];
    if (slot) return;
    slot = std::make_unique<JointEntry>();
    slot->handle = Handle<Joint>(&j);
    joints_dirty_ = true;
}

void PhysicsWorld::remove_joint(const Joint& j) {
    const auto it = joints_.find(j.seq());
    if (it == joints_.end()) return;
    release_constraint(*it->second);
    joints_.erase(it);
}

bool PhysicsWorld::joint_simulated(const Joint& j) const {
    const auto it = joints_.find(j.seq());
    return it != joints_.end() && it->second->constraint != nullptr;
}

void PhysicsWorld::release_constraint(JointEntry& j) {
    if (!j.constraint) return;
    world_->removeConstraint(j.constraint.get());
    j.constraint.reset();
}

namespace {

float limit_radians(float degrees, const Joint& j, const char* field) {
    if (std::isfinite(degrees) && degrees >= 0.f && degrees <= 180.f) return degrees * 0.0174532925f;
    const std::string where = j.object().path() + ": Joint." + field;
    log_once("physics:joint:" + where, where + " is outside 0..180 degrees; 0 is used");
    return 0.f;
}

}  // namespace

// Constraints enter the simulation while both bodies are in it and one of
// them is dynamic; they leave when that stops, and are built again from the
// pose of that later moment.
void PhysicsWorld::sync_joints() {
    if (!joints_dirty_) return;
    joints_dirty_ = false;
    const auto entry_of_body = [this](const Rigidbody* rb) -> BodyEntry* {
        if (!rb) return nullptr;
        const auto it = bodies_.find(rb->seq());
        return it != bodies_.end() && it->second->in_world ? it->second.get() : nullptr;
    };
    for (auto& [seq, jp] : joints_) {
        JointEntry& j = *jp;
        const Joint* joint = j.handle.get();
        BodyEntry* a = joint ? entry_of_body(joint->own_body()) : nullptr;
        BodyEntry* b = joint ? entry_of_body(joint->other_body()) : nullptr;
        const bool wanted = a && b && a != b && (a->motion == Motion::dynamic || b->motion == Motion::dynamic);
        if (j.constraint && (!wanted || a != j.a || b != j.b)) release_constraint(j);
        j.a = a;
        j.b = b;
        if (!wanted || j.constraint) continue;
        const Transform& tr = joint->object().transform();
        const Vec3 axis = normalized(tr.transform_direction(joint->axis));
        // Bullet twists about the frame's X axis.
        const btQuaternion turn = length(axis) > 0 ? shortestArcQuat(btVector3(1, 0, 0), to_bt(axis))
                                                   : btQuaternion::getIdentity();
        const btTransform frame(turn, to_bt(tr.transform_point(joint->anchor)));
        const btTransform in_a = a->body->getWorldTransform().inverse() * frame;
        const btTransform in_b = b->body->getWorldTransform().inverse() * frame;
        auto c = std::make_unique<btConeTwistConstraint>(*a->body, *b->body, in_a, in_b);
        const float swing = limit_radians(joint->swing_limit, *joint, "swing_limit");
        c->setLimit(swing, swing, limit_radians(joint->twist_limit, *joint, "twist_limit"));
        world_->addConstraint(c.get(), !joint->enable_collision);
        j.constraint = std::move(c);
    }
}

void PhysicsWorld::detach_from_body(ColliderEntry& e) {
    if (!e.body || e.child_index < 0) return;
    BodyEntry& b = *e.body;
    b.compound->removeChildShape(e.shape.get());
    // A body with one centred collider uses that collider's shape directly, so removing the child
    // from the compound is not enough.
    b.body->setCollisionShape(b.compound.get());  // never keep a shape that is about to go
    std::erase(b.children, &e);
    for (std::size_t i = 0; i < b.children.size(); ++i) b.children[i]->child_index = -1;
    b.compound_dirty = true;
    e.child_index = -1;
}

void PhysicsWorld::add_standalone(ColliderEntry& e) {
    e.object = std::make_unique<btCollisionObject>();
    e.object->setCollisionShape(e.shape.get());
    e.object->setUserPointer(&e.tag);
    e.object->setUserIndex(e.layer);
    e.object->setUserIndex2(kStandaloneObject);
    int flags = btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;
    if (e.trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    e.object->setCollisionFlags(flags);
    // Colliders on a body follow it every step; the others only move when told.
    e.object->forceActivationState(e.body ? DISABLE_DEACTIVATION : ISLAND_SLEEPING);
    if (const Collider* c = e.handle.get()) e.object->setWorldTransform(collider_pose(*c, e.shape_key));
    world_->addCollisionObject(e.object.get(), btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
}

void PhysicsWorld::remove_standalone(ColliderEntry& e) {
    if (!e.object) return;
    if (!e.parked) world_->removeCollisionObject(e.object.get());
    e.object.reset();
}

void PhysicsWorld::forget_pairs(std::uint64_t seq) {
    std::erase_if(pairs_, [seq](const PairState& p) { return p.key.first == seq || p.key.second == seq; });
}

void PhysicsWorld::remove_subtree(SceneObject& obj) {
    for (SceneObject* o : obj.descendants(true, true)) {
        for (const auto& comp : o->components()) {
            if (const auto* c = dynamic_cast<const Collider*>(comp.get())) remove_collider(*c);
            else if (const auto* b = dynamic_cast<const Rigidbody*>(comp.get())) remove_body(*b);
            else if (const auto* j = dynamic_cast<const Joint*>(comp.get())) remove_joint(*j);
        }
    }
}

void PhysicsWorld::destroy_requested(SceneObject& obj) { remove_subtree(obj); }
void PhysicsWorld::object_destroyed(SceneObject& obj) { remove_subtree(obj); }

void PhysicsWorld::scene_loaded(World& w) {
    discover_level_geometry(w);
    sync();
}

// Level geometry without a collider gets one from its primitive.
void PhysicsWorld::discover_level_geometry(World& w) {
    scanned_frame_ = w.clock().frame_count;
    scanned_objects_ = w.object_count();
    for (Primitive* p : component_list<Primitive>(w)) {
        SceneObject& o = p->object();
        if (!p->live() || o.pending_destroy() || o.get<Collider>()) continue;
        if (p->shape == PrimitiveShape::box) o.add_component<BoxCollider>()->size = p->size;
        else o.add_component<MeshCollider>();
    }
}

// ---- Sync ----------------------------------------------------------------------

void PhysicsWorld::sync() {
    if (in_sync_) return;
    in_sync_ = true;
    if (World* w = World::current()) {
        if (w->clock().frame_count != scanned_frame_ || w->object_count() != scanned_objects_)
            discover_level_geometry(*w);
    }
    if (list_version_ != structure_version_) {
        collider_list_.clear();
        for (auto& [seq, e] : colliders_)
            if (!e->parked) collider_list_.push_back(e.get());
        body_list_.clear();
        for (auto& [seq, b] : bodies_)
            if (!b->parked) body_list_.push_back(b.get());
        list_version_ = structure_version_;
    }
    const std::uint64_t revision = scene_revision();
    const bool scene_still = revision == synced_revision_ && structure_version_ == synced_structure_;
    synced_revision_ = revision;
    synced_structure_ = structure_version_;
    if (scene_still) sync_fields();
    else sync_all();
    in_sync_ = false;
}

void PhysicsWorld::sync_all() {
    for (ColliderEntry* e : collider_list_) sync_collider(*e);
    for (BodyEntry* b : body_list_) sync_body(*b, true);
    sync_joints();
    for (ColliderEntry* e : collider_list_)
        if (e->object && e->body) place_standalone(*e);
    watches_.clear();
    for (ColliderEntry* e : collider_list_) {
        const Collider* c = e->handle.get();
        if (!c || !e->built) continue;
        const Primitive* source = mesh_source(*c, e->kind, e->primitive);
        watches_.push_back({c, source, e, e->kind, written_fields(*c, e->kind, source)});
    }
}

// Nothing moved, was reparented, re-layered, came or went since the last
// sync: only the fields games write directly can differ. Those are compared
// in one flat pass, and a collider whose fields did change resyncs in full.
void PhysicsWorld::sync_fields() {
    bool any = false;
    for (FieldWatch& w : watches_) {
        const WrittenFields now = written_fields(*w.collider, w.kind, w.primitive);
        if (same_fields(now, w.fields)) continue;
        sync_collider(*w.entry);  // may refuse a written value and put the old one back
        w.fields = written_fields(*w.collider, w.kind, w.primitive);
        any = true;
    }
    for (BodyEntry* b : body_list_) sync_body(*b, false);
    sync_joints();
    if (!any) return;
    for (ColliderEntry* e : collider_list_)
        if (e->object && e->body) place_standalone(*e);
}

void PhysicsWorld::sync_collider(ColliderEntry& e) {
    Collider* c = e.handle.get();
    if (!c) return;
    refuse_negative_sizes(*c, e.kind, e.built ? &e.shape_key : nullptr);
    const SceneObject& o = c->object();
    const std::uint64_t sig = chain_signature(o);
    bool moved = sig != e.chain_sig;
    BodyEntry* body = e.body;
    if (moved || e.resolved_version != structure_version_ || !e.built) {
        const Rigidbody* rb = c->attached_body();
        const auto it = rb ? bodies_.find(rb->seq()) : bodies_.end();
        body = it != bodies_.end() ? it->second.get() : nullptr;
        e.resolved_version = structure_version_;
    }
    ShapeKey key = e.shape_key;
    const bool shape_changed =
        shape_key_changed(*c, e.kind, body != nullptr, moved || !e.built, e.primitive, key) || !e.built;
    const bool trigger = c->is_trigger;
    const int layer = o.layer();
    if (shape_changed || body != e.body || trigger != e.trigger) {
        detach_from_body(e);
        remove_standalone(e);
        e.shape_key = key;
        e.body = body;
        e.trigger = trigger;
        e.layer = layer;
        if (shape_changed) build_shape(e, *c);
        if (body && !trigger) body->compound_dirty = true;
        else add_standalone(e);
        moved = true;
        forget_pairs(e.seq);
    }
    if (layer != e.layer) {
        e.layer = layer;
        if (e.object) e.object->setUserIndex(layer);
        if (e.body && e.child_index >= 0) note_child_layers(*e.body);
    }
    e.chain_sig = sig;
    if (!moved) return;
    if (e.object && !e.body) {
        e.object->setWorldTransform(collider_pose(*c, e.shape_key));
        world_->updateSingleAabb(e.object.get());
    } else if (e.body && e.child_index >= 0 && !e.body->compound_dirty) {
        if (const Rigidbody* rb = e.body->handle.get()) {
            const Transform& bt = rb->object().transform();
            const btTransform local = to_bt(bt.position(), bt.rotation()).inverse() * collider_pose(*c, e.shape_key);
            if (!nearly_same(local, e.local_to_body)) {
                e.local_to_body = local;
                if (e.body->direct) e.body->compound_dirty = true;
                else e.body->compound->updateChildTransform(e.child_index, local);
                if (e.body->in_world) world_->updateSingleAabb(e.body->body.get());
            }
        }
    }
}

void PhysicsWorld::place_standalone(ColliderEntry& e) {
    const Collider* c = e.handle.get();
    if (!c) return;
    e.object->setWorldTransform(collider_pose(*c, e.shape_key));
    world_->updateSingleAabb(e.object.get());
}

void PhysicsWorld::rebuild_compound(BodyEntry& b) {
    const Rigidbody* rb = b.handle.get();
    if (!rb) return;
    if (b.in_world) world_->removeRigidBody(b.body.get());
    b.in_world = false;
    // The compound is refilled, not replaced: nothing is allocated when a
    // pooled body comes back.
    btCompoundShape* compound = b.compound.get();
    while (compound->getNumChildShapes() > 0) compound->removeChildShapeByIndex(compound->getNumChildShapes() - 1);
    compound->recalculateLocalAabb();
    b.children.clear();
    const Transform& bt = rb->object().transform();
    const btTransform inv = to_bt(bt.position(), bt.rotation()).inverse();
    for (auto& [seq, e] : colliders_) {
        if (e->body != &b || e->trigger || !e->shape || e->parked) continue;
        const Collider* c = e->handle.get();
        if (!c) continue;
        e->local_to_body = inv * collider_pose(*c, e->shape_key);
        e->child_index = static_cast<int>(b.children.size());
        compound->addChildShape(e->local_to_body, e->shape.get());
        b.children.push_back(e.get());
    }
    // A lone centred collider is the body's shape itself: Bullet only sweeps
    // convex shapes for CCD, and a compound is not one.
    b.direct = b.children.size() == 1 && nearly_same(b.children[0]->local_to_body, btTransform::getIdentity());
    b.body->setCollisionShape(b.direct ? b.children[0]->shape.get() : compound);
    note_child_layers(b);
    b.compound_dirty = false;
    b.mass = -1;  // inertia depends on the shape
}

// The layers of the body's solid colliders, for queries to skip the body
// whole when their mask has none of them.
void PhysicsWorld::note_child_layers(BodyEntry& b) {
    std::uint32_t layers = 0;
    for (const ColliderEntry* e : b.children) layers |= LayerMask::of(e->layer).bits;
    b.body->setUserIndex3(static_cast<int>(layers));
}

void PhysicsWorld::sync_body(BodyEntry& b, bool check_pose) {
    Rigidbody* rb = b.handle.get();
    if (!rb || b.parked) return;
    if (b.compound_dirty) rebuild_compound(b);
    btRigidBody& body = *b.body;
    const Motion motion = rb->is_kinematic ? Motion::kinematic : Motion::dynamic;
    const int layer = rb->object().layer();
    // A NaN mass compares unequal to itself; it must not rebuild the body every sync.
    const bool same_mass = rb->mass == b.mass || (std::isnan(rb->mass) && std::isnan(b.mass));
    const bool params_changed = motion != b.motion || !same_mass || rb->use_gravity != b.gravity ||
                                rb->freeze_rotation != b.frozen || rb->drag != b.drag ||
                                rb->angular_drag != b.angular_drag || rb->continuous != b.ccd || layer != b.layer;
    if (params_changed || !b.in_world) {
        if (b.in_world) world_->removeRigidBody(&body);
        joints_dirty_ = true;
        b.motion = motion;
        b.mass = rb->mass;
        b.gravity = rb->use_gravity;
        b.frozen = rb->freeze_rotation;
        b.drag = rb->drag;
        b.angular_drag = rb->angular_drag;
        b.ccd = rb->continuous;
        b.layer = layer;
        const float mass = motion == Motion::dynamic ? body_mass(*rb) : 0.f;
        btVector3 inertia(0, 0, 0);
        if (mass > 0) {
            if (!b.children.empty()) body.getCollisionShape()->calculateLocalInertia(mass, inertia);
            else inertia = btVector3(1, 1, 1) * (0.4f * mass);
        }
        body.setMassProps(mass, inertia);
        int flags = body.getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT;
        if (motion == Motion::kinematic) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
        body.setCollisionFlags(flags);
        body.setDamping(rb->drag, rb->angular_drag);
        body.setAngularFactor(rb->freeze_rotation ? 0.f : 1.f);
        int bflags = body.getFlags() & ~BT_DISABLE_WORLD_GRAVITY;
        if (!rb->use_gravity) bflags |= BT_DISABLE_WORLD_GRAVITY;
        body.setFlags(bflags);
        if (rb->continuous && !b.children.empty()) {
            btVector3 centre;
            btScalar radius = 0;
            body.getCollisionShape()->getBoundingSphere(centre, radius);
            body.setCcdMotionThreshold(radius * 0.5f);
            body.setCcdSweptSphereRadius(radius * 0.5f);
        } else {
            body.setCcdMotionThreshold(0);
        }
        body.setUserIndex(layer);
        world_->addRigidBody(&body, btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
        body.setGravity(rb->use_gravity ? to_bt(gravity_) : btVector3(0, 0, 0));
        body.updateInertiaTensor();
        b.in_world = true;
    }
    if (!check_pose) return;
    const Transform& tr = rb->object().transform();
    const std::uint64_t sig = chain_signature(rb->object());
    if (sig != b.chain_sig) {
        const btTransform t = to_bt(tr.position(), tr.rotation());
        body.setWorldTransform(t);
        // A kinematic move keeps the old interpolation pose: Bullet derives the
        // pushing velocity from it. The first placement is no move.
        if (motion != Motion::kinematic || !b.placed) body.setInterpolationWorldTransform(t);
        b.placed = true;
        world_->updateSingleAabb(&body);
        b.chain_sig = sig;
    }
}

// ---- Stepping ------------------------------------------------------------------

void PhysicsWorld::apply_pending(BodyEntry& b, float step) {
    Rigidbody* rb = b.handle.get();
    if (!rb || b.parked) return;
    const Rigidbody::Pending p = rb->pending_;
    rb->pending_ = {};
    rb->velocity_written_ = false;
    if (b.motion != Motion::dynamic) return;
    btRigidBody& body = *b.body;
    const float inv_mass = 1.f / body_mass(*rb);
    const Vec3 v = rb->velocity_ + p.impulse * inv_mass + p.velocity_change + (p.force * inv_mass + p.acceleration) * step;
    body.setLinearVelocity(to_bt(v));
    if (rb->freeze_rotation) {
        body.setAngularVelocity(btVector3(0, 0, 0));
    } else {
        body.updateInertiaTensor();
        const btVector3 w = to_bt_axial(rb->angular_velocity_) +
                            body.getInvInertiaTensorWorld() * to_bt_axial(p.angular_impulse + p.torque * step) +
                            to_bt_axial(p.angular_velocity_change + p.angular_acceleration * step);
        body.setAngularVelocity(w);
    }
    body.clearForces();
    body.setGravity(rb->use_gravity ? to_bt(gravity_) : btVector3(0, 0, 0));
}

void PhysicsWorld::write_back(BodyEntry& b) {
    Rigidbody* rb = b.handle.get();
    if (!rb || b.parked) return;
    btRigidBody& body = *b.body;
    if (b.motion == Motion::dynamic) {
        btVector3 w = body.getAngularVelocity();
        const float max_w = std::max(0.f, rb->max_angular_velocity);
        if (w.length() > max_w) {
            w = w.length() > 0 ? w * (max_w / w.length()) : w;
            body.setAngularVelocity(w);
        }
        const btTransform& t = body.getWorldTransform();
        Transform& tr = rb->object().transform();
        tr.set_position(from_bt(t.getOrigin()));
        tr.set_rotation(from_bt(t.getRotation()));
        b.chain_sig = chain_signature(rb->object());
    }
    rb->velocity_ = from_bt(body.getLinearVelocity());
    rb->angular_velocity_ = from_bt_axial(body.getAngularVelocity());
}

void PhysicsWorld::physics_step(World& w) {
    if (w.clock().time_scale <= 0) return;
    const float step = static_cast<float>(w.clock().dt);
    if (!(step > 0)) return;
    discover_level_geometry(w);
    sync();
    for (BodyEntry* b : body_list_) apply_pending(*b, step);
    world_->stepSimulation(step, 0, step);
    for (BodyEntry* b : body_list_) write_back(*b);
    report_pairs();
}

}  // namespace mf
