#pragma once
// Vertex data for the GL renderer, built on the CPU: flat-shaded (each
// triangle carries its own face normal), colour per vertex so one buffer can
// hold many differently coloured solids.
#include <vector>

#include "engine/geometry/primitive.hpp"
#include "engine/math/math.hpp"

namespace mf {

struct MeshVertex {
    Vec3 position;
    Vec3 normal;
    Vec4 color;
};

// Appends the triangles transformed by `model` (normals by its inverse transpose).
void append_flat(std::vector<MeshVertex>& out, const std::vector<Triangle>& tris, const Mat4& model, Color color);

Mat4 identity_matrix();

}  // namespace mf
