#pragma once
// SkinnedMeshRenderer: draws a skinned mesh whose bones are named child
// objects of its own object, found by path ("Hips/Spine/Chest"), so clips
// animate them like any other child. After animation each frame it poses the
// mesh on the CPU into world space; the GL renderer draws that. A bone that
// is destroyed leaves its vertices where they last were.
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
    // Poses the mesh once animation has written the bones.
    void on_after_frame() override { skin(); }

    // Loads `model` and uses its mesh; false (and `error`) when it cannot load.
    bool build(std::string* error = nullptr);
    // Uses `mesh`, binding each bone to the child at its path, made at its rest
    // pose where there is none yet.
    void set_mesh(std::shared_ptr<const SkinnedMeshData> mesh);
    const SkinnedMeshData* mesh() const { return mesh_.get(); }

    // Poses the vertices from the bones' current world transforms.
    void skin();
    // The posed vertices in world space, as of the last skin().
    const std::vector<MeshVertex>& vertices() const { return skinned_; }
    Bounds bounds() const;

    const Material& draw_material() const;

private:
    SceneObject& make_bone(std::size_t index);

    std::shared_ptr<const SkinnedMeshData> mesh_;
    std::string model_material_;
    std::vector<Mat4> bone_world_;  // last seen, kept for bones that went away
    std::vector<MeshVertex> skinned_;
};

}  // namespace mf
