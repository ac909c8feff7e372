#pragma once
// Rigidbody: makes its object (and the colliders below it) a simulated body.
// Force calls accumulate and apply at the start of the next step, after any
// velocity write, so writing a velocity never drops a pending impulse.
#include <cstdint>

#include "engine/core/component.hpp"
#include "engine/core/transform.hpp"
#include "engine/math/math.hpp"
#include "engine/physics/physics_types.hpp"

namespace mf {

class Rigidbody : public Component {
public:
    static constexpr const char* type_name = "Rigidbody";
    static void reflect(TypeBuilder<Rigidbody>& t);

    float mass = 1.f;
    bool use_gravity = true;
    bool is_kinematic = false;
    bool freeze_rotation = false;
    float max_angular_velocity = 7.f;
    float drag = 0.f;
    float angular_drag = 0.f;
    bool continuous = false;  // swept-sphere CCD for small fast bodies

    // The mass the simulation uses: `mass` raised to a small floor, or 1 for a
    // NaN, negative or enormous one (said once in the log). Code that derives
    // forces from the mass reads this, not the field.
    float effective_mass() const;

    Vec3 velocity() const { return velocity_; }
    void set_velocity(Vec3 v);
    Vec3 angular_velocity() const { return angular_velocity_; }  // rad/s, world space
    void set_angular_velocity(Vec3 w);

    void add_force(Vec3 v, ForceMode mode = ForceMode::force);
    void add_force_at(Vec3 v, Vec3 point, ForceMode mode = ForceMode::force);
    void add_torque(Vec3 v, ForceMode mode = ForceMode::force, Space space = Space::world);
    // Pushes away from `centre` at the collider point nearest to it, fading
    // linearly to 0 at `radius` (0 = no fade), lifted by `upward_mod`.
    void add_blast_impulse(float force, Vec3 centre, float radius, float upward_mod = 0.f,
                           ForceMode mode = ForceMode::impulse);

    // World centre of mass (the object's origin for a body without colliders).
    Vec3 world_center_of_mass() const;

    void on_enable() override;
    void on_disable() override;

private:
    friend class PhysicsWorld;

    struct Pending {
        Vec3 impulse{0.f}, velocity_change{0.f}, force{0.f}, acceleration{0.f};
        Vec3 angular_impulse{0.f}, angular_velocity_change{0.f}, torque{0.f}, angular_acceleration{0.f};
        bool any = false;
    };
    void accumulate_linear(Vec3 v, ForceMode mode);
    void accumulate_angular(Vec3 v, ForceMode mode);

    Vec3 velocity_{0.f};
    Vec3 angular_velocity_{0.f};
    bool velocity_written_ = false;
    Pending pending_;
    mutable bool refused_mass_said_ = false;
    mutable std::uint32_t refused_mass_bits_ = 0;
};

}  // namespace mf
