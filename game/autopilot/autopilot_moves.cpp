// Autopilot: walking. Paths come from the navmesh and are walked corner by
// corner with the move stick, the view turned along the way when nothing is
// to be fought. With no enemy in mind it sweeps the level: points laid on the
// navmesh in a grid, the nearest not yet looked at next.
#include <algorithm>
#include <cmath>

#include "engine/core/world.hpp"
#include "engine/input/touch_controls.hpp"
#include "engine/navigation/navigation.hpp"
#include "game/autopilot/Autopilot.hpp"

namespace game {

namespace {

constexpr float kCornerReach = 0.7f;   // metres: a corner counts as reached
constexpr double kReplanEvery = 1.0;   // seconds
constexpr float kGoalMoved = 1.5f;     // metres: a goal that moved this far gets a new path
constexpr float kExploreSpacing = 9;   // metres between sweep points
constexpr float kExploreReached = 4;   // metres: a sweep point counts as looked at
constexpr double kStuckAfter = 1.5;    // seconds without progress
constexpr float kStuckDistance = 0.4f;
constexpr double kSidestepFor = 0.6;   // seconds
// How much wider than the navmesh's agents the body is, and a little more.
constexpr float kCornerMargin = 0.35f;
// Stick values: a walk is any push past a fifth of the travel, a sprint the rim.
constexpr float kWalkStick = 0.45f;
constexpr float kSprintStick = 1.f;

mf::Vec3 flat(mf::Vec3 v) { return {v.x, 0.f, v.z}; }

}  // namespace

void Autopilot::go_to(mf::Vec3 goal, bool sprint) {
    const double now = mf::now();
    const bool moved = !has_goal_ || mf::distance(flat(goal), flat(goal_)) > kGoalMoved;
    if (moved || now >= replan_at_ || corner_ >= path_.size()) {
        path_.clear();
        corner_ = 0;
        if (auto p = mf::navigation().find_path(feet(), goal)) path_ = p->corners;
        if (path_.empty()) path_.push_back(goal);  // off the mesh: head straight for it
        round_corners();
        goal_ = goal;
        has_goal_ = true;
        replan_at_ = now + kReplanEvery;
    }
    const mf::Vec3 me = feet();
    while (corner_ < path_.size() && mf::length(flat(path_[corner_] - me)) < kCornerReach) ++corner_;
    if (corner_ >= path_.size()) {
        steer(mf::Vec3(0.f), 0, false);
        return;
    }
    mf::Vec3 along = mf::normalized(flat(path_[corner_] - me));
    // Stuck: step aside and back for a moment, then take the path again.
    if (mf::now() < sidestep_until_) along = sidestep_;
    // With nothing to fight the view leads the way, a little above the floor.
    if (mode_ != Mode::fight) turn_towards(eye() + along * 10.f);
    steer(along, 1, sprint);
    note_progress();
}

// Detour's corners keep the navmesh agents' radius from walls; the player's
// body is wider, so each turn is taken a little wide, away from what it bends round.
void Autopilot::round_corners() {
    for (std::size_t i = 1; i + 1 < path_.size(); ++i) {
        const mf::Vec3 in = mf::normalized(flat(path_[i] - path_[i - 1]));
        const mf::Vec3 out = mf::normalized(flat(path_[i + 1] - path_[i]));
        const mf::Vec3 wide = mf::normalized(in - out);
        path_[i] += wide * kCornerMargin;
    }
}

// Pushes the move stick so the body goes `along` (world, flat) whatever way the view faces.
void Autopilot::steer(mf::Vec3 along, float speed, bool sprint) {
    mf::TouchControls& kit = mf::touch_controls();
    if (speed <= 0 || mf::length(along) < 1e-4f) return;
    const mf::Vec3 fwd = mf::normalized(flat(object().transform().forward()));
    const mf::Vec3 right = mf::normalized(flat(object().transform().right()));
    const float stick = sprint ? kSprintStick : kWalkStick;
    float x = mf::dot(along, right);
    float y = mf::dot(along, fwd);
    const float len = std::sqrt(x * x + y * y);
    if (len < 1e-4f) return;
    x = x / len * stick;
    y = y / len * stick;
    kit.script_axis("Joystick Move X", x, 1);
    kit.script_axis("Joystick Move Y", y, 1);
}

// Every second and a half: if the body has hardly moved, jump and plan afresh;
// a third time in a row gives up on the sweep point it was heading for.
void Autopilot::note_progress() {
    const double now = mf::now();
    if (now - progress_at_ < kStuckAfter) return;
    const bool stuck = mf::distance(flat(feet()), flat(progress_pos_)) < kStuckDistance;
    progress_pos_ = feet();
    progress_at_ = now;
    if (!stuck) {
        stuck_count_ = 0;
        return;
    }
    ++stuck_count_;
    tap("Jump");
    replan_at_ = 0;
    // Whichever side, half back: off the corner that holds the body.
    if (corner_ < path_.size()) {
        const mf::Vec3 ahead = mf::normalized(flat(path_[corner_] - feet()));
        const mf::Vec3 side = mf::Vec3(ahead.z, 0.f, -ahead.x) * (rng_.value01() < 0.5f ? 1.f : -1.f);
        sidestep_ = mf::normalized(side - ahead * 0.5f);
        sidestep_until_ = now + kSidestepFor;
    }
    if (stuck_count_ >= 3 && mode_ == Mode::explore && explore_index_ >= 0) {
        explored_[static_cast<std::size_t>(explore_index_)] = true;
        explore_index_ = -1;
        stuck_count_ = 0;
    }
}

// A point on the mesh away from the threat that a path reaches; false when
// there is none (cornered: stand and fight).
bool Autopilot::fall_back_from(mf::Vec3 threat) {
    const mf::Vec3 me = feet();
    const mf::Vec3 away = mf::normalized(flat(me - threat));
    if (mf::length(away) < 1e-4f) return false;
    mf::Navigation& nav = mf::navigation();
    float best = -1e9f;
    mf::Vec3 pick{0.f};
    // Straight away first, then fanning out to the sides.
    for (float deg : {0.f, 35.f, -35.f, 70.f, -70.f, 110.f, -110.f}) {
        const mf::Vec3 dir = mf::rotate(mf::quat_angle_axis(deg, {0.f, 1.f, 0.f}), away);
        const auto path = nav.find_path(me, me + dir * 12.f);
        if (!path || path->corners.size() < 2) continue;
        const mf::Vec3 end = path->corners.back();
        const float gain = mf::distance(flat(end), flat(threat)) - path->length * 0.3f;
        if (path->length > 4.f && gain > best) {
            best = gain;
            pick = end;
        }
        if (deg == 0.f && best > 8.f) break;
    }
    if (best <= -1e8f) return false;
    retreat_goal_ = pick;
    has_goal_ = false;
    return true;
}

void Autopilot::build_explore_points() {
    const mf::NavMesh* mesh = mf::navigation().navmesh();
    explore_mesh_ = mesh;
    explore_points_.clear();
    explored_.clear();
    explore_index_ = -1;
    if (!mesh) return;
    const mf::NavMeshBake& bake = mesh->bake();
    const float tile = static_cast<float>(bake.settings.tile_size) * bake.settings.cell_size;
    // The bake's grid is in the navmesh library's space, whose z runs the other way.
    const float x0 = bake.origin[0];
    const float x1 = x0 + tile * static_cast<float>(bake.tiles_x);
    const float z1 = -bake.origin[2];
    const float z0 = z1 - tile * static_cast<float>(bake.tiles_z);
    const float y = feet().y;
    mf::Navigation& nav = mf::navigation();
    for (float z = z0 + kExploreSpacing * 0.5f; z < z1; z += kExploreSpacing)
        for (float x = x0 + kExploreSpacing * 0.5f; x < x1; x += kExploreSpacing)
            if (auto p = nav.snap({x, y, z}, kExploreSpacing * 0.5f, 50.f)) explore_points_.push_back(p->position);
    explored_.assign(explore_points_.size(), false);
}

void Autopilot::explore() {
    if (explore_mesh_ != mf::navigation().navmesh()) build_explore_points();
    if (explore_points_.empty()) return;
    const mf::Vec3 me = feet();
    for (std::size_t i = 0; i < explore_points_.size(); ++i)
        if (mf::distance(flat(explore_points_[i]), flat(me)) < kExploreReached) explored_[i] = true;
    if (explore_index_ < 0 || explored_[static_cast<std::size_t>(explore_index_)]) {
        if (std::all_of(explored_.begin(), explored_.end(), [](bool b) { return b; }))
            explored_.assign(explored_.size(), false);  // looked everywhere: go round again
        float best = 1e9f;
        explore_index_ = -1;
        for (std::size_t i = 0; i < explore_points_.size(); ++i) {
            if (explored_[i]) continue;
            const float d = mf::distance(explore_points_[i], me);
            if (d < best) {
                best = d;
                explore_index_ = static_cast<int>(i);
            }
        }
        if (explore_index_ < 0) return;
        // A point no path reaches is left out.
        const auto path = mf::navigation().find_path(me, explore_points_[static_cast<std::size_t>(explore_index_)]);
        if (!path || path->partial) {
            explored_[static_cast<std::size_t>(explore_index_)] = true;
            explore_index_ = -1;
            return;
        }
    }
    go_to(explore_points_[static_cast<std::size_t>(explore_index_)], false);
}

}  // namespace game
