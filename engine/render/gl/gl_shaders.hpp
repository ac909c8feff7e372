#pragma once
// Shader sources. Each body is written once; the version line is chosen when
// the shaders are built, from the context: "#version 330 core" on desktop,
// "#version 300 es" on phones and in browsers (WebGL2).
#include <string>
#include <string_view>

#include "engine/render/gl/gl_handles.hpp"

namespace mf::gl {

enum class GlslDialect { desktop_330, es_300 };

struct ShaderSource {
    const char* name;
    std::string_view vertex;
    std::string_view fragment;
    // A vertex output to read back through transform feedback (tests); none to draw.
    const char* captured = nullptr;
};

// World geometry: flat-shaded, lit, textured by world position, fogged.
const ShaderSource& lit_shader();
// Depth only, from the sun, for the shadow map.
const ShaderSource& shadow_shader();
// The same two for skinned meshes: the bone palette poses each vertex
// (attributes 3 bone indices and 4 weights; uniform u_bones, three rows a bone).
const ShaderSource& skinned_lit_shader();
const ShaderSource& skinned_shadow_shader();
// Screen and world sprites: UI quads, glyphs, overlays, particles.
const ShaderSource& sprite_shader();
// The full-screen colour correction pass.
const ShaderSource& color_correction_shader();

// The dialect of the current context: es_300 for any OpenGL ES (WebGL2 included).
GlslDialect context_dialect();
// The body under the dialect's version line; a version line the body brings
// itself is replaced, so a shader written against either dialect builds for both.
std::string versioned(std::string_view body, GlslDialect dialect);
// The linked program, or an empty one with the reason in error.
Program build_program(const ShaderSource& src, GlslDialect dialect, std::string* error);

constexpr int max_lights = 8;

}  // namespace mf::gl
