/*
 * Holds the GLSL bodies for world, shadow, sprite and colour correction drawing and turns them
 * into linked GL programs. The bodies carry no version line: an accessor hands a pair out as a
 * ShaderSource, and build_program passes both stages through versioned, compiles them and links
 * the result. Skinned variants are not separate bodies; with_skinning puts a block in front of the
 * lit or depth vertex body that defines SKINNED and so switches its ifdef branch. The sources are
 * function-local statics, and their string views rely on text that lives as long. Compiling and
 * linking need a current GL context, while fetching or versioning text does not.
 */
#include "engine/render/gl/gl_shaders.hpp"

#include <algorithm>
#include <string>
#include <vector>

#include "engine/render/skinned_mesh.hpp"

namespace mf::gl {

namespace {

// SKINNED (see kSkinning) poses by the bone palette instead of u_model.
constexpr std::string_view kLitVertex = R"(
layout(location = 0) in vec3 a_pos;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec4 a_color;
uniform mat4 u_model;
uniform mat3 u_normal_matrix;
uniform mat4 u_view_proj;
uniform mat4 u_shadow_matrix;
out vec3 v_world;
out vec3 v_normal;
out vec4 v_color;
out vec4 v_shadow;
void main() {
#ifdef SKINNED
    blend_bones();
    vec4 world = vec4(skinned(vec4(a_pos, 1.0)), 1.0);
    // Bones turn and move without stretching: their matrix turns normals too.
    v_normal = skinned(vec4(a_normal, 0.0));
#else
    vec4 world = u_model * vec4(a_pos, 1.0);
    v_normal = u_normal_matrix * a_normal;
#endif
    v_world = world.xyz;
    v_shadow = u_shadow_matrix * world;
    v_color = a_color;
    gl_Position = u_view_proj * world;
}
)";

// Lights: u_light_pos.w is 0 directional, 1 point, 2 spot; u_light_dir.w is
// the spot cone's cosine; u_light_color.w is the range.
constexpr std::string_view kLitFragment = R"(
in vec3 v_world;
in vec3 v_normal;
in vec4 v_color;
in vec4 v_shadow;
uniform highp sampler2DShadow u_shadow_map;
uniform int u_shadow_on;
uniform vec3 u_camera_pos;
uniform vec4 u_color;
uniform vec4 u_tint;
uniform float u_glow;
uniform int u_lit;
uniform sampler2D u_texture;
uniform float u_texture_scale;
uniform vec3 u_ambient;
uniform int u_light_count;
uniform vec4 u_light_pos[8];
uniform vec4 u_light_dir[8];
uniform vec4 u_light_color[8];
uniform int u_fog_mode;
uniform vec3 u_fog;
uniform vec3 u_fog_color;
uniform int u_proj_on;
uniform vec3 u_proj_min;
uniform vec3 u_proj_max;
uniform vec4 u_proj_color;
uniform sampler2D u_proj_texture;
layout(location = 0) out vec4 o_color;

float fog_factor(float d) {
    if (u_fog_mode == 1) return clamp((u_fog.y - d) / max(u_fog.y - u_fog.x, 0.0001), 0.0, 1.0);
    if (u_fog_mode == 2) return clamp(exp(-u_fog.z * d), 0.0, 1.0);
    if (u_fog_mode == 3) { float x = u_fog.z * d; return clamp(exp(-x * x), 0.0, 1.0); }
    return 1.0;
}

// Light 0 is the sun when shadows are on. Four taps soften the edge; the
// haze lets some sun into the shadow.
float sun_shadow() {
    vec3 p = v_shadow.xyz / v_shadow.w * 0.5 + 0.5;
    if (p.x < 0.0 || p.x > 1.0 || p.y < 0.0 || p.y > 1.0 || p.z > 1.0) return 1.0;
    vec2 texel = 1.0 / vec2(textureSize(u_shadow_map, 0));
    float lit = 0.0;
    lit += texture(u_shadow_map, vec3(p.xy + vec2(-0.5, -0.5) * texel, p.z - 0.0015));
    lit += texture(u_shadow_map, vec3(p.xy + vec2(0.5, -0.5) * texel, p.z - 0.0015));
    lit += texture(u_shadow_map, vec3(p.xy + vec2(-0.5, 0.5) * texel, p.z - 0.0015));
    lit += texture(u_shadow_map, vec3(p.xy + vec2(0.5, 0.5) * texel, p.z - 0.0015));
    return mix(0.3, 1.0, lit * 0.25);
}

void main() {
    vec3 n = normalize(v_normal);
    vec3 an = abs(n);
    vec2 uv = an.x > an.y && an.x > an.z ? v_world.zy : (an.y > an.z ? v_world.xz : v_world.xy);
    vec3 albedo = v_color.rgb * u_color.rgb * texture(u_texture, uv * u_texture_scale).rgb;
    vec3 c = albedo;
    if (u_lit == 1) {
        // Sky-lit from above, darker underneath: reads as depth with flat faces.
        vec3 light = u_ambient * (0.8 + 0.2 * n.y);
        for (int i = 0; i < 8; ++i) {
            if (i >= u_light_count) break;
            vec3 to_light;
            float atten = 1.0;
            if (u_light_pos[i].w < 0.5) {
                to_light = -u_light_dir[i].xyz;
                if (i == 0 && u_shadow_on == 1) atten = sun_shadow();
            } else {
                vec3 d = u_light_pos[i].xyz - v_world;
                float dist = length(d);
                to_light = d / max(dist, 0.0001);
                float r = clamp(1.0 - dist / max(u_light_color[i].w, 0.0001), 0.0, 1.0);
                atten = r * r;
                if (u_light_pos[i].w > 1.5) {
                    float cosang = dot(-to_light, u_light_dir[i].xyz);
                    atten *= smoothstep(u_light_dir[i].w, mix(u_light_dir[i].w, 1.0, 0.2), cosang);
                }
            }
            // Wrapped diffuse: faces just past the terminator keep a little light,
            // so flat-shaded solids never go pitch black on their shadow side.
            light += u_light_color[i].rgb * max((dot(n, to_light) + 0.3) / 1.3, 0.0) * atten;
        }
        c = albedo * light;
    }
    // The downward projector adds its texture to upward faces inside its box;
    // u_proj_color.w is metres per texture repeat.
    if (u_proj_on == 1 && n.y > 0.0 && all(greaterThanEqual(v_world, u_proj_min)) &&
        all(lessThanEqual(v_world, u_proj_max))) {
        c += texture(u_proj_texture, v_world.xz / u_proj_color.w).rgb * u_proj_color.rgb * n.y;
    }
    c += albedo * u_glow;
    c *= u_tint.rgb;
    float f = fog_factor(length(v_world - u_camera_pos));
    o_color = vec4(mix(u_fog_color, c, f), v_color.a * u_color.a * u_tint.a);
}
)";

