/*
 * Bakes triangles into a growing vertex list: the model matrix moves the corners, and the three
 * corners of a triangle share one face normal and one colour.
 */
#include "engine/render/mesh_data.hpp"

namespace mf {

void append_flat(std::vector<MeshVertex>& out, const std::vector<Triangle>& tris, const Mat4& model, Color color) {
    // Under uneven scale the plain matrix would tilt normals off their faces. The inverse needs a
    // model without a zero scale.
    const glm::mat3 normal_matrix = glm::transpose(glm::inverse(glm::mat3(model)));
    // A mirrored transform turns triangles inside out; swap two corners back.
    const bool mirrored = glm::determinant(glm::mat3(model)) < 0;
    const Vec4 c{color.r, color.g, color.b, color.a};
    out.reserve(out.size() + tris.size() * 3);
    for (const Triangle& t : tris) {
        const Vec3 n = normalized(normal_matrix * t.normal());
        const Vec3 a = Vec3(model * Vec4(t.a, 1.f));
        const Vec3 b = Vec3(model * Vec4(t.b, 1.f));
        const Vec3 d = Vec3(model * Vec4(t.c, 1.f));
        out.push_back({a, n, c});
        out.push_back({mirrored ? d : b, n, c});
        out.push_back({mirrored ? b : d, n, c});
    }
}

Mat4 identity_matrix() { return Mat4(1.f); }

}  // namespace mf
