#pragma once
// Collider: the shape an object contributes to the physics world. The enabled
// flag is the component's own; a disabled collider takes part in nothing.
// Its attached body is the nearest ancestor-or-self with a live Rigidbody.
#include "engine/core/component.hpp"
#include "engine/math/math.hpp"
#include "engine/physics/physics_types.hpp"

namespace mf {

class Rigidbody;

class Collider : public Component {
public:
    static constexpr const char* type_name = "Collider";
    static void reflect(TypeBuilder<Collider>& t);

    bool is_trigger = false;
    Vec3 center{0.f};  // local space of the object
    PhysicMaterial material;

    // World-space box around the shape (the object's transform applied).
    Bounds bounds() const;
    Rigidbody* attached_body() const;

    // Local-space box around the shape, scale not applied.
    virtual Bounds local_bounds() const = 0;

    void on_enable() override;
    void on_disable() override;
};

}  // namespace mf
