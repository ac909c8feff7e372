// Ray, shape and overlap queries. Every query syncs the scene first.
#include <algorithm>
#include <cmath>

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include "engine/core/object.hpp"
#include "engine/physics/bullet_convert.hpp"
#include "engine/physics/physics_entries.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/physics/rigidbody.hpp"
#include "engine/physics/shapes.hpp"

namespace mf {

namespace {

// Bounds the cast length, so an infinite max_distance still gives Bullet a finite end point and a
// usable fraction.
constexpr float kMaxQueryDistance = 1e5f;

ObjectTag* tag_of(const btCollisionObject* o) { return o ? static_cast<ObjectTag*>(o->getUserPointer()) : nullptr; }

// Where a collider's shape sits in the world (Bullet coordinates).
btTransform shape_transform(const ColliderEntry& e) {
    // A standalone collider has its own Bullet object. A solid one on a body has none, so its pose
    // is the body's transform times its offset within the body.
    if (e.object) return e.object->getWorldTransform();
    if (e.body) return e.body->body->getWorldTransform() * e.local_to_body;
    return btTransform::getIdentity();
}

// `p` is in the shape's own space, in Bullet coordinates. The small eps makes a point on the
// surface count as inside, so a ray starting exactly on a box's face skips that box.
bool point_in_shape(const btCollisionShape& shape, const btVector3& p, const ColliderEntry& e) {
    constexpr float eps = 1e-5f;
    switch (shape.getShapeType()) {
    case BOX_SHAPE_PROXYTYPE: {
        const btVector3 h = static_cast<const btBoxShape&>(shape).getHalfExtentsWithMargin();
        return std::abs(p.x()) <= h.x() + eps && std::abs(p.y()) <= h.y() + eps && std::abs(p.z()) <= h.z() + eps;
    }
    case SPHERE_SHAPE_PROXYTYPE: return p.length() <= static_cast<const btSphereShape&>(shape).getRadius() + eps;
    case CAPSULE_SHAPE_PROXYTYPE: {
        const auto& cap = static_cast<const btCapsuleShape&>(shape);
        const float half = cap.getHalfHeight();
        // The nearest point on the capsule's inner segment. With half 1 and radius 0.5, p = (0,
        // 1.4, 0) clamps to y = 1 and lies 0.4 away, inside; y = 1.6 is 0.6 away, outside.
        const btVector3 axis(0, std::clamp(p.y(), -half, half), 0);
        return (p - axis).length() <= cap.getRadius() + eps;
    }
    default: break;
    }
    // Meshes: inside when behind every face (exact for the convex level pieces;
    // a concave mesh's back faces are never hit anyway).
    const Vec3 q = from_bt(p);
    // Planes are kept in our coordinates, hence the conversion of p. For a face at x = 2 with
    // normal (1, 0, 0) and w = 2, a point at x = 3 gives 1, in front of the face and so outside.
    for (const Vec4& pl : e.planes)
        if (dot(q, Vec3(pl)) - pl.w > eps) return false;
    // Without planes the loop rejects nothing, so an empty list has to answer false here.
    return !e.planes.empty();
}

}  // namespace

// The per-collider filter behind every query; the collectors' needsCollision is only a coarser
// test before it.
bool PhysicsWorld::passes(const ColliderEntry& e, const QueryFilter& f) const {
    if (!f.mask.contains(e.layer)) return false;
    if (f.triggers == TriggerMode::exclude && e.trigger) return false;
    // Colliders without a body are not affected by ignore_body.
    if (f.ignore_body && e.body && e.body->handle.get() == f.ignore_body) return false;
    // An entry can outlive its collider; an empty handle must not become a hit.
    return e.handle.get() != nullptr;
}

bool PhysicsWorld::contains(const ColliderEntry& e, Vec3 p) const {
    if (!e.shape) return false;
    // Brings the world point into the shape's space, where point_in_shape expects it.
    const btVector3 local = shape_transform(e).invXform(to_bt(p));
    return point_in_shape(*e.shape, local, e);
}

void PhysicsWorld::fill_hit(RaycastHit& hit, const ColliderEntry& e, Vec3 point, Vec3 normal, float distance) const {
    const Collider* c = e.handle.get();
    hit.collider = e.handle;
    hit.object = c ? c->object().handle() : Handle<SceneObject>{};
    hit.body = e.body ? e.body->handle : Handle<Rigidbody>{};
    hit.point = point;
    hit.normal = normalized(normal);
    hit.distance = distance;
}

namespace {

struct RayHitCandidate {
    ColliderEntry* entry;
    float fraction;
    btVector3 normal;
};

// Standalone colliders on a layer or of a kind the query skips are dropped
// before Bullet tests their shape; everything else goes through `accept`.
// A closest-hit query keeps only its best candidate (no allocation per ray).
template <class Accept>
struct RayCollector final : btCollisionWorld::RayResultCallback {
    const PhysicsWorld& pw;
    Accept accept;
    bool all;
    LayerMask mask;
    bool skip_triggers;
    std::vector<RayHitCandidate> hits;  // every accepted hit, when `all`
    RayHitCandidate best{nullptr, 0.f, btVector3(0, 0, 0)};

