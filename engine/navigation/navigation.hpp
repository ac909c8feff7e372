#pragma once
// Navigation: the level's navmesh, the Detour crowd that moves agents on it
// and the obstacles that carve it. It advances first among the subsystems,
// on scaled time, and writes agent positions back into their transforms.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "engine/core/handle.hpp"
#include "engine/core/subsystem.hpp"
#include "engine/math/math.hpp"
#include "engine/navigation/navmesh.hpp"

class dtCrowd;
class dtNavMeshQuery;
class dtQueryFilter;

namespace mf {

class NavMeshAgent;
class NavMeshObstacle;

struct NavPath {
    float length = 0;
    std::vector<Vec3> corners;  // from the start point to the end point
    bool partial = false;       // ends at the reachable point nearest the goal
};

// A point on the mesh and the poly under it.
struct NavPoint {
    std::uint64_t poly = 0;
    Vec3 position{0.f};
};

class Navigation : public Subsystem {
public:
    static constexpr int kMaxAgents = 512;
    static constexpr float kMaxAgentRadius = 2.f;
    // How far a point may be from the mesh and still snap onto it.
    static constexpr float kSnapHorizontal = 1.f;
    static constexpr float kSnapVertical = 2.f;

    Navigation();
    ~Navigation() override;

    int order() const override { return 0; }

    // Replaces the mesh (nullptr clears it); live agents snap again, live obstacles carve again.
    void set_navmesh(std::unique_ptr<NavMesh> mesh);
    // Bakes (or reuses) the mesh of a level and makes it current; false when nothing is walkable.
    bool bake_level(SceneObject& level_root, const NavBuildSettings& settings = {});
    NavMesh* navmesh() const { return mesh_.get(); }

    std::optional<NavPath> find_path(Vec3 from, Vec3 to);
    // The nearest mesh point within the snap tolerance (or a tighter one).
    std::optional<NavPoint> snap(Vec3 p) const { return snap(p, kSnapHorizontal, kSnapVertical); }
    std::optional<NavPoint> snap(Vec3 p, float horizontal, float vertical) const;

    void advance(World& world) override;
    void object_deactivated(SceneObject& obj) override;
    void destroy_requested(SceneObject& obj) override;
    void object_destroyed(SceneObject& obj) override;
    void scene_unloading(World& world) override;

    // ---- For the agent and obstacle components ----
    void agent_enabled(NavMeshAgent& agent);
    void agent_disabled(NavMeshAgent& agent);
    void obstacle_enabled(NavMeshObstacle& obstacle);
    void obstacle_disabled(NavMeshObstacle& obstacle);
    // A path from a point on the mesh; the end is clamped onto the mesh.
    std::optional<NavPath> plan(const NavPoint& start, Vec3 to, NavPoint* end = nullptr) const;
    dtCrowd* crowd() const { return crowd_.get(); }
    dtNavMeshQuery* query() const { return query_.get(); }
    const dtQueryFilter& filter() const;
    int crowd_agent_count() const;

private:
    void release(SceneObject& obj);
    void join_crowd(NavMeshAgent& agent);
    void leave_crowd(NavMeshAgent& agent);
    void carve(NavMeshObstacle& obstacle);
    void follow_obstacles();
    void drop_orphans();

    std::unique_ptr<NavMesh> mesh_;
    std::unique_ptr<dtNavMeshQuery, void (*)(dtNavMeshQuery*)> query_;
    std::unique_ptr<dtCrowd, void (*)(dtCrowd*)> crowd_;
    std::unique_ptr<dtQueryFilter> filter_;
    std::vector<Handle<NavMeshAgent>> agents_;  // enabled agents, on the mesh or not
    std::array<Handle<NavMeshAgent>, kMaxAgents> crowd_slots_{};
    std::vector<Handle<NavMeshObstacle>> obstacles_;
};

// The world's navigation.
Navigation& navigation();

}  // namespace mf
