#pragma once
// Primitive: level geometry made of simple solids declared in scene data.
// Each gives its triangles (for the static collider, the navmesh bake and,
// later, the mesh the renderer draws).
//
//   { "type": "Primitive", "shape": "Wedge", "size": [4, 2, 6] }
//
// Box: centred on the object, `size` = full extents.
// Wedge: a ramp inside the same box, rising along +Z from height 0 at -Z to
//   size.y at +Z (slope angle = atan(size.y / size.z)).
// Cylinder: Y axis, diameter size.x (size.z ignored), height size.y, centred.
#include <vector>

#include "engine/core/component.hpp"
#include "engine/math/math.hpp"

namespace mf {

enum class PrimitiveShape { box, wedge, cylinder };

template <>
struct EnumNames<PrimitiveShape> {
    static constexpr std::pair<const char*, int> values[] = {{"Box", 0}, {"Wedge", 1}, {"Cylinder", 2}};
};

struct Triangle {
    Vec3 a, b, c;
    // Outward: mf::cross(b - a, c - a) points out of the solid.
    Vec3 normal() const { return normalized(cross(b - a, c - a)); }
};

class Primitive : public Component {
public:
    static constexpr const char* type_name = "Primitive";
    static void reflect(TypeBuilder<Primitive>& t);

    PrimitiveShape shape = PrimitiveShape::box;
    Vec3 size{1.f, 1.f, 1.f};
    int segments = 16;  // cylinder sides
    // Walkable by navigation agents (bakes into the navmesh when on a walkable layer).
    bool walkable = true;

    // Triangles in the object's local space (scale not applied).
    std::vector<Triangle> local_triangles() const;
    // Triangles in world space (the object's full transform, scale included).
    std::vector<Triangle> world_triangles() const;
    Bounds world_bounds() const;

    // In the world's list of enabled primitives (the renderer draws from it) while enabled.
    void on_enable() override;
    void on_disable() override;
};

// Local-space triangles of a shape, shared by tools and tests.
std::vector<Triangle> primitive_triangles(PrimitiveShape shape, Vec3 size, int segments);
// The distinct corners of those triangles (what bounds need).
std::vector<Vec3> primitive_corners(PrimitiveShape shape, Vec3 size, int segments);

void register_geometry_types();

}  // namespace mf
