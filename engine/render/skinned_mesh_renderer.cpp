/*
 * Ties a skinned mesh to the scene objects that serve as its bones and turns their transforms into
 * the matrices, palette and box used for drawing. build loads the model and hands its mesh to
 * set_mesh, which finds or creates the bones and resets the caches. bone_matrices, palette and
 * bounds then read those caches through refresh, which recomputes them when the scene revision has
 * changed. The lists bones, parent_bone_ and bone_world_ run in parallel in the mesh's bone order,
 * and the code relies on parents standing before their children.
 */
#include "engine/render/skinned_mesh_renderer.hpp"

#include <algorithm>
#include <utility>

#include <glm/gtc/matrix_access.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/base/log.hpp"
#include "engine/core/object.hpp"
#include "engine/core/transform.hpp"
#include "engine/core/world.hpp"
#include "engine/render/render_state.hpp"

namespace mf {

void SkinnedMeshRenderer::reflect(TypeBuilder<SkinnedMeshRenderer>& t) {
    t.field("model", &SkinnedMeshRenderer::model)
        .field("material", &SkinnedMeshRenderer::material)
        .field("shadow_mode", &SkinnedMeshRenderer::shadow_mode)
        .field("bones", &SkinnedMeshRenderer::bones)
        .field("root_bone", &SkinnedMeshRenderer::root_bone);
}

void SkinnedMeshRenderer::on_create() {
    render_state(object().world());
    if (model.empty()) return;
    std::string error;
    if (!build(&error)) log_engine("{}: {}", object().name(), error);
}

void SkinnedMeshRenderer::on_enable() { join_render_list(*this); }
void SkinnedMeshRenderer::on_disable() { leave_render_list(*this); }

// Fails before touching model_material_ or the mesh, so whatever was in use before stays in use.
// The message goes through a local string because `error` may be null.
bool SkinnedMeshRenderer::build(std::string* error) {
    std::string why;
    const auto def = load_skinned_model(object().world().config().content_dir, model, &why);
    if (!def) {
        if (error) *error = std::move(why);
        return false;
    }
    model_material_ = def->material;
    set_mesh(build_skinned_mesh(*def));
    return true;
}

// Creates the missing bone i at its rest pose. Bind poses are in model space, so the parent's
// inverse bind pose turns this one into a local pose: a parent at height 0.95 and a bone at 1.10,
// both unrotated, give a local height of 0.15.
SceneObject& SkinnedMeshRenderer::make_bone(std::size_t i) {
    // Bones come parent-first, so the parent bone (or this object) is bound already.
    const std::string& path = mesh_->bone_paths[i];
    // "Hips/Spine/Chest" splits into the parent path "Hips/Spine" and the name "Chest"; a path
    // without a slash hangs directly from this object.
    const std::size_t slash = path.rfind('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    SceneObject* parent = &object();
    Mat4 local = mesh_->bind_poses[i];
    if (slash != std::string::npos) {
        const std::string parent_path = path.substr(0, slash);
        const auto it = std::find(mesh_->bone_paths.begin(), mesh_->bone_paths.end(), parent_path);
        const auto p = static_cast<std::size_t>(it - mesh_->bone_paths.begin());
        if (p < bones.size() && bones[p]) parent = bones[p].get();
        if (p < mesh_->inverse_bind_poses.size()) local = mesh_->inverse_bind_poses[p] * local;
    }
    SceneObject& bone = object().world().create_object(name, parent);
    // Column 3 holds the translation. Scale is not carried over, and quat_cast expects a pure
    // rotation, so bind poses must be free of scale.
    bone.transform().set_local_position(Vec3(local[3]));
    bone.transform().set_local_rotation(glm::quat_cast(glm::mat3(local)));
    return bone;
}

void SkinnedMeshRenderer::set_mesh(std::shared_ptr<const SkinnedMeshData> mesh) {
    mesh_ = std::move(mesh);
    bones.clear();
    root_bone = nullptr;
    bone_world_.clear();
    parent_bone_.clear();
    palette_.clear();
    // Without this reset, a mesh set within the same scene revision as the last refresh would keep
    // its empty palette.
    revision_ = 0;
    if (!mesh_) return;
    if (mesh_->bone_paths.size() > max_skin_bones)
        log_engine("{}: the mesh has {} bones, more than the {} a skinned mesh may have; it is not drawn",
                   object().name(), mesh_->bone_paths.size(), max_skin_bones);
    const Mat4 model_world = object().transform().world_matrix();
    for (std::size_t i = 0; i < mesh_->bone_paths.size(); ++i) {
        const std::string& path = mesh_->bone_paths[i];
        // A child already at the path is reused in its current pose, so make_bone runs just for
        // the gaps.
        SceneObject* bone = object().find_path(path);
        if (!bone) bone = &make_bone(i);
        bones.emplace_back(bone);
        if (!root_bone && bone->parent() == &object()) root_bone = Handle<SceneObject>(bone);
        // Searching below i is enough because parents come first. The comparison uses the live
        // scene parent, not the path, and -1 means that no earlier bone is the parent.
        int parent = -1;
        for (std::size_t j = 0; j < i; ++j)
            if (bones[j].get() == bone->parent()) parent = static_cast<int>(j);
        parent_bone_.push_back(parent);
        // Starts from the rest pose, so a bone lost before the first refresh still has a usable
        // matrix.
        bone_world_.push_back(model_world * mesh_->bind_poses[i]);
    }
}

void SkinnedMeshRenderer::refresh() const {
    if (!mesh_ || revision_ == scene_revision()) return;
    revision_ = scene_revision();
    // Parents come before children, so each bone's world matrix is its
    // parent's (already read) times its own local one: one product per bone.
    const SceneObject& self = object();
    const Mat4 model_world = self.transform().world_matrix();
    for (std::size_t i = 0; i < bones.size() && i < bone_world_.size(); ++i) {
        const SceneObject* bone = bones[i].get();
        // A lost bone keeps its last matrix, which still feeds the palette and the box below.
        if (!bone) continue;
        const SceneObject* parent = bone->parent();
        const int p = parent_bone_[i];
        // The two short products apply while the bone hangs where set_mesh found it; a bone moved
        // under another object takes its world matrix from its own transform.
        if (p < 0 && parent == &self)
            bone_world_[i] = model_world * bone->transform().local_matrix();
        else if (p >= 0 && parent == bones[static_cast<std::size_t>(p)].get())
            bone_world_[i] = bone_world_[static_cast<std::size_t>(p)] * bone->transform().local_matrix();
        else
            bone_world_[i] = bone->transform().world_matrix();
    }
    const std::vector<Mat4>& inverse_bind = mesh_->inverse_bind_poses;
    palette_.resize(bone_world_.size() * 3);
    for (std::size_t i = 0; i < bone_world_.size() && i < inverse_bind.size(); ++i) {
        // With the bones at rest and this object at the origin, unrotated and unscaled, this is
        // the identity; moving the object by 2 along x makes it a shift by 2.
        const Mat4 skin = bone_world_[i] * inverse_bind[i];
        // The fourth row of an affine matrix is 0, 0, 0, 1 and is left out. Bone 5 takes entries
        // 15 to 17.
        for (int r = 0; r < 3; ++r) palette_[i * 3 + r] = glm::row(skin, r);
    }
    bounds_ = posed_bounds(*mesh_, bone_world_);
}

// Returns the cache itself, so a later refresh changes what the caller sees and set_mesh empties
// it.
const std::vector<Mat4>& SkinnedMeshRenderer::bone_matrices() const {
    refresh();
    return bone_world_;
}

const std::vector<Vec4>& SkinnedMeshRenderer::palette() const {
    refresh();
    return palette_;
}

Bounds SkinnedMeshRenderer::bounds() const {
    // With nothing to pose, the box shrinks to the object's position.
    if (!mesh_ || bone_world_.empty()) {
        const Vec3 p = object().transform().position();
        return {p, p};
    }
    refresh();
    return bounds_;
}

std::vector<MeshVertex> SkinnedMeshRenderer::vertices() const {
    std::vector<MeshVertex> out;
    if (mesh_) skin_vertices(*mesh_, bone_matrices(), out);
    return out;
}

// Resolved on every call, so a new `material` or tag counts at once, while a new `model` needs
// build to replace model_material_.
const Material& SkinnedMeshRenderer::draw_material() const {
    const MaterialLibrary& lib = render_state(object().world()).materials();
    if (!material.empty()) return lib.get(material.name);
    if (!model_material_.empty()) return lib.get(model_material_);
    return lib.for_tag(object().tag());
}

}  // namespace mf
