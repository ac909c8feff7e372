#pragma once
// MeshRenderer: draws its object's Primitive (or a built-in unit mesh) with a
// material. Objects with a Primitive and no MeshRenderer are drawn too, with
// the material their tag names; add a MeshRenderer to choose or tint one.
#include <span>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/types.hpp"
#include "engine/geometry/primitive.hpp"
#include "engine/math/math.hpp"
#include "engine/render/material.hpp"

namespace mf {

enum class ShadowMode { on, off, shadows_only };

template <>
struct EnumNames<ShadowMode> {
    static constexpr std::pair<const char*, int> values[] = {{"On", 0}, {"Off", 1}, {"ShadowsOnly", 2}};
};

class MeshRenderer : public Component {
public:
    static constexpr const char* type_name = "MeshRenderer";
    static void reflect(TypeBuilder<MeshRenderer>& t);

    AssetRef material;  // shared material by name; empty = by the object's tag
    // "Box", "Wedge", "Cylinder", "Sphere", "Plane" or "Quad" of unit size, scaled by the object;
    // empty = the object's Primitive.
    AssetRef mesh;
    ShadowMode shadow_mode = ShadowMode::on;
    // Local-space size of the bounds for objects without a Primitive.
    Vec3 bounds_size{1.f, 1.f, 1.f};

    // The material every renderer using it shares; never changed through here.
    const Material& shared_material() const;
    // This renderer's own copies, made from the shared material on first
    // access; writes never reach other renderers.
    std::span<Material> materials();
    bool has_own_materials() const { return !own_.empty(); }
    // What the renderer draws with: the own copy once there is one.
    const Material& draw_material() const;

    // Triangles in the object's local space (scale not applied).
    std::vector<Triangle> local_triangles() const;
    // World-space axis-aligned bounds.
    Bounds bounds() const;
    // The bounds touched the view of an enabled camera in the last present.
    bool is_visible() const { return visible_; }
    void set_visible(bool v) { visible_ = v; }

    // Makes sure the world has the render state whose pass computes visibility.
    void on_create() override;
    // In the render state's list while enabled.
    void on_enable() override;
    void on_disable() override;

private:
    std::vector<Material> own_;
    bool visible_ = false;
};

// Bounds of local-space points under a world matrix.
Bounds transformed_bounds(const Mat4& m, Vec3 local_min, Vec3 local_max);

}  // namespace mf
