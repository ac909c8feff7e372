#pragma once
// Skinned meshes: one welded triangle mesh whose vertices follow up to four
// bones each, blended by weight. Skinned models are JSON under content/models/:
//   {"material": "Flesh", "blend": 0.08,
//    "bones": [{"name": "Hips", "position": [0, 0.95, 0]},
//              {"name": "Spine", "parent": "Hips", "position": [0, 0.15, 0], "tip": [0, 0.2, 0]}, ...],
//    "parts": [{"shape": "Box", "size": [0.4, 0.3, 0.2], "position": [0, 1.1, 0],
//               "color": [0.4, 0.5, 0.4], "bones": ["Spine", "Chest"]}, ...]}
// Bone position and rotation (Euler degrees) are relative to the parent bone;
// parts are placed in the model's space at the rest pose. Each vertex follows
// the nearest of its part's bones (all bones when the part lists none); bones
// within `blend` metres of the nearest share it, closer ones weighing more.
// A bone's reach runs from its origin to its `tip` (local; by default the
// middle of its children, or the origin itself for a leaf). At most
// `max_skin_bones` bones: the vertex shader's palette is sized for a phone GPU.
#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/math/math.hpp"
#include "engine/render/mesh_data.hpp"

namespace mf {

// Three uniform vectors a bone keeps 64 bones within the 256 vectors every
// OpenGL ES 3.0 vertex stage has, with room for the rest of the shader.
constexpr std::size_t max_skin_bones = 64;

struct SkinnedBoneDef {
    std::string name;
    std::string parent;  // another bone; empty = the model's object
    Vec3 position{0.f};
    Vec3 rotation{0.f};  // Euler degrees
    std::optional<Vec3> tip;
};

struct SkinnedPartDef {
    std::string shape;  // Box, Wedge or Cylinder
    Vec3 size{1.f};
    Vec3 position{0.f};
    Vec3 rotation{0.f};
    Color color = Color::white();
    std::vector<std::string> bones;  // empty = every bone
};

struct SkinnedModelDef {
    std::string path;
    std::string material;
    float blend = 0.08f;
    std::vector<SkinnedBoneDef> bones;  // parents before children
    std::vector<SkinnedPartDef> parts;
};

// Up to four bones per vertex; the weights add up to 1, unused slots weigh 0.
struct SkinWeights {
    std::array<int, 4> bone{0, 0, 0, 0};
    std::array<float, 4> weight{1.f, 0.f, 0.f, 0.f};
};

struct SkinnedMeshData {
    // Triangle list at the rest pose in the model's space, three per face.
    std::vector<MeshVertex> vertices;
    std::vector<SkinWeights> weights;  // one per vertex
    // Per bone: its path below the model's object and its rest pose in the
    // model's space, with that pose's inverse.
    std::vector<std::string> bone_paths;
    std::vector<Mat4> bind_poses;
    std::vector<Mat4> inverse_bind_poses;
    // Per bone: the box around every vertex it moves, in the bone's own space
    // at the rest pose. Posed by the bone, the boxes hold the posed mesh.
    std::vector<Bounds> bone_boxes;

    // Fills bind_poses' inverses; call after setting bind_poses.
    void compute_inverse_bind_poses();
    // Fills bone_boxes; call once vertices, weights and bind poses are set.
    void compute_bone_boxes();
};

// Checks a parsed skinned model; messages name the file, the bone or part index and the field.
std::shared_ptr<const SkinnedModelDef> parse_skinned_model(std::string_view path, const nlohmann::json& doc,
                                                           std::string* error);
// Loads by content path, once per file for the process (failures too).
std::shared_ptr<const SkinnedModelDef> load_skinned_model(const std::filesystem::path& content_dir,
                                                          std::string_view path, std::string* error);

// Welds the parts into one mesh and weights every vertex to its nearest bones.
std::shared_ptr<const SkinnedMeshData> build_skinned_mesh(const SkinnedModelDef& def);

// Writes the mesh posed by the bones' world matrices into `out` (world space,
// face normals recomputed). `bone_world` has one matrix per bone. The game
// skins on the GPU; this is the reference the shader is held to, for tests
// and tools.
void skin_vertices(const SkinnedMeshData& mesh, const std::vector<Mat4>& bone_world, std::vector<MeshVertex>& out);
// Vertices skin_vertices has posed since the process started.
std::uint64_t cpu_skinned_vertex_count();

// The world-space box around the mesh posed by `bone_world`, from the bone
// boxes alone (no vertex is touched). Without boxes: around the bone origins.
Bounds posed_bounds(const SkinnedMeshData& mesh, const std::vector<Mat4>& bone_world);

}  // namespace mf
