#pragma once
// The one all-hits ray NPCs see and strike along: nearest hit first, trigger
// volumes left out (a water surface or a zone does not hide the player),
// and what counts as part of a body. Perception keeps a running tally of
// its passes, rays and time, which the horde benchmark reports as its share.
#include <chrono>
#include <cstdint>
#include <vector>

#include "engine/core/object.hpp"
#include "engine/math/math.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/collision.hpp"
#include "engine/physics/physics_types.hpp"
#include "engine/physics/physics_world.hpp"

namespace game {

// Whether `o` is `root` or lies below it (an NPC's own body parts, the player's colliders).
inline bool in_hierarchy(const mf::SceneObject* o, const mf::SceneObject* root) {
    for (; o; o = o->parent())
        if (o == root) return true;
    return false;
}

struct PerceptionTally {
    std::uint64_t passes = 0;         // sight and hearing checks (CanSeeTarget)
    std::uint64_t target_queries = 0;  // target choices (FindClosestTarget)
    std::uint64_t rays = 0;           // sight rays cast
    double seconds = 0;               // wall time spent in all of them
};
// Since the process started; readers take differences.
PerceptionTally& perception_tally();

// Adds the time of one perception step to the tally.
class PerceptionTimer {
public:
    PerceptionTimer() : start_(std::chrono::steady_clock::now()) {}
    ~PerceptionTimer() {
        perception_tally().seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
    }
    PerceptionTimer(const PerceptionTimer&) = delete;
    PerceptionTimer& operator=(const PerceptionTimer&) = delete;

private:
    std::chrono::steady_clock::time_point start_;
};

inline std::vector<mf::RaycastHit> sight_hits(mf::Vec3 from, mf::Vec3 dir, float distance, mf::LayerMask mask) {
    return mf::physics().ray_cast_all(from, dir, distance, {.mask = mask, .triggers = mf::TriggerMode::exclude});
}

}  // namespace game