    RayCollector(const PhysicsWorld& w, Accept a, bool every, LayerMask m, TriggerMode triggers)
        : pw(w), accept(std::move(a)), all(every), mask(m), skip_triggers(triggers == TriggerMode::exclude) {
        // Rays pass through mesh triangles from behind, matching the back-face test that
        // SweepCollector makes itself.
        m_flags = btTriangleRaycastCallback::kF_FilterBackfaces;
    }
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        switch (o->getUserIndex2()) {
        case kStandaloneObject:
            return mask.contains(o->getUserIndex()) &&
                   !(skip_triggers && (o->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE));
        // Passes when any of the body's solid layers is wanted. A body with layers 2 and 5 carries
        // bits 4 + 32 = 36, so a mask for layer 5 lets it through, and `accept` then drops the
        // child on layer 2.
        case kBodyObject: return (mask.bits & static_cast<std::uint32_t>(o->getUserIndex3())) != 0;
        // An object without one of the two marks is not ours to report.
        default: return false;
        }
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normal_in_world) override {
        // For a compound Bullet puts the child's index in m_triangleIndex; -1 stands for no index.
        // collider_at turns object and index into our entry.
        const int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        ColliderEntry* e = pw.collider_at(r.m_collisionObject, child);
        // Returning the current fraction leaves the ray at its length, so a refused collider does
        // not hide what lies behind it.
        if (!e || !accept(*e)) return m_closestHitFraction;
        const btVector3 n =
            normal_in_world ? r.m_hitNormalLocal : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        if (all) {
            hits.push_back({e, r.m_hitFraction, n});
            // The ray is not shortened here either, so farther colliders are still tested.
            return m_closestHitFraction;
        }
        if (!best.entry || r.m_hitFraction < best.fraction) best = {e, r.m_hitFraction, n};
        m_closestHitFraction = r.m_hitFraction;
        m_collisionObject = r.m_collisionObject;
        // Shortens the ray to this hit, letting Bullet skip anything farther away.
        return r.m_hitFraction;
    }
};

// The filters are template parameters, not std::function: a capturing
// lambda in a std::function would take the heap on every query.
template <class Accept>
struct SweepCollector final : btCollisionWorld::ConvexResultCallback {
    const PhysicsWorld& pw;
    Accept accept;
    // Sweep direction in Bullet coordinates. A mesh face whose outward normal does not oppose it
    // is being left rather than entered, and is ignored.
    btVector3 dir;
    ColliderEntry* best = nullptr;
    btVector3 point, normal;

