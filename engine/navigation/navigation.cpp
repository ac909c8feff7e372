/*
 * Ties the current navmesh to a Detour query, a Detour crowd and the components that use them.
 * Enabled agents and obstacles stay listed even without a mesh, so set_navmesh can attach them
 * whenever one arrives. World positions enter through snap, which yields the polygon and point
 * that both path planning and crowd membership start from. Each frame, advance updates obstacles
 * and mesh first, then steps the crowd between two passes over its agents. The scene hooks undo
 * the registrations.
 */
#include "engine/navigation/navigation.hpp"

#include <algorithm>
#include <cmath>

#include "engine/base/log.hpp"
#include "engine/core/object.hpp"
#include "engine/core/world.hpp"
#include "engine/navigation/nav_detail.hpp"
#include "engine/navigation/nav_mesh_agent.hpp"
#include "engine/navigation/nav_mesh_obstacle.hpp"

namespace mf {

using namespace nav_detail;

namespace {

constexpr int kMaxPathPolys = 256;
constexpr int kQueryNodes = 2048;

// Fewer than two points give 0, so a path whose start and end coincide has no length.
float polyline_length(const std::vector<Vec3>& pts) {
    float len = 0;
    for (std::size_t i = 1; i < pts.size(); ++i) len += distance(pts[i - 1], pts[i]);
    return len;
}

}  // namespace

// Detour objects must go back through Detour's own free functions, hence the explicit deleters.
// The filter does not depend on a mesh and is kept across mesh changes.
Navigation::Navigation()
    : query_(nullptr, dtFreeNavMeshQuery), crowd_(nullptr, dtFreeCrowd), filter_(std::make_unique<dtQueryFilter>()) {}

Navigation::~Navigation() = default;

Navigation& navigation() {
    return world().require_subsystem<Navigation>();
}

const dtQueryFilter& Navigation::filter() const { return *filter_; }

void Navigation::set_navmesh(std::unique_ptr<NavMesh> mesh) {
    // Agents leave while the old crowd still exists, so their slots can be removed from it.
    // leave_crowd does not touch agents_, which is why the same list can rejoin them below.
    for (const auto& h : agents_)
        if (NavMeshAgent* a = h.get()) leave_crowd(*a);
    for (const auto& h : obstacles_)
        if (NavMeshObstacle* o = h.get()) o->obstacle_ref_ = 0;  // the refs belonged to the old tile cache
    // The crowd and the query were initialised with a pointer into the mesh, so both are released
    // before it is replaced.
    crowd_.reset();
    query_.reset();
    mesh_ = std::move(mesh);
    if (!mesh_) return;

    query_.reset(dtAllocNavMeshQuery());
    crowd_.reset(dtAllocCrowd());
    if (!query_ || dtStatusFailed(query_->init(&mesh_->detour(), kQueryNodes)) || !crowd_ ||
        !crowd_->init(kMaxAgents, kMaxAgentRadius, &mesh_->detour())) {
        log_engine("navigation: Detour could not set up the query or the crowd; the mesh is dropped");
        crowd_.reset();
        query_.reset();
        mesh_.reset();
        return;
    }
    // Medium avoidance quality: the default adaptive sampling costs about twice as much per agent.
    dtObstacleAvoidanceParams avoidance = *crowd_->getObstacleAvoidanceParams(0);
    avoidance.adaptiveDivs = 5;
    avoidance.adaptiveRings = 2;
    avoidance.adaptiveDepth = 2;
    // Slot 0 is the profile the agents use: join_crowd zero-initialises its parameters and leaves
    // the avoidance type at 0.
    crowd_->setObstacleAvoidanceParams(0, &avoidance);
    for (const auto& h : obstacles_)
        if (NavMeshObstacle* o = h.get()) carve(*o);
    for (const auto& h : agents_)
        if (NavMeshAgent* a = h.get()) join_crowd(*a);
}

bool Navigation::bake_level(SceneObject& level_root, const NavBuildSettings& settings) {
    auto mesh = bake_navmesh(level_root.world(), level_root, settings);
    // Read before the move empties the pointer. A failed bake still calls set_navmesh, so the
    // previous level's mesh is cleared as well.
    const bool ok = mesh != nullptr;
    set_navmesh(std::move(mesh));
    return ok;
}

std::optional<NavPoint> Navigation::snap(Vec3 p, float horizontal, float vertical) const {
    if (!query_) return std::nullopt;
    const RcVec pos = to_rc(p);
    const RcVec extents{horizontal, vertical, horizontal};
    dtPolyRef ref = 0;
    float nearest[3];
    // Finding no polygon is not an error to Detour: the call succeeds with ref 0, so both results
    // are tested.
    if (dtStatusFailed(query_->findNearestPoly(pos.data(), extents.data(), filter_.get(), &ref, nearest)) ||
        ref == 0)
        return std::nullopt;
    const Vec3 on_mesh = from_rc(nearest);
    // Detour may answer with a point outside the query box; the tolerance is a cylinder.
    const Vec3 d = on_mesh - p;
    // With horizontal = 1, an offset of 0.8 in both X and Z fits the query box, but 0.64 + 0.64 =
    // 1.28 exceeds 1 and is rejected. The small epsilon admits points right on the limit.
    if (d.x * d.x + d.z * d.z > horizontal * horizontal + 1e-6f || std::abs(d.y) > vertical + 1e-6f)
        return std::nullopt;
    return NavPoint{ref, on_mesh};
}

// Works in two stages: findPath picks a corridor of polygons, then findStraightPath pulls it tight
// into corners. The start must already be on the mesh; only the goal is snapped here. `end` is
// written on success alone.
std::optional<NavPath> Navigation::plan(const NavPoint& start, Vec3 to, NavPoint* end) const {
    if (!query_) return std::nullopt;
    const std::optional<NavPoint> goal = snap(to);
    if (!goal) return std::nullopt;
    const RcVec start_pos = to_rc(start.position);
    RcVec end_pos = to_rc(goal->position);
    dtPolyRef polys[kMaxPathPolys];
    int npolys = 0;
    const dtStatus status =
        query_->findPath(static_cast<dtPolyRef>(start.poly), static_cast<dtPolyRef>(goal->poly), start_pos.data(),
                         end_pos.data(), filter_.get(), polys, &npolys, kMaxPathPolys);
    if (dtStatusFailed(status) || npolys == 0) return std::nullopt;

    NavPath path;
    // When the goal cannot be reached, Detour returns the corridor to the closest polygon it
    // found, so the last polygon differs from the goal's. A corridor cut off at kMaxPathPolys
    // shows up the same way.
    path.partial = polys[npolys - 1] != static_cast<dtPolyRef>(goal->poly);
    // Pulls the end point back onto the last polygon reached; otherwise the corners would aim at a
    // goal outside the corridor.
    if (path.partial) query_->closestPointOnPoly(polys[npolys - 1], end_pos.data(), end_pos.data(), nullptr);

    float straight[kMaxPathPolys * 3];
    int ncorners = 0;
    if (dtStatusFailed(query_->findStraightPath(start_pos.data(), end_pos.data(), polys, npolys, straight, nullptr,
                                                nullptr, &ncorners, kMaxPathPolys)))
        return std::nullopt;
    path.corners.reserve(static_cast<std::size_t>(ncorners));
    for (int i = 0; i < ncorners; ++i) path.corners.push_back(from_rc(straight + 3 * i));
    path.length = polyline_length(path.corners);
    if (end) *end = NavPoint{polys[npolys - 1], from_rc(end_pos.data())};
    return path;
}

std::optional<NavPath> Navigation::find_path(Vec3 from, Vec3 to) {
    const std::optional<NavPoint> start = snap(from);
    if (!start) return std::nullopt;
    return plan(*start, to);
}

int Navigation::crowd_agent_count() const {
    return static_cast<int>(std::count_if(crowd_slots_.begin(), crowd_slots_.end(),
                                          [](const Handle<NavMeshAgent>& h) { return h.get() != nullptr; }));
}

// ---- Frame ----

void Navigation::advance(World&) {
    const float step = dt();
    if (step <= 0 || !crowd_) return;  // frozen at time scale 0
    // The order matters: dead slots go before the crowd is stepped, and obstacle changes are
    // handed over before mesh_->update(), so agents move on the mesh as it stands after that
    // update.
    drop_orphans();
    follow_obstacles();
    mesh_->update();
    for (const auto& h : crowd_slots_)
        if (NavMeshAgent* a = h.get()) a->push_params();
    crowd_->update(step, nullptr);
    for (const auto& h : crowd_slots_)
        if (NavMeshAgent* a = h.get()) a->after_crowd_update(step);
}

// Crowd slots whose agent vanished without a disable (never expected) are freed.
void Navigation::drop_orphans() {
    for (int i = 0; i < kMaxAgents; ++i) {
        // A zero generation marks an empty slot. get() alone could not tell that from a slot whose
        // agent has vanished, since both give null.
        if (!crowd_slots_[static_cast<std::size_t>(i)].id().generation) continue;
        const NavMeshAgent* a = crowd_slots_[static_cast<std::size_t>(i)].get();
        if (a && a->live()) continue;
        // The slot number is also Detour's agent index, so the entry can be removed even when no
        // agent object is left to ask.
        crowd_->removeAgent(i);
        crowd_slots_[static_cast<std::size_t>(i)] = nullptr;
    }
}

// ---- Agents ----

void Navigation::agent_enabled(NavMeshAgent& agent) {
    const Handle<NavMeshAgent> h(agent);
    // Listed before joining and whatever the outcome, so an agent with no mesh nearby gets another
    // try at the next set_navmesh. The search prevents duplicates on repeated enables.
    if (std::find(agents_.begin(), agents_.end(), h) == agents_.end()) agents_.push_back(h);
    join_crowd(agent);
}

void Navigation::agent_disabled(NavMeshAgent& agent) {
    leave_crowd(agent);
    std::erase_if(agents_, [&](const Handle<NavMeshAgent>& h) { return h.get() == &agent || !h; });
}

void Navigation::join_crowd(NavMeshAgent& agent) {
    if (!crowd_ || agent.is_on_navmesh()) return;
    const std::optional<NavPoint> at = snap(agent.object().transform().position());
    if (!at) return;
    dtCrowdAgentParams params{};
    params.radius = agent.radius;
    params.height = agent.height;
    params.maxAcceleration = agent.acceleration;
    params.maxSpeed = agent.speed;
    // Both ranges scale with body size: a radius of 0.4 looks 4.8 units around for neighbours and
    // 12 units ahead for path shortcuts.
    params.collisionQueryRange = agent.radius * 12.f;
    params.pathOptimizationRange = agent.radius * 30.f;
    params.separationWeight = 2.f;
    params.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO |
                         DT_CROWD_OBSTACLE_AVOIDANCE | DT_CROWD_SEPARATION;
    const RcVec pos = to_rc(at->position);
    const int index = crowd_->addAgent(pos.data(), &params);
    if (index < 0) {
        log_once("navigation:crowd-full", "navigation: the crowd is full; further agents stay off the mesh");
        return;
    }
    crowd_slots_[static_cast<std::size_t>(index)] = Handle<NavMeshAgent>(agent);
    // The transform moves only once a slot is secured, so a failed join leaves the object where it
    // was.
    agent.object().transform().set_position(at->position);
    agent.joined(index);
}

void Navigation::leave_crowd(NavMeshAgent& agent) {
    if (!agent.is_on_navmesh()) return;
    const int index = agent.crowd_index_;
    if (crowd_) crowd_->removeAgent(index);
    crowd_slots_[static_cast<std::size_t>(index)] = nullptr;
    agent.left();
}

// ---- Obstacles ----

void Navigation::obstacle_enabled(NavMeshObstacle& obstacle) {
    const Handle<NavMeshObstacle> h(obstacle);
    // Registered even if nothing can be carved yet; set_navmesh goes through this list again when
    // a mesh is installed.
    if (std::find(obstacles_.begin(), obstacles_.end(), h) == obstacles_.end()) obstacles_.push_back(h);
    carve(obstacle);
}

void Navigation::obstacle_disabled(NavMeshObstacle& obstacle) {
    if (mesh_ && obstacle.obstacle_ref_) mesh_->remove_obstacle(obstacle.obstacle_ref_);
    obstacle.obstacle_ref_ = 0;
    // Handles that no longer resolve are swept out in the same pass.
    std::erase_if(obstacles_, [&](const Handle<NavMeshObstacle>& h) { return h.get() == &obstacle || !h; });
}

void Navigation::carve(NavMeshObstacle& obstacle) {
    if (!mesh_ || !obstacle.carve || obstacle.obstacle_ref_) return;
    // The box is stored as carved because follow_obstacles measures later movement against it. A
    // nonzero ref means already carved, and the guard above keeps one obstacle from being added
    // twice.
    obstacle.carved_ = obstacle.world_box();
    obstacle.obstacle_ref_ =
        mesh_->add_box_obstacle(obstacle.carved_.center, obstacle.carved_.half, obstacle.carved_.yaw);
}

// Small moves are ignored: every re-carve rebuilds the tiles under the box.
void Navigation::follow_obstacles() {
    constexpr float kMoveSlack = 0.05f, kTurnSlack = 1.f;
    for (const auto& h : obstacles_) {
        NavMeshObstacle* o = h.get();
        if (!o || !o->obstacle_ref_) continue;
        const NavMeshObstacle::Box now = o->world_box();
        const NavMeshObstacle::Box& was = o->carved_;
        // The comparison is with the box last carved, not last frame's, so slow drift adds up: at
        // 0.02 units per frame the third frame reaches 0.06 and carves again. delta_angle makes
        // 359.5 and 0.2 degrees count as 0.7 apart.
        if (distance(now.center, was.center) < kMoveSlack && distance(now.half, was.half) < kMoveSlack &&
            std::abs(delta_angle(now.yaw, was.yaw)) < kTurnSlack)
            continue;
        mesh_->remove_obstacle(o->obstacle_ref_);
        // Must be cleared first, because carve returns early while a ref is set.
        o->obstacle_ref_ = 0;
        carve(*o);
    }
}

// ---- Scene hooks: whatever leaves the scene leaves the crowd and stops carving ----

void Navigation::release(SceneObject& obj) {
    // Several hooks may release the same object. A repeat finds the agent off the crowd and the
    // obstacle ref at 0, so it has nothing left to remove.
    for (NavMeshAgent* a : obj.get_all<NavMeshAgent>()) agent_disabled(*a);
    for (NavMeshObstacle* o : obj.get_all<NavMeshObstacle>()) obstacle_disabled(*o);
}

void Navigation::object_deactivated(SceneObject& obj) { release(obj); }

void Navigation::destroy_requested(SceneObject& obj) {
    // A destroy request covers the hierarchy below the object, while the other two hooks release
    // just the object they are given.
    for (SceneObject* o : obj.descendants()) release(*o);
}

void Navigation::object_destroyed(SceneObject& obj) { release(obj); }

void Navigation::scene_unloading(World&) { set_navmesh(nullptr); }

}  // namespace mf