// Skinned vertices: up to four bones each, blended by weight. Each bone's
// skin matrix (mesh rest space to world space) is three rows of u_bones.
// Indices arrive as floats, which every GLSL ES 3.00 driver reads alike.
constexpr std::string_view kSkinning = R"(
#define SKINNED
layout(location = 3) in vec4 a_bones;
layout(location = 4) in vec4 a_weights;
uniform vec4 u_bones[BONE_ROWS];
vec4 skin_row0, skin_row1, skin_row2;
void blend_bones() {
    skin_row0 = vec4(0.0);
    skin_row1 = vec4(0.0);
    skin_row2 = vec4(0.0);
    for (int k = 0; k < 4; ++k) {
        int b = int(a_bones[k] + 0.5) * 3;
        float w = a_weights[k];
        skin_row0 += w * u_bones[b];
        skin_row1 += w * u_bones[b + 1];
        skin_row2 += w * u_bones[b + 2];
    }
}
vec3 skinned(vec4 p) { return vec3(dot(skin_row0, p), dot(skin_row1, p), dot(skin_row2, p)); }
)";

// Builds the skinned form of a vertex body: the palette size first, because the u_bones
// declaration in kSkinning uses BONE_ROWS, then the helper functions, then the body that calls
// them. Each bone takes three rows, so bone 5 reads u_bones[15] to u_bones[17], and an index of
// max_skin_bones or more would read past the array. No version line is added, since versioned has
// to put that in front of all this later.
std::string with_skinning(std::string_view body) {
    return "#define BONE_ROWS " + std::to_string(3 * max_skin_bones) + "\n" + std::string(kSkinning) +
           std::string(body);
}

// Places vertices by the same rule as kLitVertex, through u_model or the bone palette, but outputs
// only the position. A change to how the lit shader moves vertices has to be made here too, or
// shadows stop matching the drawn shape.
constexpr std::string_view kDepthVertex = R"(
layout(location = 0) in vec3 a_pos;
uniform mat4 u_model;
uniform mat4 u_view_proj;
void main() {
#ifdef SKINNED
    blend_bones();
    gl_Position = u_view_proj * vec4(skinned(vec4(a_pos, 1.0)), 1.0);
#else
    gl_Position = u_view_proj * u_model * vec4(a_pos, 1.0);
#endif
}
)";