    SweepCollector(const PhysicsWorld& w, Accept a, btVector3 d)
        : pw(w), accept(std::move(a)), dir(d) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        // No layer test at this stage; `accept` applies the whole filter once a hit is known.
        return tag_of(static_cast<const btCollisionObject*>(proxy->m_clientObject)) != nullptr;
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normal_in_world) override {
        const int index = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        ColliderEntry* e = pw.collider_at(r.m_hitCollisionObject, index);
        if (!e || !accept(*e)) return m_closestHitFraction;
        // Mesh back faces are not hit.
        if (e->mesh && index >= 0 && static_cast<std::size_t>(index) < e->face_normals.size() &&
            dot(e->face_normals[static_cast<std::size_t>(index)], from_bt(dir)) >= 0.f)
            return m_closestHitFraction;
        // Only a strictly nearer hit replaces the best one, so the first of two equal hits stays.
        if (r.m_hitFraction >= m_closestHitFraction) return m_closestHitFraction;
        m_closestHitFraction = r.m_hitFraction;
        best = e;
        // Used as a world-space point despite its name: convex_cast hands it to fill_hit without a
        // transform.
        point = r.m_hitPointLocal;
        normal = normal_in_world ? r.m_hitNormalLocal
                                 : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        return r.m_hitFraction;
    }
};

template <class Accept>
struct OverlapCollector final : btCollisionWorld::ContactResultCallback {
    const PhysicsWorld& pw;
    const btCollisionObject* probe;
    Accept accept;
    std::vector<ColliderEntry*>& found;
    bool stop_at_first;

    OverlapCollector(const PhysicsWorld& w, const btCollisionObject* p, Accept a, bool first,
                     std::vector<ColliderEntry*>& out)
        : pw(w), probe(p), accept(std::move(a)), found(out), stop_at_first(first) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        // Once something is found, a yes-or-no query skips the remaining objects.
        if (stop_at_first && !found.empty()) return false;
        return tag_of(static_cast<const btCollisionObject*>(proxy->m_clientObject)) != nullptr;
    }
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int i0,
                             const btCollisionObjectWrapper* w1, int, int i1) override {
        // Bullet also reports pairs with a gap between them; a positive distance is no overlap.
        if (cp.getDistance() > 0.f) return 0;
        // Bullet may pass the probe on either side, so the other wrapper and its index are picked
        // by comparing objects.
        const bool first_is_probe = w0->getCollisionObject() == probe;
        const btCollisionObjectWrapper* other = first_is_probe ? w1 : w0;
        const int index = first_is_probe ? i1 : i0;
        // Within a compound the wrapper holds the child shape, whose user pointer names the
        // collider directly; the index lookup serves shapes without one.
        auto* e = static_cast<ColliderEntry*>(other->getCollisionShape()->getUserPointer());
        if (!e) e = pw.collider_at(other->getCollisionObject(), index);
        // One collider can yield several contact points, so it is added only if not already
        // present.
        if (e && accept(*e) && std::find(found.begin(), found.end(), e) == found.end()) found.push_back(e);
        return 0;
    }
};

}  // namespace

bool PhysicsWorld::ray_cast(Vec3 origin, Vec3 dir, float max_distance, RaycastHit& hit, const QueryFilter& f) {
    hit = {};
    const Vec3 d = normalized(dir);
    // Written as !(x > 0) so that NaN is refused along with zero and negative distances.
    if (d == Vec3(0.f) || !(max_distance > 0.f)) return false;
    sync();
    const float len = std::min(max_distance, kMaxQueryDistance);
    // Colliders that contain the origin are left out, so a ray cast from inside a shape reports
    // what lies beyond it.
    RayCollector cb(*this, [&](const ColliderEntry& e) { return passes(e, f) && !contains(e, origin); }, false, f.mask,
                    f.triggers);
    const btVector3 from = to_bt(origin), to = to_bt(origin + d * len);
    world_->rayTest(from, to, cb);
    if (!cb.best.entry) return false;
    // The fraction counts along the clamped length: 0.25 of a 50 unit ray is 12.5 units.
    const float dist = cb.best.fraction * len;
    fill_hit(hit, *cb.best.entry, origin + d * dist, from_bt(cb.best.normal), dist);
    return true;
}

