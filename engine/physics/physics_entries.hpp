#pragma once
// PhysicsWorld's bookkeeping per collider and per body (internal to engine/physics).
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include <btBulletDynamicsCommon.h>

#include "engine/core/handle.hpp"
#include "engine/geometry/primitive.hpp"
#include "engine/physics/collision.hpp"

namespace mf {

class Collider;
class Joint;
class Rigidbody;
class PhysicsWorld;
struct BodyEntry;
struct ColliderEntry;

// Which of ours a Bullet object is, in its second user index, so a query's
// filter decides without following the tag: a standalone collider carries
// its layer in the first user index (and triggers have no contact
// response); a body carries the layers of its solid colliders as bits in
// the third.
enum : int { kStandaloneObject = 1, kBodyObject = 2 };

// What a Bullet collision object stands for (its user pointer).
struct ObjectTag {
    PhysicsWorld* world = nullptr;
    ColliderEntry* collider = nullptr;  // a standalone collider (static, or a trigger)
    BodyEntry* body = nullptr;          // a body's compound of solid colliders
};

enum class ShapeKind { box, sphere, capsule, mesh };

// Everything the built Bullet shape depends on; a change rebuilds it.
struct ShapeKey {
    ShapeKind kind = ShapeKind::box;
    Vec3 center{0.f}, dims{0.f}, scale{1.f};
    std::uint32_t mesh_revision = 0;
    bool convex = false;
    bool operator==(const ShapeKey&) const = default;
};

enum class Motion { fixed, kinematic, dynamic };

// The fields sync reads for every collider before every query come first,
// so an unchanged collider costs as few cache lines as possible.
struct ColliderEntry {
    Handle<Collider> handle;
    std::uint64_t chain_sig = 0;
    std::uint64_t resolved_version = 0;
    BodyEntry* body = nullptr;
    ShapeKey shape_key;
    Handle<Primitive> primitive;  // the mesh's source, once found
    ShapeKind kind = ShapeKind::box;
    int layer = 0;
    bool trigger = false;
    bool built = false;
    int child_index = -1;  // in the body's compound
    bool parked = false;   // switched off: out of the Bullet world, kept for its return
    // Standalone: static colliders and triggers have their own object.
    std::unique_ptr<btCollisionObject> object;
    std::uint64_t seq = 0;
    std::uint64_t key = 0;  // packed handle id: pair tables use it
    std::unique_ptr<btCollisionShape> shape;
    std::unique_ptr<btTriangleMesh> mesh;
    std::vector<Vec3> face_normals;  // outward, ours; for mesh back faces in sweeps
    std::vector<Vec4> planes;        // mesh faces (outward normal, offset) for inside tests
    ObjectTag tag;
    btTransform local_to_body = btTransform::getIdentity();
};

struct BodyEntry {
    Handle<Rigidbody> handle;
    std::uint64_t seq = 0;
    std::unique_ptr<btCompoundShape> compound;
    std::unique_ptr<btRigidBody> body;
    ObjectTag tag;
    std::vector<ColliderEntry*> children;  // compound order
    bool compound_dirty = true;
    bool direct = false;  // the body's shape is its one child's shape
    bool in_world = false;
    bool parked = false;  // switched off: out of the Bullet world, kept for its return
    bool placed = false;
    std::uint64_t chain_sig = 0;
    Motion motion = Motion::dynamic;
    float mass = 0, max_angular = 0, drag = -1, angular_drag = -1;
    bool gravity = true, frozen = false, ccd = false;
    int layer = 0;
};

// The fields a game writes directly, exactly as written (before the shape
// bounds them), so a quiet-scene sync compares them bit for bit.
struct WrittenFields {
    Vec3 center{0.f}, dims{0.f};
    std::uint32_t mesh_revision = 0;
    bool trigger = false;
};

// A collider's directly written shape fields as the last full sync saw them.
// The pointers are taken from live handles at that sync and only read while
// the scene revision still matches it: tearing down an object, or any
// component going or coming, bumps the revision first.
struct FieldWatch {
    const Collider* collider = nullptr;
    const Primitive* primitive = nullptr;  // the mesh's source, if any
    ColliderEntry* entry = nullptr;
    ShapeKind kind = ShapeKind::box;
    WrittenFields fields;
};

// Two colliders' sequence numbers, the smaller first.
using PairKey = std::pair<std::uint64_t, std::uint64_t>;

// A pair touching after a step; its contacts (normal toward the first
// collider) are a run of that step's contact list.
struct PairState {
    PairKey key;
    bool trigger = false;
    std::uint32_t first = 0, count = 0;
};

enum class PairStage { enter, stay, exit };

// A trigger or collision to report; the contacts stay in the step's lists
// until every event of the step is delivered.
struct PairEvent {
    PairStage stage = PairStage::enter;
    bool trigger = false;
    Handle<Collider> a, b;
    Handle<Rigidbody> body_a, body_b;
    const ContactPoint* contacts = nullptr;  // normals toward a
    std::size_t contact_count = 0;
};

// One contact point as collected, before the step's points are grouped by pair.
struct PairContact {
    PairKey key;
    std::uint32_t order = 0;  // Bullet's order, kept within a pair
    bool trigger = false;
    ContactPoint contact;
};

// A joint and, while both bodies are simulated and one is dynamic, its constraint.
struct JointEntry {
    Handle<Joint> handle;
    std::unique_ptr<btTypedConstraint> constraint;
    BodyEntry* a = nullptr;  // the joint's own body
    BodyEntry* b = nullptr;  // the body it is held to
};

}  // namespace mf