// The pipeline writes depth by itself, so there is nothing to compute. The empty stage still has
// to exist: build_program compiles a fragment shader for every source, and OpenGL ES does not link
// a drawing program without one.
constexpr std::string_view kDepthFragment = R"(
void main() {}
)";

// Positions go through u_matrix alone, so a quad's corners must already be in the space that
// matrix starts from. Location 1 is a uv here but a normal in the lit shaders, so the two vertex
// layouts are not interchangeable.
constexpr std::string_view kSpriteVertex = R"(
layout(location = 0) in vec3 a_pos;
layout(location = 1) in vec2 a_uv;
layout(location = 2) in vec4 a_color;
uniform mat4 u_matrix;
out vec2 v_uv;
out vec4 v_color;
void main() {
    v_uv = a_uv;
    v_color = a_color;
    gl_Position = u_matrix * vec4(a_pos, 1.0);
}
)";

// u_mode: 0 colour texture, 1 glyph coverage in the red channel, 2 soft disc.
constexpr std::string_view kSpriteFragment = R"(
in vec2 v_uv;
in vec4 v_color;
uniform sampler2D u_texture;
uniform int u_mode;
layout(location = 0) out vec4 o_color;
void main() {
    if (u_mode == 1) {
        o_color = vec4(v_color.rgb, v_color.a * texture(u_texture, v_uv).r);
    } else if (u_mode == 2) {
        float r = length(v_uv * 2.0 - 1.0);
        o_color = vec4(v_color.rgb, v_color.a * (1.0 - smoothstep(0.5, 1.0, r)));
    } else {
        o_color = v_color * texture(u_texture, v_uv);
    }
}
)";

// Makes one triangle that covers the whole screen from gl_VertexID, so it needs a draw of three
// vertices and no vertex attributes. IDs 0, 1 and 2 give p = (0,0), (2,0) and (0,2), which land at
// (-1,-1), (3,-1) and (-1,3). The parts beyond 1 are clipped, and across the visible part v_uv
// runs from 0 to 1.
constexpr std::string_view kPostVertex = R"(
out vec2 v_uv;
void main() {
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
    v_uv = p;
    gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
)";

// The three weights add up to 1, so a grey keeps its value at any saturation. u_saturation goes
// from grey at 0 to the unchanged colour at 1, and above 1 it pushes colours further from grey.
// Pure red has grey 0.299, so at 0.5 it becomes about (0.65, 0.15, 0.15) before the tint. The
// source's alpha is not read; the result is opaque.
constexpr std::string_view kPostFragment = R"(
in vec2 v_uv;
uniform sampler2D u_texture;
uniform float u_saturation;
uniform vec4 u_tint;
layout(location = 0) out vec4 o_color;
void main() {
    vec3 c = texture(u_texture, v_uv).rgb;
    float grey = dot(c, vec3(0.299, 0.587, 0.114));
    o_color = vec4(mix(vec3(grey), c, u_saturation) * u_tint.rgb, 1.0);
}
)";

// Returns the compiled shader, or an empty one with the driver's log in error. error may be null,
// and it is left untouched on success.
Shader compile(GLenum kind, const std::string& text, std::string* error) {
    Shader s(glCreateShader(kind));
    const char* p = text.c_str();
    // The null length array tells GL that the text ends at its zero byte. GL copies the source
    // during this call, so text need not outlive it.
    glShaderSource(s.get(), 1, &p, nullptr);
    glCompileShader(s.get());
    GLint ok = 0;
    glGetShaderiv(s.get(), GL_COMPILE_STATUS, &ok);
    if (ok) return s;
    GLint len = 0;
    glGetShaderiv(s.get(), GL_INFO_LOG_LENGTH, &len);
    // At least one zeroed byte keeps log.data() a valid, terminated string even when the driver
    // reports a log length of 0.
    std::vector<char> log(static_cast<std::size_t>(std::max(len, 1)));
    glGetShaderInfoLog(s.get(), len, nullptr, log.data());
    if (error) *error = log.data();
    return {};
}

}  // namespace

// The views point at string literals, which exist for the whole run, so callers may keep the
// reference. captured stays null here and in the other accessors, so build_program sets up no
// transform feedback for them.
const ShaderSource& lit_shader() {
    static const ShaderSource s{"lit", kLitVertex, kLitFragment};
    return s;
}

const ShaderSource& shadow_shader() {
    static const ShaderSource s{"shadow", kDepthVertex, kDepthFragment};
    return s;
}

