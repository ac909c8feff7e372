// Skinned meshes on the GPU: one upload per mesh, one palette per draw.
#include "engine/render/gl/gl_skinned_mesh.hpp"

#include <array>
#include <cstddef>

#include <glm/gtc/type_ptr.hpp>

#include "engine/render/mesh_data.hpp"
#include "engine/render/skinned_mesh.hpp"

namespace mf::gl {

namespace {

// The second vertex stream, eight floats per vertex. Bone indices are stored as floats because the
// shader reads them as a vec4 and rounds them back to integers.
struct GpuWeights {
    std::array<float, 4> bone;
    std::array<float, 4> weight;
};

}  // namespace

SkinnedGpuMesh upload_skinned(const SkinnedMeshData& mesh) {
    SkinnedGpuMesh m;
    m.vao = make_vertex_array();
    m.vertices = make_buffer();
    m.weights = make_buffer();
    // Each vertex starts fully bound to bone 0. With four zero weights the blended rows would be
    // zero and the shader would put the vertex at the world origin.
    std::vector<GpuWeights> weights(mesh.vertices.size(), GpuWeights{{0, 0, 0, 0}, {1, 0, 0, 0}});
    // Bounded by both arrays: with 5 vertices and 3 weight entries, vertices 3 and 4 keep the bone
    // 0 default, and surplus entries are ignored.
    for (std::size_t v = 0; v < weights.size() && v < mesh.weights.size(); ++v)
        for (int k = 0; k < 4; ++k) {
            weights[v].bone[k] = static_cast<float>(mesh.weights[v].bone[k]);
            weights[v].weight[k] = mesh.weights[v].weight[k];
        }
    // The vertex array records the attribute setup that follows, so it must be bound first.
    glBindVertexArray(m.vao.get());
    glBindBuffer(GL_ARRAY_BUFFER, m.vertices.get());
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.vertices.size() * sizeof(MeshVertex)),
                 mesh.vertices.data(), GL_STATIC_DRAW);
    const auto at = [](std::size_t offset) { return reinterpret_cast<const void*>(offset); };
    const GLsizei stride = sizeof(MeshVertex);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, at(offsetof(MeshVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, at(offsetof(MeshVertex, normal)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, at(offsetof(MeshVertex, color)));
    // glVertexAttribPointer ties an attribute to the buffer bound at that moment, so the weight
    // buffer has to be bound after attributes 0 to 2 are set and before 3 and 4.
    glBindBuffer(GL_ARRAY_BUFFER, m.weights.get());
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(weights.size() * sizeof(GpuWeights)), weights.data(),
                 GL_STATIC_DRAW);
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, sizeof(GpuWeights), at(offsetof(GpuWeights, bone)));
    glEnableVertexAttribArray(4);
    glVertexAttribPointer(4, 4, GL_FLOAT, GL_FALSE, sizeof(GpuWeights), at(offsetof(GpuWeights, weight)));
    // Unbinding keeps later attribute calls from altering this mesh's setup.
    glBindVertexArray(0);
    m.count = static_cast<GLsizei>(mesh.vertices.size());
    return m;
}

void set_bone_palette(GLint location, const std::vector<Vec4>& palette) {
    // palette[0] does not exist in an empty vector. Returning early leaves the rows of the
    // previous upload in the program.
    if (palette.empty()) return;
    // The count is in vec4 rows, not bones or floats: 20 bones make 60.
    glUniform4fv(location, static_cast<GLsizei>(palette.size()), glm::value_ptr(palette[0]));
}

}  // namespace mf::gl
