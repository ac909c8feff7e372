#pragma once
// SkinnedMeshRenderer: draws a skinned mesh whose bones are named child
// objects of its own object, found by path ("Hips/Spine/Chest"), so clips
// animate them like any other child. The vertices are posed on the GPU: the
// CPU only reads the bones' world matrices, when the renderer (or a bounds
// query) asks for them, so a headless frame costs nothing here. Bounds come
// from per-bone boxes. A bone that is destroyed leaves its vertices where
// they were last posed.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/handle.hpp"
#include "engine/core/types.hpp"
#include "engine/math/math.hpp"
#include "engine/render/material.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "engine/render/skinned_mesh.hpp"

namespace mf {

class SceneObject;

class SkinnedMeshRenderer : public Component {
public:
    static constexpr const char* type_name = "SkinnedMeshRenderer";
    static void reflect(TypeBuilder<SkinnedMeshRenderer>& t);

    std::string model;  // content path, e.g. "models/zombie_skinned.json"
    AssetRef material;  // empty = the model's material, else the object's tag
    ShadowMode shadow_mode = ShadowMode::on;
    std::vector<Handle<SceneObject>> bones;  // one per mesh bone, in the mesh's order
    Handle<SceneObject> root_bone;           // the first bone without a parent bone

    // Builds the mesh and its bones when a model is set.
    void on_create() override;
    // In the render state's list while enabled.
    void on_enable() override;
    void on_disable() override;

    // Loads `model` and uses its mesh; false (and `error`) when it cannot load.
    bool build(std::string* error = nullptr);
    // Uses `mesh`, binding each bone to the child at its path, made at its rest
    // pose where there is none yet.
    void set_mesh(std::shared_ptr<const SkinnedMeshData> mesh);
    const SkinnedMeshData* mesh() const { return mesh_.get(); }
    const std::shared_ptr<const SkinnedMeshData>& shared_mesh() const { return mesh_; }

    // Each bone's world matrix as the scene holds it now.
    const std::vector<Mat4>& bone_matrices() const;
    // Three rows per bone of its skin matrix (bone world x inverse bind pose,
    // mesh rest space to world space): the palette the vertex shader reads.
    const std::vector<Vec4>& palette() const;
    // The world box around the posed mesh, from the bones alone.
    Bounds bounds() const;
    // The mesh posed on the CPU in world space (face normals recomputed): the
    // reference the GPU is held to. Tests and tools only; frames never call it.
    std::vector<MeshVertex> vertices() const;

    const Material& draw_material() const;

private:
    SceneObject& make_bone(std::size_t index);

    // Refreshes the caches when anything in the scene moved since they were filled.
    void refresh() const;

    std::shared_ptr<const SkinnedMeshData> mesh_;
    std::string model_material_;
    // Per bone: the bone it hangs from (-1: this object) when the mesh was set;
    // a bone moved elsewhere since is read through its own parent chain.
    std::vector<int> parent_bone_;
    // Caches keyed by the scene revision; bone matrices are kept for bones that went away.
    mutable std::vector<Mat4> bone_world_;
    mutable std::vector<Vec4> palette_;
    mutable Bounds bounds_{};
    mutable std::uint64_t revision_ = 0;
};

}  // namespace mf
