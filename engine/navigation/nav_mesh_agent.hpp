#pragma once
// NavMeshAgent: moves its object over the navmesh as a member of the Detour
// crowd. Paths are computed inside set_destination, so has_path() answers at
// once. An agent that is disabled, or that found no mesh within reach when it
// was enabled, ignores every call.
#include <vector>

#include "engine/core/component.hpp"
#include "engine/math/math.hpp"

namespace mf {

class Navigation;

class NavMeshAgent : public Component {
public:
    static constexpr const char* type_name = "NavMeshAgent";
    static void reflect(TypeBuilder<NavMeshAgent>& t);

    float speed = 3.5f;
    float acceleration = 8.f;
    float angular_speed = 120.f;  // degrees per second, turning toward the walk direction
    float radius = 0.4f;
    float height = 1.8f;
    float stopping_distance = 0.f;

    bool is_on_navmesh() const { return crowd_index_ >= 0; }
    // The Detour crowd slot (-1 off the mesh), for tools and benchmarks.
    int crowd_slot() const { return crowd_index_; }
    // False (and no path) when the destination cannot be reached even partly.
    bool set_destination(Vec3 target);
    bool has_path() const { return has_path_; }
    // The destination on the mesh (the reachable end for partial paths).
    Vec3 destination() const { return destination_; }
    bool path_partial() const { return partial_; }
    std::vector<Vec3> path_corners() const;
    float remaining_distance() const;
    void stop();
    void resume();
    bool is_stopped() const { return stopped_; }
    Vec3 velocity() const;
    // Teleports onto the mesh; false (nothing changes) when no mesh is near `p`.
    bool warp(Vec3 p);

    void on_enable() override;
    void on_disable() override;

private:
    friend class Navigation;

    void joined(int crowd_index);
    void left();
    void after_crowd_update(float dt);
    void push_params();
    void request_move() const;
    void halt() const;
    Navigation* nav() const;

    int crowd_index_ = -1;
    bool has_path_ = false;
    bool partial_ = false;
    bool stopped_ = false;
    bool arrived_ = false;
    Vec3 destination_{0.f};
    std::uint64_t destination_poly_ = 0;
    std::vector<Vec3> planned_corners_;  // until the crowd has its own corridor
    struct Applied {
        float speed, acceleration, radius, height;
        bool operator==(const Applied&) const = default;
    };
    Applied applied_{};
};

}  // namespace mf
