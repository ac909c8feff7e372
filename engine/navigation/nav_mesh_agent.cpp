/*
 * Keeps a scene object and its Detour crowd slot in step. set_destination plans a path at once and
 * hands the same goal to the crowd, whose own corridor answers path queries once its target is
 * valid. In each frame Navigation calls push_params before the crowd update and after_crowd_update
 * behind it, which detects arrival and copies position and heading to the transform. crowd_index_
 * links the two sides; joined and left are what change it.
 */
#include "engine/navigation/nav_mesh_agent.hpp"

#include <algorithm>

#include "engine/core/object.hpp"
#include "engine/core/world.hpp"
#include "engine/navigation/nav_detail.hpp"
#include "engine/navigation/navigation.hpp"

namespace mf {

using namespace nav_detail;

namespace {

// Within this of the goal the agent has arrived and is placed exactly on it:
// the crowd slows down toward the goal and would otherwise creep for a while.
constexpr float kArriveSlack = 0.05f;
// Sizes the stack arrays in path_corners; on a longer path the corners past this limit are left
// out, and remaining_distance does not count them.
constexpr int kMaxCorners = 64;
constexpr float kTurnMinSpeed = 0.1f;

float polyline_length(Vec3 from, const std::vector<Vec3>& corners) {
    float len = 0;
    for (const Vec3& c : corners) {
        len += distance(from, c);
        from = c;
    }
    return len;
}

// The distance left along the corners the crowd steered by this frame; far
// when the goal is not among them yet.
float crowd_distance_left(const dtCrowdAgent& ag) {
    constexpr float kFar = 1e9f;
    if (ag.ncorners == 0) return 0;  // the corridor has nothing left to walk
    // The crowd looks only a few corners ahead, and the end flag marks the goal. Without this
    // test, an agent 0.02 from a mere turning point would count as arrived.
    if (!(ag.cornerFlags[ag.ncorners - 1] & DT_STRAIGHTPATH_END)) return kFar;
    float len = 0;
    Vec3 from = from_rc(ag.npos);
    for (int i = 0; i < ag.ncorners; ++i) {
        const Vec3 c = from_rc(ag.cornerVerts + 3 * i);
        len += distance(from, c);
        from = c;
    }
    return len;
}

// Clearing the actual velocity as well as the wanted one stops the agent at once; otherwise the
// crowd would brake it within its acceleration limit.
void zero_motion(dtCrowdAgent& ag) {
    std::fill(ag.vel, ag.vel + 3, 0.f);
    std::fill(ag.dvel, ag.dvel + 3, 0.f);
    std::fill(ag.nvel, ag.nvel + 3, 0.f);
}

}  // namespace

void NavMeshAgent::reflect(TypeBuilder<NavMeshAgent>& t) {
    t.field("speed", &NavMeshAgent::speed);
    t.field("acceleration", &NavMeshAgent::acceleration);
    t.field("angular_speed", &NavMeshAgent::angular_speed);
    t.field("radius", &NavMeshAgent::radius);
    t.field("height", &NavMeshAgent::height);
    t.field("stopping_distance", &NavMeshAgent::stopping_distance);
}

Navigation* NavMeshAgent::nav() const { return object().world().subsystem<Navigation>(); }

void NavMeshAgent::on_enable() { navigation().agent_enabled(*this); }

void NavMeshAgent::on_disable() {
    // navigation() would add the subsystem if it were already gone, so this lookup accepts null
    // instead.
    if (Navigation* n = nav()) n->agent_disabled(*this);
}

void NavMeshAgent::joined(int crowd_index) {
    crowd_index_ = crowd_index;
    applied_ = Applied{speed, acceleration, radius, height};
}

// stopped_ survives, so an agent that was stopped before it left still waits for resume() after
// rejoining.
void NavMeshAgent::left() {
    crowd_index_ = -1;
    has_path_ = partial_ = arrived_ = false;
    planned_corners_.clear();
}

bool NavMeshAgent::set_destination(Vec3 target) {
    if (!live() || !is_on_navmesh()) return false;
    Navigation& n = *nav();
    const dtCrowdAgent* ag = n.crowd()->getAgent(crowd_index_);
    const NavPoint start{ag->corridor.getFirstPoly(), from_rc(ag->npos)};
    NavPoint end;
    std::optional<NavPath> path = n.plan(start, target, &end);
    arrived_ = false;
    if (!path) {
        has_path_ = partial_ = false;
        planned_corners_.clear();
        halt();
        return false;
    }
    has_path_ = true;
    partial_ = path->partial;
    destination_ = end.position;
    destination_poly_ = end.poly;
    planned_corners_ = std::move(path->corners);
    // A stopped agent keeps the new plan, and resume() makes the request later.
    if (!stopped_) request_move();
    return true;
}

void NavMeshAgent::request_move() const {
    const RcVec pos = to_rc(destination_);
    nav()->crowd()->requestMoveTarget(crowd_index_, static_cast<dtPolyRef>(destination_poly_), pos.data());
}

void NavMeshAgent::halt() const {
    dtCrowd& crowd = *nav()->crowd();
    crowd.resetMoveTarget(crowd_index_);
    zero_motion(*crowd.getEditableAgent(crowd_index_));
}

std::vector<Vec3> NavMeshAgent::path_corners() const {
    if (!live() || !is_on_navmesh() || !has_path_) return {};
    Navigation& n = *nav();
    dtCrowdAgent& ag = *n.crowd()->getEditableAgent(crowd_index_);
    const Vec3 here = from_rc(ag.npos);
    if (arrived_) return {here};
    // The target is not valid while the crowd is still planning, nor after halt() has reset it;
    // the corners from set_destination answer then.
    if (ag.targetState != DT_CROWDAGENT_TARGET_VALID) {
        std::vector<Vec3> out = planned_corners_;
        if (!out.empty()) out.front() = here;
        return out;
    }
    float verts[kMaxCorners * 3];
    unsigned char flags[kMaxCorners];
    dtPolyRef polys[kMaxCorners];
    const int count = ag.corridor.findCorners(verts, flags, polys, kMaxCorners, n.query(), &n.filter());
    std::vector<Vec3> out{here};
    for (int i = 0; i < count; ++i) out.push_back(from_rc(verts + 3 * i));
    return out;
}

float NavMeshAgent::remaining_distance() const {
    const std::vector<Vec3> corners = path_corners();
    if (corners.empty()) return 0;
    return polyline_length(corners.front(), corners);
}

void NavMeshAgent::stop() {
    if (!live() || !is_on_navmesh() || stopped_) return;
    stopped_ = true;
    halt();
}

void NavMeshAgent::resume() {
    if (!live() || !is_on_navmesh() || !stopped_) return;
    stopped_ = false;
    if (has_path_ && !arrived_) request_move();
}

Vec3 NavMeshAgent::velocity() const {
    if (!live() || !is_on_navmesh()) return Vec3{0.f};
    return from_rc(nav()->crowd()->getAgent(crowd_index_)->vel);
}

bool NavMeshAgent::warp(Vec3 p) {
    if (!live()) return false;
    Navigation& n = navigation();
    // Checked before leaving the crowd, so a failed warp keeps the slot and the path.
    if (!n.snap(p)) return false;
    n.agent_disabled(*this);
    // join_crowd reads the transform, so the position must be set between leaving and rejoining.
    object().transform().set_position(p);
    n.agent_enabled(*this);
    return is_on_navmesh();
}

void NavMeshAgent::push_params() {
    const Applied now{speed, acceleration, radius, height};
    if (now == applied_) return;
    dtCrowd& crowd = *nav()->crowd();
    dtCrowdAgentParams params = crowd.getAgent(crowd_index_)->params;
    params.maxSpeed = speed;
    params.maxAcceleration = acceleration;
    params.radius = std::min(radius, Navigation::kMaxAgentRadius);
    params.height = height;
    // Scaled as in join_crowd: radius 0.4 gives 4.8 here and 12 for the range below.
    params.collisionQueryRange = params.radius * 12.f;
    params.pathOptimizationRange = params.radius * 30.f;
    crowd.updateAgentParameters(crowd_index_, &params);
    // Stores the uncapped radius, so a value above the limit is not sent again every frame.
    applied_ = now;
}

void NavMeshAgent::after_crowd_update(float step) {
    Navigation& n = *nav();
    dtCrowdAgent& ag = *n.crowd()->getEditableAgent(crowd_index_);
    if (has_path_ && !arrived_ && !stopped_ && ag.targetState == DT_CROWDAGENT_TARGET_VALID) {
        if (crowd_distance_left(ag) <= std::max(stopping_distance, kArriveSlack)) {
            arrived_ = true;
            halt();
            // With a larger stopping distance the agent stays where it halted. npos is written
            // before the transform reads it, so the object lands on the goal in this same frame.
            if (stopping_distance <= 0) {
                const RcVec goal = to_rc(destination_);
                std::copy(goal.begin(), goal.end(), ag.npos);
            }
        }
    }
    Transform& t = object().transform();
    t.set_position(from_rc(ag.npos));

    const Vec3 v = from_rc(ag.vel);
    if (v.x * v.x + v.z * v.z > kTurnMinSpeed * kTurnMinSpeed) {
        // atan2(x, z) gives 0 along +Z and 90 along +X, which matches the yaw convention.
        const float heading = glm::degrees(std::atan2(v.x, v.z));
        const Vec3 e = t.euler();
        // At 120 degrees per second and a step of 0.02 the turn is at most 2.4 degrees: from 80
        // toward 90 gives 82.4.
        const float yaw = e.y + std::clamp(delta_angle(e.y, heading), -angular_speed * step, angular_speed * step);
        t.set_euler({e.x, yaw, e.z});
    }
}

}  // namespace mf
