#pragma once
// What collision callbacks and queries report.
#include <vector>

#include "engine/core/handle.hpp"
#include "engine/math/math.hpp"

namespace mf {

class Collider;
class Rigidbody;
class SceneObject;

struct ContactPoint {
    Vec3 point{0.f};
    Vec3 normal{0.f};  // from the other collider toward the receiver
};

struct Collision {
    Handle<Collider> collider;   // the other side
    Handle<SceneObject> object;  // the other collider's object
    Handle<Rigidbody> body;      // the other side's attached body (may be empty)
    std::vector<ContactPoint> contacts;
};

struct RaycastHit {
    Handle<Collider> collider;
    Handle<SceneObject> object;
    Handle<Rigidbody> body;
    Vec3 point{0.f};
    Vec3 normal{0.f};
    float distance = 0.f;
    explicit operator bool() const { return static_cast<bool>(collider); }
};

}  // namespace mf
