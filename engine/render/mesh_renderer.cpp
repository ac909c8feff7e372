/*
 * Chooses the material, the local triangles and the world bounds for one drawn object, falling
 * back from the renderer's own fields to the object's tag or its Primitive. Enabling puts the
 * renderer in the world's render list, whose present pass reads bounds() and stores the visibility
 * flag; disabling takes it out. Materials come from the shared library until materials() is first
 * called, and after that the private copy wins.
 */
#include "engine/render/mesh_renderer.hpp"

#include <cmath>
#include <utility>

#include <glm/gtc/constants.hpp>

#include "engine/core/object.hpp"
#include "engine/render/render_state.hpp"

namespace mf {

void MeshRenderer::reflect(TypeBuilder<MeshRenderer>& t) {
    t.field("material", &MeshRenderer::material)
        .field("mesh", &MeshRenderer::mesh)
        .field("shadow_mode", &MeshRenderer::shadow_mode)
        .field("bounds_size", &MeshRenderer::bounds_size);
}

void MeshRenderer::on_create() { render_state(object().world()); }
void MeshRenderer::on_enable() { join_render_list(*this); }
void MeshRenderer::on_disable() { leave_render_list(*this); }

const Material& MeshRenderer::shared_material() const {
    const MaterialLibrary& lib = render_state(object().world()).materials();
    return material.empty() ? lib.for_tag(object().tag()) : lib.get(material.name);
}

std::span<Material> MeshRenderer::materials() {
    // The copy is taken once, so a later change to the material field or the object's tag no
    // longer alters what this renderer draws.
    if (own_.empty()) own_.push_back(shared_material());
    return own_;
}

const Material& MeshRenderer::draw_material() const { return own_.empty() ? shared_material() : own_.front(); }

namespace {

// A low-poly ball of diameter 1; each face wound to point away from the centre.
std::vector<Triangle> unit_sphere() {
    constexpr int kSides = 10, kRings = 6;
    const auto at = [](int ring, int side) {
        // Ring 0 lies at the bottom pole (-pi/2), ring 3 on the equator and ring 6 at the top
        // pole.
        const float lat = glm::pi<float>() * (static_cast<float>(ring) / kRings - 0.5f);
        const float lon = glm::two_pi<float>() * static_cast<float>(side) / kSides;
        return Vec3{std::cos(lat) * std::cos(lon), std::sin(lat), std::cos(lat) * std::sin(lon)} * 0.5f;
    };
    std::vector<Triangle> out;
    const auto add = [&](Vec3 a, Vec3 b, Vec3 c) {
        if (length(cross(b - a, c - a)) < 1e-6f) return;  // collapsed at a pole
        Triangle t{a, b, c};
        // The ball is centred on the origin, so a + b + c points outward; a negative product means
        // the face winds inward, and swapping two corners turns it round.
        if (dot(cross(b - a, c - a), a + b + c) < 0) std::swap(t.b, t.c);
        out.push_back(t);
    };
    for (int r = 0; r < kRings; ++r)
        for (int s = 0; s < kSides; ++s) {
            const Vec3 a = at(r, s), b = at(r, s + 1), c = at(r + 1, s + 1), d = at(r + 1, s);
            add(a, b, c);
            add(a, c, d);
        }
    return out;
}

}  // namespace

std::vector<Triangle> MeshRenderer::local_triangles() const {
    if (mesh.empty()) {
        if (const Primitive* p = object().get<Primitive>()) return p->local_triangles();
        return {};
    }
    if (mesh.name == "Quad") {
        // Facing -Z, toward a camera that looks along +Z at it.
        const Vec3 a{-0.5f, -0.5f, 0}, b{-0.5f, 0.5f, 0}, c{0.5f, 0.5f, 0}, d{0.5f, -0.5f, 0};
        return {{a, b, c}, {a, c, d}};
    }
    if (mesh.name == "Sphere") return unit_sphere();
    if (mesh.name == "Plane") {
        // Facing up, like a floor tile.
        const Vec3 a{-0.5f, 0, -0.5f}, b{-0.5f, 0, 0.5f}, c{0.5f, 0, 0.5f}, d{0.5f, 0, -0.5f};
        return {{a, b, c}, {a, c, d}};
    }
    // A name matched by no test, "Box" among them, ends up as the unit box.
    PrimitiveShape shape = PrimitiveShape::box;
    if (mesh.name == "Wedge") shape = PrimitiveShape::wedge;
    else if (mesh.name == "Cylinder") shape = PrimitiveShape::cylinder;
    return primitive_triangles(shape, Vec3{1.f}, 12);
}

Bounds transformed_bounds(const Mat4& m, Vec3 lo, Vec3 hi) {
    Bounds b;
    for (int i = 0; i < 8; ++i) {
        // The low three bits of i pick hi or lo per axis: i = 5 gives hi.x, lo.y, hi.z. Under
        // rotation any corner can be the extreme one, so all eight are needed.
        const Vec3 corner{i & 1 ? hi.x : lo.x, i & 2 ? hi.y : lo.y, i & 4 ? hi.z : lo.z};
        const Vec3 w = Vec3(m * Vec4(corner, 1.f));
        if (i == 0) b = {w, w};
        else b.encapsulate(w);
    }
    return b;
}

Bounds MeshRenderer::bounds() const {
    if (mesh.empty())
        if (const Primitive* p = object().get<Primitive>()) return p->world_bounds();
    const Vec3 h = bounds_size * 0.5f;
    return transformed_bounds(object().transform().world_matrix(), -h, h);
}

}  // namespace mf
