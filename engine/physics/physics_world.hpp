#pragma once
// PhysicsWorld: the Bullet world behind our bodies, colliders and queries.
// Runs one fixed step per physics_step call (single-threaded, deterministic),
// then reports triggers and collisions. Queries sync moved transforms first,
// so anything created or moved this frame is visible at once.
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "engine/core/subsystem.hpp"
#include "engine/math/math.hpp"
#include "engine/physics/collision.hpp"
#include "engine/physics/physics_types.hpp"

class btDefaultCollisionConfiguration;
class btCollisionDispatcher;
struct btDbvtBroadphase;
class btSequentialImpulseConstraintSolver;
class btDiscreteDynamicsWorld;
class btCollisionObject;
struct btOverlapFilterCallback;
class btTransform;
class btConvexShape;

namespace mf {

class Collider;
class Joint;
class Rigidbody;
struct ColliderEntry;
struct BodyEntry;
struct JointEntry;
struct PairState;
struct PairContact;
struct PairEvent;
struct FieldWatch;

class PhysicsWorld : public Subsystem {
public:
    PhysicsWorld();
    ~PhysicsWorld() override;
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    // ---- Subsystem hooks ----
    void physics_step(World& w) override;
    void destroy_requested(SceneObject& obj) override;
    void object_destroyed(SceneObject& obj) override;
    void scene_loaded(World& w) override;

    // ---- Settings ----
    Vec3 gravity() const { return gravity_; }
    void set_gravity(Vec3 g);
    // Layer pairs that neither touch nor trigger (queries still see both).
    void set_layer_pair_ignored(int a, int b, bool ignored);
    bool layer_pair_ignored(int a, int b) const;
    // A collider pair that neither touches nor triggers; kept until reversed,
    // across deactivation of either side. Queries still see both.
    void set_pair_ignored(const Collider& a, const Collider& b, bool ignored);
    bool pair_ignored(const Collider& a, const Collider& b) const;

    // ---- Queries ----
    // Directions need not be normalised; a zero direction hits nothing. A miss
    // clears `hit`. Casts skip colliders that contain their start point, and
    // every collider of the filter's `ignore_body`.
    bool ray_cast(Vec3 origin, Vec3 dir, float max_distance, RaycastHit& hit, const QueryFilter& filter = {});
    // Every hit, nearest first.
    std::vector<RaycastHit> ray_cast_all(Vec3 origin, Vec3 dir, float max_distance, const QueryFilter& filter = {});
    bool sphere_cast(Vec3 origin, float radius, Vec3 dir, float max_distance, RaycastHit& hit,
                     const QueryFilter& filter = {});
    // The capsule between the cap centres p1 and p2.
    bool capsule_cast(Vec3 p1, Vec3 p2, float radius, Vec3 dir, float max_distance, RaycastHit& hit,
                      const QueryFilter& filter = {});
    bool overlap_capsule_any(Vec3 p1, Vec3 p2, float radius, const QueryFilter& filter = {});
    // Colliders touching the sphere, in creation order (valid until the scene changes).
    std::vector<Collider*> overlap_sphere(Vec3 centre, float radius, const QueryFilter& filter = {});
    // The same into a caller's buffer (cleared first, its capacity kept): a
    // blast each frame allocates nothing once the buffer has grown. Returns the count.
    std::size_t overlap_sphere(Vec3 centre, float radius, std::vector<Collider*>& out,
                               const QueryFilter& filter = {});
    // A ray from a to b; true and the first hit when something is in between.
    bool segment_cast(Vec3 a, Vec3 b, RaycastHit& hit, const QueryFilter& filter = {});

    // Brings Bullet in line with the scene (new colliders, moved transforms).
    void sync();

    // For benchmarks and tools: the Bullet world itself. Each collision object
    // carries its layer in its user index.
    btDiscreteDynamicsWorld& bullet_world() { return *world_; }

    // ---- Registration (colliders and bodies call these) ----
    // A switched-off collider or body keeps its entry and Bullet objects out of
    // the world (parked), so switching it on again builds nothing; removal
    // (the component going with its object) drops them.
    void add_collider(Collider& c);
    void park_collider(const Collider& c);
    void remove_collider(const Collider& c);
    void add_body(Rigidbody& b);
    void park_body(const Rigidbody& b);
    void remove_body(const Rigidbody& b);
    void add_joint(Joint& j);
    void remove_joint(const Joint& j);
    // The joint's constraint is in the simulation (both bodies there, one dynamic).
    bool joint_simulated(const Joint& j) const;