const ShaderSource& skinned_lit_shader() {
    // ShaderSource holds only a view of the text, so the joined string needs a static of its own,
    // declared before s; a temporary would leave the view dangling. Both are built once, on the
    // first call.
    static const std::string vertex = with_skinning(kLitVertex);
    static const ShaderSource s{"skinned lit", vertex, kLitFragment};
    return s;
}

const ShaderSource& skinned_shadow_shader() {
    // Static for the same reason as in skinned_lit_shader: the view in s must not outlive its
    // text.
    static const std::string vertex = with_skinning(kDepthVertex);
    static const ShaderSource s{"skinned shadow", vertex, kDepthFragment};
    return s;
}

// One program serves every sprite mode. u_mode picks the branch, so changing mode costs a uniform
// update and not a program switch.
const ShaderSource& sprite_shader() {
    static const ShaderSource s{"sprite", kSpriteVertex, kSpriteFragment};
    return s;
}

const ShaderSource& color_correction_shader() {
    static const ShaderSource s{"color correction", kPostVertex, kPostFragment};
    return s;
}

GlslDialect context_dialect() {
    // glGetString returns null when no context is current, and that case falls through to the
    // desktop dialect, so the answer means something only with the context current. Desktop
    // version strings start with the number itself, not with a prefix.
    const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    return version && std::string_view(version).starts_with("OpenGL ES") ? GlslDialect::es_300
                                                                         : GlslDialect::desktop_330;
}

std::string versioned(std::string_view body, GlslDialect dialect) {
    // Leading blanks are skipped because a raw string body starts with a newline: in "\n#version
    // 330 core\nvoid main..." first is 1, and everything up to the second newline is dropped. A
    // version line that follows a comment is not recognised.
    const std::size_t first = body.find_first_not_of(" \t\r\n");
    if (first != std::string_view::npos && body.substr(first).starts_with("#version")) {
        const std::size_t eol = body.find('\n', first);
        // Without a newline the body is only a version line, so nothing remains. The case needs
        // its own branch because npos + 1 wraps to 0 and substr would keep the whole line.
        body = eol == std::string_view::npos ? std::string_view{} : body.substr(eol + 1);
    }
    // GLSL ES 3.00 accepts the version only on the very first line, so nothing may be put in front
    // of it, not even a newline.
    std::string out = dialect == GlslDialect::desktop_330 ? "#version 330 core\n" : "#version 300 es\n";
    // World positions reach the fragment stage; mediump would wobble the textures.
    if (dialect == GlslDialect::es_300) out += "precision highp float;\nprecision highp int;\n";
    out += body;
    return out;
}

// Compiles both stages, then links them. Messages start with the source's name, as in "lit shader:
// " followed by the log, so a caller building several programs can tell which one failed.
Program build_program(const ShaderSource& src, GlslDialect dialect, std::string* error) {
    std::string why;
    Shader vs = compile(GL_VERTEX_SHADER, versioned(src.vertex, dialect), &why);
    // The fragment stage is compiled only after the vertex stage succeeds, so why holds the log of
    // the first stage that failed and is not overwritten by a second.
    Shader fs = vs ? compile(GL_FRAGMENT_SHADER, versioned(src.fragment, dialect), &why) : Shader();
    if (!vs || !fs) {
        if (error) *error = std::string(src.name) + " shader: " + why;
        return {};
    }
    Program p(glCreateProgram());
    glAttachShader(p.get(), vs.get());
    glAttachShader(p.get(), fs.get());
    // Captured outputs are fixed when the program is linked, so this has to come before
    // glLinkProgram; set afterwards it would wait for another link.
    if (src.captured) glTransformFeedbackVaryings(p.get(), 1, &src.captured, GL_INTERLEAVED_ATTRIBS);
    glLinkProgram(p.get());
    GLint ok = 0;
    // Stages that compile can still fail to link, for instance when a vertex output and the
    // fragment input of the same name differ in type. This message says "program" where a compile
    // failure says "shader".
    glGetProgramiv(p.get(), GL_LINK_STATUS, &ok);
    if (!ok) {
        GLint len = 0;
        glGetProgramiv(p.get(), GL_INFO_LOG_LENGTH, &len);
        std::vector<char> log(static_cast<std::size_t>(std::max(len, 1)));
        glGetProgramInfoLog(p.get(), len, nullptr, log.data());
        if (error) *error = std::string(src.name) + " program: " + log.data();
        return {};
    }
    return p;
}

}  // namespace mf::gl
