#pragma once
// The collider shapes. Sizes are in the object's local space; the object's
// scale applies on top.
#include <vector>

#include "engine/core/types.hpp"
#include "engine/geometry/primitive.hpp"
#include "engine/physics/collider.hpp"

namespace mf {

class BoxCollider : public Collider {
public:
    static constexpr const char* type_name = "BoxCollider";
    static void reflect(TypeBuilder<BoxCollider>& t);
    static constexpr float kDefaultSize = 1.f;
    Vec3 size{kDefaultSize};
    Bounds local_bounds() const override;
};

class SphereCollider : public Collider {
public:
    static constexpr const char* type_name = "SphereCollider";
    static void reflect(TypeBuilder<SphereCollider>& t);
    static constexpr float kDefaultRadius = 0.5f;
    float radius = kDefaultRadius;
    Bounds local_bounds() const override;
};

// Y axis; height is the full length, caps included (never below 2 × radius).
class CapsuleCollider : public Collider {
public:
    static constexpr const char* type_name = "CapsuleCollider";
    static void reflect(TypeBuilder<CapsuleCollider>& t);
    static constexpr float kDefaultRadius = 0.5f;
    static constexpr float kDefaultHeight = 2.f;
    float radius = kDefaultRadius;
    float height = kDefaultHeight;
    Bounds local_bounds() const override;
};

// A static triangle mesh; on a body it becomes its convex hull. The triangles
// come from set_triangles(), or else from the Primitive on the same object.
class MeshCollider : public Collider {
public:
    static constexpr const char* type_name = "MeshCollider";
    static void reflect(TypeBuilder<MeshCollider>& t);

    void set_triangles(std::vector<Triangle> tris);
    // Local space, outward winding.
    std::vector<Triangle> triangles() const;
    // Bumped when the triangles are replaced.
    std::uint32_t revision() const { return revision_; }
    bool explicit_triangles() const { return explicit_; }
    Bounds local_bounds() const override;

private:
    std::vector<Triangle> triangles_;
    bool explicit_ = false;
    std::uint32_t revision_ = 0;
};

}  // namespace mf