std::vector<RaycastHit> PhysicsWorld::ray_cast_all(Vec3 origin, Vec3 dir, float max_distance, const QueryFilter& f) {
    std::vector<RaycastHit> out;
    const Vec3 d = normalized(dir);
    if (d == Vec3(0.f) || !(max_distance > 0.f)) return out;
    sync();
    const float len = std::min(max_distance, kMaxQueryDistance);
    RayCollector cb(*this, [&](const ColliderEntry& e) { return passes(e, f) && !contains(e, origin); }, true, f.mask,
                    f.triggers);
    world_->rayTest(to_bt(origin), to_bt(origin + d * len), cb);
    // One hit per collider (its nearest), nearest first; ties in creation order.
    std::stable_sort(cb.hits.begin(), cb.hits.end(), [](const auto& a, const auto& b) {
        return a.fraction != b.fraction ? a.fraction < b.fraction : a.entry->seq < b.entry->seq;
    });
    std::vector<const ColliderEntry*> seen;
    // The hits are sorted, so the first one met for a collider is its nearest and later ones are
    // dropped.
    for (const RayHitCandidate& h : cb.hits) {
        if (std::find(seen.begin(), seen.end(), h.entry) != seen.end()) continue;
        seen.push_back(h.entry);
        RaycastHit hit;
        const float dist = h.fraction * len;
        fill_hit(hit, *h.entry, origin + d * dist, from_bt(h.normal), dist);
        out.push_back(hit);
    }
    return out;
}

bool PhysicsWorld::segment_cast(Vec3 a, Vec3 b, RaycastHit& hit, const QueryFilter& f) {
    // The direction needs no scaling because ray_cast normalizes it. When a and b coincide the
    // distance is 0 and the result is no hit.
    return ray_cast(a, b - a, distance(a, b), hit, f);
}

// Shared by the sphere and capsule casts. start_a and start_b are the cap centres at the start; a
// sphere passes its centre twice.
bool PhysicsWorld::convex_cast(const btConvexShape& shape, const btTransform& from, Vec3 dir, float max_distance,
                               RaycastHit& hit, const QueryFilter& f, Vec3 start_a, Vec3 start_b) {
    hit = {};
    const Vec3 d = normalized(dir);
    if (d == Vec3(0.f) || !(max_distance > 0.f)) return false;
    sync();
    const float len = std::min(max_distance, kMaxQueryDistance);
    // Copying `from` keeps its rotation, so the shape slides along d without turning.
    btTransform to = from;
    to.setOrigin(from.getOrigin() + to_bt(d * len));
    const Vec3 mid = (start_a + start_b) * 0.5f;
    SweepCollector cb(
        *this,
        [&](const ColliderEntry& e) {
            // The starting overlap is judged at three points only: both cap centres and the
            // middle. A collider touched just by the shape's rim at the start can still be hit.
            return passes(e, f) && !contains(e, start_a) && !contains(e, start_b) && !contains(e, mid);
        },
        to_bt(d));
    world_->convexSweepTest(&shape, from, to, cb);
    if (!cb.best) return false;
    const float dist = cb.m_closestHitFraction * len;
    fill_hit(hit, *cb.best, from_bt(cb.point), from_bt(cb.normal), dist);
    return true;
}

bool PhysicsWorld::sphere_cast(Vec3 origin, float radius, Vec3 dir, float max_distance, RaycastHit& hit,
                               const QueryFilter& f) {
    // The floor on the radius keeps a zero or negative one from making a degenerate shape.
    const btSphereShape sphere(std::max(radius, 1e-4f));
    btTransform from = btTransform::getIdentity();
    from.setOrigin(to_bt(origin));
    return convex_cast(sphere, from, dir, max_distance, hit, f, origin, origin);
}

