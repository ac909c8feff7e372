// Autopilot: the mission's extra tasks as a player finds them, by their
// markers: bombs are walked up to and looked at until they stop, computers
// are shot from where the line to them is clear, trapped items are walked up
// to and used (their ambush holds kills the mission needs). The nearest task first.
#include <cmath>

#include "engine/core/world.hpp"
#include "engine/navigation/navigation.hpp"
#include "engine/physics/collider.hpp"
#include "game/autopilot/Autopilot.hpp"
#include "game/enemies/Hostage.hpp"
#include "game/objectives/ComputerDestroy.hpp"
#include "game/objectives/MonsterTrigger.hpp"
#include "game/objectives/TimeBomb.hpp"
#include "game/player/FPSPlayer.hpp"

namespace game {

namespace {

// Close enough to a bomb that looking at it defuses it (its reach is 6 m, the view ray 5).
constexpr float kBombStandOff = 2.2f;
// A computer is shot from no farther than this.
constexpr float kComputerRange = 25;
// A trapped item is used from this close (the use ray reaches 2.1 m from the eye).
constexpr float kTrapStandOff = 1.4f;
// The USE button takes a press a second at most.
constexpr double kUseLockout = 1.2;

mf::Vec3 flat(mf::Vec3 v) { return {v.x, 0.f, v.z}; }

// Where to look on an object: its first collider's centre (the bomb's tagged case).
mf::Vec3 aim_point(mf::SceneObject& root, const char* tag) {
    for (mf::Collider* c : root.all_in_children<mf::Collider>())
        if (!tag || c->object().compare_tag(tag)) return c->object().transform().transform_point(c->center);
    return root.transform().position();
}

bool marked(const mf::Handle<mf::MinimapMarker>& marker) {
    const mf::MinimapMarker* m = marker.get();
    return !m || m->registered();
}

}  // namespace

void Autopilot::find_objectives() {
    objectives_mesh_ = mf::navigation().navmesh();
    bombs_.clear();
    computers_.clear();
    for (TimeBomb* b : object().world().find_all<TimeBomb>()) bombs_.push_back(b);
    for (ComputerDestroy* c : object().world().find_all<ComputerDestroy>()) computers_.push_back(c);
    hostages_.clear();
    for (Hostage* h : object().world().find_all<Hostage>(true)) hostages_.push_back(h);
    traps_.clear();
    for (MonsterItemTrap* t : object().world().find_all<MonsterItemTrap>()) traps_.push_back(t);
}

// A hostage is never shot: no trigger while one kneels or runs near the line
// of fire, before the target or behind it (where a miss goes on), with room
// for the spread that grows with the range.
bool Autopilot::hostage_in_line() const {
    // Farther than any gun of the autopilot's carries.
    constexpr float kFireReach = 300;
    const mf::Vec3 from = eye();
    const mf::Vec3 fwd = camera_forward();
    for (const auto& h : hostages_) {
        const Hostage* hostage = h.get();
        if (!hostage || hostage->isDead || !hostage->object().active_in_hierarchy()) continue;
        const mf::Vec3 feet = hostage->object().transform().position();
        for (const float up : {0.4f, 0.9f, 1.4f}) {
            const mf::Vec3 p = feet + mf::Vec3(0.f, up, 0.f);
            const float along = mf::dot(p - from, fwd);
            if (along < 0 || along > kFireReach) continue;
            if (mf::distance(p, from + fwd * along) < 0.8f + 0.03f * along) return true;
        }
    }
    return false;
}

bool Autopilot::objective_pending() {
    if (objectives_mesh_ != mf::navigation().navmesh()) find_objectives();
    for (const auto& h : bombs_)
        if (const TimeBomb* b = h.get(); b && !b->IsDifuseBump && marked(b->MMIcon)) return true;
    for (const auto& h : computers_)
        if (const ComputerDestroy* c = h.get(); c && !c->Firecomplete && marked(c->MMIcon)) return true;
    for (const auto& h : traps_)
        if (const MonsterItemTrap* t = h.get(); t && !t->activated() && t->object().active_in_hierarchy()) return true;
    return false;
}

bool Autopilot::objectives() {
    if (!objective_pending()) return false;
    const mf::Vec3 me = feet();
    mf::SceneObject* best = nullptr;
    bool best_is_bomb = false;
    float best_d = 1e9f;
    for (const auto& h : bombs_)
        if (TimeBomb* b = h.get(); b && !b->IsDifuseBump && marked(b->MMIcon)) {
            const float d = mf::distance(b->object().transform().position(), me);
            if (d < best_d) best_d = d, best = &b->object(), best_is_bomb = true;
        }
    for (const auto& h : computers_)
        if (ComputerDestroy* c = h.get(); c && !c->Firecomplete && marked(c->MMIcon)) {
            const float d = mf::distance(c->object().transform().position(), me);
            if (d < best_d) best_d = d, best = &c->object(), best_is_bomb = false;
        }
    MonsterItemTrap* trap = nullptr;
    for (const auto& h : traps_)
        if (MonsterItemTrap* t = h.get(); t && !t->activated() && t->object().active_in_hierarchy()) {
            const float d = mf::distance(t->object().transform().position(), me);
            if (d < best_d) best_d = d, best = &t->object(), trap = t;
        }
    if (!best) return false;
    const mf::Vec3 at = best->transform().position();
    const mf::Vec2 saved = aim_offset_;
    if (trap) {
        trigger(false, 0);
        if (mf::length(flat(at - me)) > kTrapStandOff) {
            go_to(at, false);
            return true;
        }
        // Standing by it: look at it and press USE once the crosshair is on it.
        aim_offset_ = mf::Vec2(0.f);
        turn_towards(aim_point(*best, nullptr));
        aim_offset_ = saved;
        const FPSPlayer* p = player.get();
        const double now = mf::now();
        if (p && p->looking_at() == best && now >= next_use_at_) {
            tap("Use");
            next_use_at_ = now + kUseLockout;
        }
        return true;
    }
    if (best_is_bomb) {
        trigger(false, 0);
        if (mf::length(flat(at - me)) > kBombStandOff) {
            go_to(at, false);
            return true;
        }
        // Standing by it: look at the case and hold still while the bar fills.
        aim_offset_ = mf::Vec2(0.f);
        turn_towards(aim_point(*best, "timeBomb"));
        aim_offset_ = saved;
        return true;
    }
    const mf::Vec3 aim = aim_point(*best, nullptr);
    const float dist = mf::distance(eye(), aim);
    if (dist > kComputerRange || !line_of_sight(eye(), aim, best)) {
        trigger(false, 0);
        go_to(at, false);
        return true;
    }
    turn_towards(aim);
    trigger(on_target(aim, std::max(1.f, std::atan2(0.25f, dist) * 57.2958f)), dist);
    return true;
}

}  // namespace game
