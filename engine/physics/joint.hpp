#pragma once
// Joint: holds its object's Rigidbody to another body at a shared anchor, as a
// ragdoll's shoulder or knee does: the anchor stays joined, the bodies swing
// within a cone around `axis` and twist about it within a limit. The limits
// count from the pose the two bodies have when the joint enters the
// simulation, which is when one of them becomes dynamic: two kinematic bodies
// (a living, animated skeleton) cost the solver nothing.
#include "engine/core/component.hpp"
#include "engine/core/handle.hpp"
#include "engine/math/math.hpp"

namespace mf {

class Rigidbody;

class Joint : public Component {
public:
    static constexpr const char* type_name = "Joint";
    static void reflect(TypeBuilder<Joint>& t);

    Handle<Rigidbody> connected_body;  // empty: the nearest body above this object
    Vec3 anchor{0.f};                  // in this object's space
    Vec3 axis{0.f, 1.f, 0.f};          // twist axis, in this object's space
    float swing_limit = 45.f;          // degrees either way off the axis, 0..180
    float twist_limit = 20.f;          // degrees either way about the axis, 0..180
    bool enable_collision = false;     // the two joined bodies touch each other

    // The two bodies joined: this object's own and the other one (null when missing).
    Rigidbody* own_body() const;
    Rigidbody* other_body() const;
    // In the simulation now.
    bool simulated() const;

    void on_enable() override;
    void on_disable() override;
};

}  // namespace mf
