/*
 * Gives each collider shape its reflected fields and its local bounds, with the collider's centre
 * offset included. Mesh bounds are computed from whatever triangles() yields at that moment, so
 * they follow the same choice of source.
 */
#include "engine/physics/shapes.hpp"

#include <algorithm>

#include "engine/core/object.hpp"

namespace mf {

void BoxCollider::reflect(TypeBuilder<BoxCollider>& t) { t.base<Collider>().field("size", &BoxCollider::size); }
void SphereCollider::reflect(TypeBuilder<SphereCollider>& t) {
    t.base<Collider>().field("radius", &SphereCollider::radius);
}
void CapsuleCollider::reflect(TypeBuilder<CapsuleCollider>& t) {
    t.base<Collider>().field("radius", &CapsuleCollider::radius).field("height", &CapsuleCollider::height);
}
void MeshCollider::reflect(TypeBuilder<MeshCollider>& t) { t.base<Collider>(); }

Bounds BoxCollider::local_bounds() const { return Bounds::from_center_size(center, size); }

Bounds SphereCollider::local_bounds() const { return Bounds::from_center_size(center, Vec3(2.f * radius)); }

Bounds CapsuleCollider::local_bounds() const {
    // A height below the diameter counts as the diameter: radius 0.5 with height 0.6 is 1 tall.
    return Bounds::from_center_size(center, {2.f * radius, std::max(height, 2.f * radius), 2.f * radius});
}

void MeshCollider::set_triangles(std::vector<Triangle> tris) {
    triangles_ = std::move(tris);
    // From here on the Primitive is ignored, even if the new list is empty.
    explicit_ = true;
    ++revision_;
}

std::vector<Triangle> MeshCollider::triangles() const {
    if (explicit_) return triangles_;
    if (const Primitive* p = object().get<Primitive>()) return p->local_triangles();
    return {};
}

Bounds MeshCollider::local_bounds() const {
    const std::vector<Triangle> tris = triangles();
    // Without triangles the bounds shrink to a point at the centre.
    if (tris.empty()) return {center, center};
    // Starts from a real vertex, since starting at zero would stretch the box to the origin.
    Bounds b{tris[0].a, tris[0].a};
    for (const Triangle& t : tris) {
        b.encapsulate(t.a);
        b.encapsulate(t.b);
        b.encapsulate(t.c);
    }
    b.min += center;
    b.max += center;
    return b;
}

}  // namespace mf
