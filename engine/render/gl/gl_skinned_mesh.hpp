#pragma once
// A skinned mesh on the GPU: its rest-pose vertices with bone indices and
// weights, uploaded once per mesh and shared by every model that uses it,
// and the upload of one model's bone palette before it is drawn.
#include <vector>

#include "engine/math/math.hpp"
#include "engine/render/gl/gl_handles.hpp"

namespace mf {
struct SkinnedMeshData;
}

namespace mf::gl {

struct SkinnedGpuMesh {
    VertexArray vao;
    Buffer vertices;  // MeshVertex: attributes 0 position, 1 normal, 2 colour
    Buffer weights;   // attributes 3 bone indices, 4 weights
    GLsizei count = 0;
};

SkinnedGpuMesh upload_skinned(const SkinnedMeshData& mesh);

// Writes `palette` (three rows a bone, SkinnedMeshRenderer::palette()) into the
// current program's bone array at `location`.
void set_bone_palette(GLint location, const std::vector<Vec4>& palette);

}  // namespace mf::gl