namespace {

// A Y-axis capsule placed between two cap centres.
btTransform capsule_frame(Vec3 p1, Vec3 p2) {
    const Vec3 axis = p2 - p1;
    // Centres that nearly coincide give no direction to rotate toward, so the capsule stays
    // upright.
    const Quat rot = length(axis) > 1e-6f ? quat_from_to({0.f, 1.f, 0.f}, axis) : quat_identity();
    // Bullet centres its capsule on the origin, hence the midpoint.
    return to_bt((p1 + p2) * 0.5f, rot);
}

}  // namespace

bool PhysicsWorld::capsule_cast(Vec3 p1, Vec3 p2, float radius, Vec3 dir, float max_distance, RaycastHit& hit,
                                const QueryFilter& f) {
    // Bullet's height is the distance between the cap centres, without the caps: centres at y = 1
    // and y = 3 with radius 0.5 give height 2 and a total length of 3.
    const btCapsuleShape capsule(std::max(radius, 1e-4f), distance(p1, p2));
    return convex_cast(capsule, capsule_frame(p1, p2), dir, max_distance, hit, f, p1, p2);
}

namespace {

template <class Accept>
void overlap(const PhysicsWorld& pw, btCollisionWorld& world, const btCollisionShape& shape, const btTransform& at,
             Accept accept, bool first, std::vector<ColliderEntry*>& found) {
    // The probe lives on the stack and is not added to the world; it serves only this one contact
    // test.
    btCollisionObject probe;
    probe.setCollisionShape(const_cast<btCollisionShape*>(&shape));
    probe.setWorldTransform(at);
    // Must come before the test: the collector reads `found` to decide whether to stop early, and
    // a leftover entry would end the search at once.
    found.clear();
    OverlapCollector<Accept> cb(pw, &probe, std::move(accept), first, found);
    world.contactTest(&probe, cb);
}

}  // namespace

bool PhysicsWorld::overlap_capsule_any(Vec3 p1, Vec3 p2, float radius, const QueryFilter& f) {
    sync();
    const btCapsuleShape capsule(std::max(radius, 1e-4f), distance(p1, p2));
    // `true` stops at the first accepted collider. The shared scratch list keeps its capacity
    // between calls, and only whether it is empty matters here.
    overlap(*this, *world_, capsule, capsule_frame(p1, p2), [&](const ColliderEntry& e) { return passes(e, f); }, true,
            overlap_scratch_);
    return !overlap_scratch_.empty();
}

std::vector<Collider*> PhysicsWorld::overlap_sphere(Vec3 centre, float radius, const QueryFilter& f) {
    std::vector<Collider*> out;
    overlap_sphere(centre, radius, out, f);
    return out;
}

std::size_t PhysicsWorld::overlap_sphere(Vec3 centre, float radius, std::vector<Collider*>& out,
                                         const QueryFilter& f) {
    // Earlier contents are dropped, so `out` is empty when nothing overlaps. Passing the same
    // vector again reuses its memory.
    out.clear();
    sync();
    const btSphereShape sphere(std::max(radius, 1e-4f));
    btTransform at = btTransform::getIdentity();
    at.setOrigin(to_bt(centre));
    overlap(*this, *world_, sphere, at, [&](const ColliderEntry& e) { return passes(e, f); }, false,
            overlap_scratch_);
    // Puts the result in sequence order, independent of the order in which Bullet visits objects.
    std::sort(overlap_scratch_.begin(), overlap_scratch_.end(),
              [](const ColliderEntry* a, const ColliderEntry* b) { return a->seq < b->seq; });
    for (ColliderEntry* e : overlap_scratch_)
        if (Collider* c = e->handle.get()) out.push_back(c);
    return out.size();
}

}  // namespace mf
