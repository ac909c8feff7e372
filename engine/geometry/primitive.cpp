#include "engine/geometry/primitive.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/core/component_list.hpp"
#include "engine/core/object.hpp"

namespace mf {

namespace {

// Adds the quad a-b-c-d (counter-clockwise seen from outside) as two triangles.
void quad(std::vector<Triangle>& out, Vec3 a, Vec3 b, Vec3 c, Vec3 d) {
    // Both halves turn the same way around the shared diagonal a-c, so a flat quad gives two equal
    // normals.
    out.push_back({a, b, c});
    out.push_back({a, c, d});
}

void box(std::vector<Triangle>& out, Vec3 h) {
    // h holds half extents. Corners 0-3 lie on -Z and 4-7 repeat them on +Z, so p[i + 4] is
    // straight across from p[i].
    const Vec3 p[8] = {{-h.x, -h.y, -h.z}, {h.x, -h.y, -h.z}, {h.x, h.y, -h.z}, {-h.x, h.y, -h.z},
                       {-h.x, -h.y, h.z},  {h.x, -h.y, h.z},  {h.x, h.y, h.z},  {-h.x, h.y, h.z}};
    quad(out, p[0], p[3], p[2], p[1]);  // -Z
    quad(out, p[4], p[5], p[6], p[7]);  // +Z
    quad(out, p[0], p[4], p[7], p[3]);  // -X
    quad(out, p[1], p[2], p[6], p[5]);  // +X
    quad(out, p[3], p[7], p[6], p[2]);  // +Y
    quad(out, p[0], p[1], p[5], p[4]);  // -Y
}

// There is no -Z face, because the height there is zero. Size {4, 2, 6} arrives as h = {2, 1, 3},
// and the slope climbs from y = -1 at z = -3 to y = 1 at z = 3.
void wedge(std::vector<Triangle>& out, Vec3 h) {
    // Bottom rectangle at y = -h.y; the top edge at +Z, height +h.y.
    const Vec3 b0{-h.x, -h.y, -h.z}, b1{h.x, -h.y, -h.z}, b2{h.x, -h.y, h.z}, b3{-h.x, -h.y, h.z};
    const Vec3 t2{h.x, h.y, h.z}, t3{-h.x, h.y, h.z};
    quad(out, b0, b1, b2, b3);  // bottom
    quad(out, b3, b2, t2, t3);  // back wall (+Z)
    quad(out, b0, t3, t2, b1);  // slope
    out.push_back({b0, b3, t3});  // -X side
    out.push_back({b1, t2, b2});  // +X side
}

void cylinder(std::vector<Triangle>& out, Vec3 size, int segments) {
    // Fewer than three sides encloses no volume, so 0 or a negative count becomes a triangular
    // prism.
    const int n = std::clamp(segments, 3, 128);
    const float r = size.x * 0.5f, hy = size.y * 0.5f;
    auto ring = [&](int i, float y) {
        // The wrap makes the last slice end on exactly the first slice's corners; cos and sin of a
        // rounded full turn could leave a hairline gap.
        const float a = 2.f * std::numbers::pi_v<float> * static_cast<float>(i % n) / static_cast<float>(n);
        return Vec3{r * std::cos(a), y, r * std::sin(a)};
    };
    const Vec3 top{0, hy, 0}, bottom{0, -hy, 0};
    for (int i = 0; i < n; ++i) {
        // Each slice adds two wall triangles and one per cap, so 16 segments give 64 triangles.
        const Vec3 b0 = ring(i, -hy), b1 = ring(i + 1, -hy), t0 = ring(i, hy), t1 = ring(i + 1, hy);
        quad(out, b0, t0, t1, b1);
        out.push_back({top, t1, t0});
        out.push_back({bottom, b0, b1});
    }
}

}  // namespace

std::vector<Triangle> primitive_triangles(PrimitiveShape shape, Vec3 size, int segments) {
    std::vector<Triangle> out;
    // A negative size component builds the same solid as its positive value.
    const Vec3 h = glm::abs(size) * 0.5f;
    switch (shape) {
        case PrimitiveShape::box: box(out, h); break;
        case PrimitiveShape::wedge: wedge(out, h); break;
        // This builder halves the size itself, so it gets full extents where the other two get h.
        case PrimitiveShape::cylinder: cylinder(out, glm::abs(size), segments); break;
    }
    // Keep the outward rule whatever the construction above did: each shape
    // is convex, so the mean of its corners is inside it.
    Vec3 inside{0.f};
    // Corners count once per triangle that uses them. The weighting is uneven, but a weighted mean
    // of a convex solid's corners still lies inside it.
    for (const Triangle& t : out) inside += t.a + t.b + t.c;
    if (!out.empty()) inside /= static_cast<float>(out.size() * 3);
    for (Triangle& t : out) {
        const Vec3 centroid = (t.a + t.b + t.c) / 3.f;
        // Only the sign matters, so the normal is not normalized. Swapping two corners reverses
        // the winding without moving the triangle.
        if (dot(cross(t.b - t.a, t.c - t.a), centroid - inside) < 0) std::swap(t.b, t.c);
    }
    return out;
}

void Primitive::reflect(TypeBuilder<Primitive>& t) {
    t.field("shape", &Primitive::shape)
        .field("size", &Primitive::size)
        .field("segments", &Primitive::segments)
        .field("walkable", &Primitive::walkable);
}

std::vector<Triangle> Primitive::local_triangles() const { return primitive_triangles(shape, size, segments); }

std::vector<Triangle> Primitive::world_triangles() const {
    std::vector<Triangle> tris = local_triangles();
    const Transform& tf = object().transform();
    for (Triangle& t : tris) {
        t.a = tf.transform_point(t.a);
        t.b = tf.transform_point(t.b);
        t.c = tf.transform_point(t.c);
    }
    return tris;
}

// The corners the triangles are made of, each once, handed to `fn`: the
// renderer asks for the bounds of every moving primitive every frame, so
// they are visited in place rather than collected (a box has 8 corners but
// 36 triangle corners).
template <class Fn>
void each_primitive_corner(PrimitiveShape shape, Vec3 size, int segments, Fn&& fn) {
    const Vec3 h = glm::abs(size) * 0.5f;
    switch (shape) {
        case PrimitiveShape::box:
            for (float x : {-h.x, h.x})
                for (float y : {-h.y, h.y})
                    for (float z : {-h.z, h.z}) fn(Vec3{x, y, z});
            break;
        case PrimitiveShape::wedge:
            for (float x : {-h.x, h.x}) {
                fn(Vec3{x, -h.y, -h.z});
                fn(Vec3{x, -h.y, h.z});
                fn(Vec3{x, h.y, h.z});
            }
            break;
        case PrimitiveShape::cylinder: {
            const int n = std::clamp(segments, 3, 128);
            const float r = std::abs(size.x) * 0.5f;
            for (int i = 0; i < n; ++i) {
                const float a = 2.f * std::numbers::pi_v<float> * static_cast<float>(i) / static_cast<float>(n);
                fn(Vec3{r * std::cos(a), -h.y, r * std::sin(a)});
                fn(Vec3{r * std::cos(a), h.y, r * std::sin(a)});
            }
            break;
        }
    }
}

std::vector<Vec3> primitive_corners(PrimitiveShape shape, Vec3 size, int segments) {
    std::vector<Vec3> out;
    each_primitive_corner(shape, size, segments, [&](Vec3 c) { out.push_back(c); });
    return out;
}

// Allocates nothing: a primitive riding a mover is re-bounded every frame.
Bounds Primitive::world_bounds() const {
    const Transform& tf = object().transform();
    Bounds b{};
    bool any = false;
    each_primitive_corner(shape, size, segments, [&](Vec3 c) {
        const Vec3 w = tf.transform_point(c);
        if (any) b.encapsulate(w);
        else b = {w, w};
        any = true;
    });
    return any ? b : Bounds::from_center_size(tf.position(), Vec3(0.f));
}

void register_geometry_types() { register_type<Primitive>(); }

void Primitive::on_enable() { join_component_list(*this); }
void Primitive::on_disable() { leave_component_list(*this); }

}  // namespace mf
