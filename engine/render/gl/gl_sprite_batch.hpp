#pragma once
// Collects textured quads (UI, glyphs, overlays, particles) and draws them
// in as few calls as the texture changes allow.
#include <vector>

#include "engine/math/math.hpp"
#include "engine/render/gl/gl_handles.hpp"

namespace mf::gl {

enum class SpriteMode { texture = 0, glyph = 1, soft_disc = 2 };

class SpriteBatch {
public:
    bool init();
    // Starts a run with this program and matrix; flushes whatever was pending.
    void begin(GLuint program, const Mat4& matrix);
    // Corners counter-clockwise from p0; uv likewise.
    void quad(const Vec3 (&p)[4], const Vec2 (&uv)[4], Color color, GLuint texture, SpriteMode mode);
    // An axis-aligned screen rect (pixels, y up).
    void rect(Vec2 min, Vec2 max, Vec2 uv_min, Vec2 uv_max, Color color, GLuint texture, SpriteMode mode);
    void flush();

    int draw_calls() const { return draw_calls_; }
    int triangles() const { return triangles_; }
    void reset_stats() { draw_calls_ = triangles_ = 0; }

private:
    VertexArray vao_;
    Buffer vbo_;
    std::vector<float> verts_;
    GLuint program_ = 0;
    GLint mode_location_ = -1;
    GLuint texture_ = 0;
    SpriteMode mode_ = SpriteMode::texture;
    int draw_calls_ = 0;
    int triangles_ = 0;
};

}  // namespace mf::gl
