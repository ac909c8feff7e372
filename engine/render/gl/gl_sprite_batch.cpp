/*
 * Gathers quads as plain floats on the CPU and uploads them in one go when the texture, mode or
 * program changes. A run is begin, then any number of quad or rect calls, then flush; without that
 * last flush the remaining quads wait for the next begin. The counters add up over runs until they
 * are reset.
 */
#include "engine/render/gl/gl_sprite_batch.hpp"

#include <glm/gtc/type_ptr.hpp>

namespace mf::gl {

namespace {
constexpr int kFloatsPerVertex = 9;  // position 3, uv 2, colour 4
}

bool SpriteBatch::init() {
    vao_ = make_vertex_array();
    vbo_ = make_buffer();
    glBindVertexArray(vao_.get());
    glBindBuffer(GL_ARRAY_BUFFER, vbo_.get());
    const GLsizei stride = kFloatsPerVertex * sizeof(float);
    glEnableVertexAttribArray(0);
    // Each pointer call records the buffer bound at that moment in the vertex array, so vbo_ has
    // to be bound first.
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(3 * sizeof(float)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(5 * sizeof(float)));
    glBindVertexArray(0);
    return vao_ && vbo_;
}

void SpriteBatch::begin(GLuint program, const Mat4& matrix) {
    // Pending quads belong to the previous program and matrix, so they must be drawn before either
    // is replaced.
    flush();
    program_ = program;
    glUseProgram(program_);
    glUniformMatrix4fv(glGetUniformLocation(program_, "u_matrix"), 1, GL_FALSE, glm::value_ptr(matrix));
    glUniform1i(glGetUniformLocation(program_, "u_texture"), 0);
    mode_location_ = glGetUniformLocation(program_, "u_mode");
}

void SpriteBatch::quad(const Vec3 (&p)[4], const Vec2 (&uv)[4], Color color, GLuint texture, SpriteMode mode) {
    // This has to happen before texture_ and mode_ are overwritten, as flush draws with the stored
    // values.
    if (!verts_.empty() && (texture != texture_ || mode != mode_)) flush();
    texture_ = texture;
    mode_ = mode;
    // Two triangles share the diagonal from p0 to p2, so one quad adds 6 vertices, or 54 floats.
    static constexpr int order[6] = {0, 1, 2, 0, 2, 3};
    for (const int i : order) {
        verts_.insert(verts_.end(), {p[i].x, p[i].y, p[i].z, uv[i].x, uv[i].y, color.r, color.g, color.b, color.a});
    }
}

void SpriteBatch::rect(Vec2 min, Vec2 max, Vec2 uv_min, Vec2 uv_max, Color color, GLuint texture, SpriteMode mode) {
    const Vec3 p[4] = {{min.x, min.y, 0}, {max.x, min.y, 0}, {max.x, max.y, 0}, {min.x, max.y, 0}};
    const Vec2 uv[4] = {uv_min, {uv_max.x, uv_min.y}, uv_max, {uv_min.x, uv_max.y}};
    quad(p, uv, color, texture, mode);
}

void SpriteBatch::flush() {
    // Quads added before any begin have no program and are dropped.
    if (verts_.empty() || !program_) {
        verts_.clear();
        return;
    }
    // flush does not bind the program again, so the one set by begin must still be current.
    glUniform1i(mode_location_, static_cast<int>(mode_));
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture_);
    glBindVertexArray(vao_.get());
    glBindBuffer(GL_ARRAY_BUFFER, vbo_.get());
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(verts_.size() * sizeof(float)), verts_.data(),
                 GL_STREAM_DRAW);
    const auto count = static_cast<GLsizei>(verts_.size() / kFloatsPerVertex);
    glDrawArrays(GL_TRIANGLES, 0, count);
    ++draw_calls_;
    triangles_ += count / 3;
    glBindVertexArray(0);
    verts_.clear();
}

}  // namespace mf::gl