    // Internal, for the Bullet callbacks.
    bool pair_allowed(const ColliderEntry& a, const ColliderEntry& b) const;
    ColliderEntry* collider_at(const btCollisionObject* obj, int child_index) const;

private:
    void discover_level_geometry(World& w);
    void sync_all();
    void sync_fields();
    void sync_collider(ColliderEntry& e);
    // check_pose: compare the body's transform chain too (skipped while the scene holds still).
    void sync_body(BodyEntry& b, bool check_pose);
    void rebuild_compound(BodyEntry& b);
    void reset_rigid_body(BodyEntry& b);
    void release_constraints_of(BodyEntry& b);
    void note_child_layers(BodyEntry& b);
    void place_standalone(ColliderEntry& e);
    void add_standalone(ColliderEntry& e);
    void remove_standalone(ColliderEntry& e);
    void detach_from_body(ColliderEntry& e);
    void apply_pending(BodyEntry& b, float step);
    void write_back(BodyEntry& b);
    void sync_joints();
    void release_constraint(JointEntry& j);
    void forget_pairs(std::uint64_t collider_key);
    void collect_pairs();
    void report_pairs();
    void remove_subtree(SceneObject& obj);
    bool passes(const ColliderEntry& e, const QueryFilter& f) const;
    bool contains(const ColliderEntry& e, Vec3 p) const;
    bool convex_cast(const btConvexShape& shape, const btTransform& from, Vec3 dir, float max_distance,
                     RaycastHit& hit, const QueryFilter& f, Vec3 start_a, Vec3 start_b);
    void fill_hit(RaycastHit& hit, const ColliderEntry& e, Vec3 point, Vec3 normal, float distance) const;

    std::unique_ptr<btDefaultCollisionConfiguration> config_;
    std::unique_ptr<btCollisionDispatcher> dispatcher_;
    std::unique_ptr<btDbvtBroadphase> broadphase_;
    std::unique_ptr<btSequentialImpulseConstraintSolver> solver_;
    std::unique_ptr<btDiscreteDynamicsWorld> world_;
    std::unique_ptr<btOverlapFilterCallback> filter_;

    // Keyed by the component's creation sequence: iteration is creation order.
    std::map<std::uint64_t, std::unique_ptr<ColliderEntry>> colliders_;
    std::map<std::uint64_t, std::unique_ptr<BodyEntry>> bodies_;
    std::map<std::uint64_t, std::unique_ptr<JointEntry>> joints_;
    bool joints_dirty_ = false;  // a joint, a body or a body's motion changed since sync_joints
    std::uint64_t structure_version_ = 1;
    // The colliders and bodies switched on, in creation order; rebuilt on structure changes.
    std::vector<ColliderEntry*> collider_list_;
    std::vector<BodyEntry*> body_list_;
    std::uint64_t list_version_ = 0;
    // The scene revision and structure version the last sync saw.
    std::uint64_t synced_revision_ = 0;
    std::uint64_t synced_structure_ = 0;
    std::vector<FieldWatch> watches_;  // rebuilt by every full sync
    std::vector<ColliderEntry*> overlap_scratch_;  // the overlap queries' candidates, reused

    Vec3 gravity_{0.f, -9.81f, 0.f};
    std::uint32_t ignored_layers_[32] = {};
    std::set<std::pair<std::uint64_t, std::uint64_t>> ignored_pairs_;  // collider handle ids, ordered
    // The last step's touching pairs by key and their contacts; the next step
    // is collected into the spare lists and the two swap, so a step reuses them.
    std::vector<PairState> pairs_, next_pairs_;
    std::vector<ContactPoint> pair_contacts_, next_contacts_;
    std::vector<PairContact> raw_contacts_;
    std::vector<PairEvent> pair_events_;
    Collision collision_;  // what a collision callback is handed

    std::uint64_t scanned_frame_ = ~0ull;
    std::size_t scanned_objects_ = ~std::size_t{0};
    bool in_sync_ = false;
};

// The world's physics.
PhysicsWorld& physics(World& w);
PhysicsWorld& physics();

}  // namespace mf
