/*
 * Draws a world with OpenGL. Each frame gathers the drawables, refreshes the merged static
 * batches, renders the sun's shadow map, draws the cameras in depth order and lays overlays,
 * canvases and queued screen images on top. The shadow pass has to come before the cameras,
 * because the lighting set-up hands its matrix and map to the lit programs. Textures, meshes,
 * batches and last poses are cached between frames. Particles, labels and the screen-space passes
 * share one sprite batch, which each opens with begin and closes with flush. Nothing is drawn
 * until init has succeeded.
 */
#include "engine/render/gl/gl_renderer.hpp"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <cmath>
#include <map>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <stb_image_write.h>

#include "engine/core/component_list.hpp"
#include "engine/core/error.hpp"
#include "engine/base/log.hpp"
#include "engine/core/world.hpp"
#include "engine/geometry/primitive.hpp"
#include "engine/particles/particle_system.hpp"
#include "engine/particles/particle_systems.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/color_correction_effect.hpp"
#include "engine/render/composed_model.hpp"
#include "engine/render/font_atlas.hpp"
#include "engine/render/gl/gl_handles.hpp"
#include "engine/render/gl/gl_shaders.hpp"
#include "engine/render/gl/gl_skinned_mesh.hpp"
#include "engine/render/gl/gl_sprite_batch.hpp"
#include "engine/render/light.hpp"
#include "engine/render/mesh_data.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "engine/render/overlay_image.hpp"
#include "engine/render/render_state.hpp"
#include "engine/render/skinned_mesh.hpp"
#include "engine/render/skinned_mesh_renderer.hpp"
#include "engine/render/text_mesh.hpp"
#include "engine/render/texture_projector.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/scroll_view.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/minimap.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/text.hpp"
#include "engine/ui/ui_screen.hpp"

namespace mf {

namespace {

// A flat triangle list without an index buffer, so vertices / 3 is the triangle count reported to
// the stats.
struct GpuMesh {
    gl::VertexArray vao;
    gl::Buffer vbo;
    GLsizei vertices = 0;
};

// The vertex array records the buffer and the attribute layout, so a later draw needs to bind only
// the vao. Slots 0, 1 and 2 have to match the inputs of the shaders that draw these meshes.
GpuMesh upload(const std::vector<MeshVertex>& verts) {
    GpuMesh m;
    m.vao = gl::make_vertex_array();
    m.vbo = gl::make_buffer();
    glBindVertexArray(m.vao.get());
    glBindBuffer(GL_ARRAY_BUFFER, m.vbo.get());
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(verts.size() * sizeof(MeshVertex)), verts.data(),
                 GL_STATIC_DRAW);
    const GLsizei stride = sizeof(MeshVertex);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(offsetof(MeshVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(offsetof(MeshVertex, normal)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(offsetof(MeshVertex, color)));
    glBindVertexArray(0);
    m.vertices = static_cast<GLsizei>(verts.size());
    return m;
}

// One piece of geometry to draw this frame; pointers live for the frame only.
struct Drawable {
    // Not null; the passes use it without a check.
    SceneObject* object;
    const MeshRenderer* renderer;  // may be null: a bare Primitive
    const Primitive* primitive;    // may be null: a built-in mesh
    const Material* material;
    // Identity for skinned meshes: draw_skinned sends the bone palette and no model matrix.
    Mat4 world;
    const SkinnedMeshRenderer* skinned;  // may be null; posed on the GPU by its bone palette when set
};

// Static level geometry merged per texture and layer.
struct Batch {
    // Kept as a name and looked up again through named_texture at each draw.
    std::string texture;
    int layer = 0;
    GpuMesh mesh;
};

// Uniform locations belong to one program, so the plain and the skinned lit programs have a set
// each (u and su). The functions that take a LitUniforms have to be given the set of the program
// in use.
struct LitUniforms {
    GLint model, normal_matrix, view_proj, camera_pos, color, tint, glow, lit, texture, texture_scale, ambient,
        light_count, light_pos, light_dir, light_color, fog_mode, fog, fog_color, shadow_matrix, shadow_on, shadow_map,
        proj_on, proj_min, proj_max, proj_color, proj_texture;
};

// The fields are filled by position, so the lookups have to follow the order of the struct; all
// are GLint, and a swapped pair would still compile. A uniform the program does not use gives -1,
// which glUniform calls ignore.
LitUniforms lit_uniforms(GLuint p) {
    return {glGetUniformLocation(p, "u_model"),      glGetUniformLocation(p, "u_normal_matrix"),
            glGetUniformLocation(p, "u_view_proj"),  glGetUniformLocation(p, "u_camera_pos"),
            glGetUniformLocation(p, "u_color"),      glGetUniformLocation(p, "u_tint"),
            glGetUniformLocation(p, "u_glow"),       glGetUniformLocation(p, "u_lit"),
            glGetUniformLocation(p, "u_texture"),    glGetUniformLocation(p, "u_texture_scale"),
            glGetUniformLocation(p, "u_ambient"),    glGetUniformLocation(p, "u_light_count"),
            glGetUniformLocation(p, "u_light_pos"),  glGetUniformLocation(p, "u_light_dir"),
            glGetUniformLocation(p, "u_light_color"), glGetUniformLocation(p, "u_fog_mode"),
            glGetUniformLocation(p, "u_fog"),        glGetUniformLocation(p, "u_fog_color"),
            glGetUniformLocation(p, "u_shadow_matrix"), glGetUniformLocation(p, "u_shadow_on"),
            glGetUniformLocation(p, "u_shadow_map"),    glGetUniformLocation(p, "u_proj_on"),
            glGetUniformLocation(p, "u_proj_min"),      glGetUniformLocation(p, "u_proj_max"),
            glGetUniformLocation(p, "u_proj_color"),    glGetUniformLocation(p, "u_proj_texture")};
}

// A skinned mesh's GPU copy lives as long as the mesh data does.
struct SkinnedUpload {
    // The cache is keyed by address; this tells the mesh it was made from apart from a later one
    // at the same address.
    std::weak_ptr<const SkinnedMeshData> source;
    gl::SkinnedGpuMesh gpu;
};

// version is the texture version last uploaded; texture_for sends the pixels again when the source
// has moved on.
struct GpuTexture {
    std::weak_ptr<Texture> source;
    gl::Texture name;
    std::uint32_t version = 0;
};

// The main camera draws here when its image is to be colour corrected. Colour is a texture because
// the correction pass samples it; depth is only tested against, so a renderbuffer will do.
struct Offscreen {
    gl::Framebuffer fbo;
    gl::Texture color;
    gl::Renderbuffer depth;
    int width = 0, height = 0;
};

Vec4 vec(Color c) { return {c.r, c.g, c.b, c.a}; }

Color multiply(Color a, Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

// Key of the mesh cache. Built-in meshes are shared by name, primitives by shape, size and segment
// count, so two equal boxes use one upload however they are placed or coloured. Without a named
// mesh the primitive is dereferenced, so skinned drawables, which have neither, must be sorted out
// before this is called.
std::string mesh_key(const Drawable& d) {
    if (d.renderer && !d.renderer->mesh.empty()) return "mesh:" + d.renderer->mesh.name;
    const Primitive& p = *d.primitive;
    return fmt::format("{}:{},{},{}:{}", static_cast<int>(p.shape), p.size.x, p.size.y, p.size.z, p.segments);
}

}  // namespace

struct GlRenderer::Impl {
    bool ready = false;
    gl::GlslDialect dialect = gl::GlslDialect::desktop_330;  // the context's, found at init
    // set_viewport keeps both at 1 or more, which the aspect-ratio divisions rely on.
    int width = 1280, height = 720;
    RenderStats stats;
    std::optional<std::filesystem::path> screenshot_request;
    std::filesystem::path last_screenshot;
    bool last_screenshot_ok = false;
    int screenshot_failures = 0;

    gl::Program lit, sprite, post, depth;
    // Skinned meshes: the lit and depth programs with the bone palette.
    gl::Program skinned_lit, skinned_depth;
    // Uniforms of skinned_lit; those of lit are in u.
    LitUniforms su{};
    GLint skinned_lit_bones = -1, skinned_depth_bones = -1, skinned_depth_view_proj = -1;
    // The sun's shadow map, sized by the quality level; none when it is off.
    gl::Framebuffer shadow_fbo;
    gl::Texture shadow_map;
    // Size of the present map, so that ensure_shadow_map notices when the quality level asks for
    // another.
    int shadow_size = 0;
    // Set anew by render_shadow_map each time it runs and read by set_lighting. shadow_matrix and
    // the map belong to the present frame only while this is true.
    bool shadows_on = false;
    Mat4 shadow_matrix{1.f};
    LitUniforms u{};
    gl::SpriteBatch sprites;
    // Bound for the colour correction pass, which has no vertex data; a core profile context does
    // not draw without some vertex array bound.
    gl::VertexArray empty_vao;
    gl::Texture white;
    gl::Texture font_texture;
    FontAtlas font;
    // Set at the first attempt, so a missing font is searched for and logged once, not every
    // frame.
    bool font_tried = false;
    Offscreen offscreen;
    // Multisampled scene target for the quality levels that ask for MSAA.
    struct Multisampled {
        gl::Framebuffer fbo;
        gl::Renderbuffer color, depth;
        int width = 0, height = 0;
    } msaa;
    std::map<const Texture*, GpuTexture> textures;

    std::vector<Batch> batches;
    // Object seq and world matrix of everything in the batches, in gather order. A difference from
    // this frame's list means the batches are out of date.
    std::vector<std::pair<std::uint64_t, Mat4>> static_signature;
    std::unordered_map<std::uint64_t, Mat4> last_pose;  // per object seq
    std::unordered_set<std::uint64_t> moving;           // objects seen moving: drawn one by one
    std::unordered_map<std::string, GpuMesh> meshes;     // unit and primitive meshes, local space
    std::map<const SkinnedMeshData*, SkinnedUpload> skinned_meshes;  // shared by every model of a mesh
    bool batches_dirty = true;

    bool init(std::string* error);
    void draw(World& world);
    RenderState& state(World& world) { return world.require_subsystem<RenderState>(); }

    // Scene.
    std::vector<Drawable> gather(World& world, RenderState& rs);
    bool is_static(const Drawable& d) const;
    void refresh_batches(const std::vector<Drawable>& drawables, RenderState& rs);
    GpuMesh& mesh_for(const Drawable& d);
    const gl::SkinnedGpuMesh& skinned_mesh_for(const SkinnedMeshRenderer& s);
    void draw_skinned(const std::vector<const Drawable*>& skinned, RenderState& rs, const Camera& cam,
                      const Mat4& view_proj);

    // Passes.
    void draw_camera(World& world, RenderState& rs, Camera& cam, const std::vector<Drawable>& drawables);
    void set_lighting(const LitUniforms& lu, const RenderState& rs, const Camera& cam);
    void set_projector(const LitUniforms& lu, const RenderState& rs);
    std::optional<Vec3> sun_direction(const RenderState& rs) const;
    bool ensure_shadow_map(int size);
    void render_shadow_map(RenderState& rs, const std::vector<Drawable>& drawables, const Camera& focus);
    void set_material(const LitUniforms& lu, Color color, Color tint, float glow, bool lit);
    void draw_mesh(const GpuMesh& m, const Mat4& model, Color color, Color tint, float glow, bool lit);
    void draw_particles(World& world, const RenderState& rs, const Camera& cam, const Mat4& view_proj);
    void draw_world_text(World& world, const Camera& cam, const Mat4& view_proj);
    void apply_color_correction(const ColorCorrectionEffect& effect, GLuint target, const Camera& cam);
    void draw_overlays(RenderState& rs);
    void draw_canvases(World& world, RenderState& rs);
    void draw_screen_draws(RenderState& rs);
    void draw_minimap(World& world, const Minimap& map, Rect box_px, float scale);
    void solid(Rect r, Color c);
    void draw_text(const Text& text, Rect box_px, float scale);
    void solid_or_textured(const RenderState& rs, const std::string& sprite_name, Rect r, Vec2 uv_max, Color c);
    void take_screenshot(GLuint target);

    GLuint texture_for(const TexturePtr& tex);
    GLuint named_texture(const RenderState& rs, const std::string& name);
    bool ensure_offscreen();
    bool ensure_msaa();
    void load_font(World& world);
    // Adds to the totals of the current frame; present clears them.
    void count(int draws, int tris) {
        stats.draw_calls += draws;
        stats.triangles += tris;
    }
};

// ---------------------------------------------------------------------------
// Set-up

bool GlRenderer::Impl::init(std::string* error) {
    std::string why;
    dialect = gl::context_dialect();
    // Each program is built only if the one before it succeeded, so the test of the last one
    // covers the chain and why holds the message of the first failure.
    lit = gl::build_program(gl::lit_shader(), dialect, &why);
    if (lit) sprite = gl::build_program(gl::sprite_shader(), dialect, &why);
    if (sprite) post = gl::build_program(gl::color_correction_shader(), dialect, &why);
    if (!post) {
        if (error) *error = why;
        return false;
    }
    u = lit_uniforms(lit.get());
    // A second chain of the same kind for the shadow and skinned programs.
    depth = gl::build_program(gl::shadow_shader(), dialect, &why);
    if (depth) skinned_lit = gl::build_program(gl::skinned_lit_shader(), dialect, &why);
    if (skinned_lit) skinned_depth = gl::build_program(gl::skinned_shadow_shader(), dialect, &why);
    if (!skinned_depth) {
        if (error) *error = why;
        return false;
    }
    // The skinned lit program takes the same uniforms as the plain one, with the bone palette in
    // addition.
    su = lit_uniforms(skinned_lit.get());
    skinned_lit_bones = glGetUniformLocation(skinned_lit.get(), "u_bones");
    skinned_depth_bones = glGetUniformLocation(skinned_depth.get(), "u_bones");
    skinned_depth_view_proj = glGetUniformLocation(skinned_depth.get(), "u_view_proj");
    if (!sprites.init()) {
        if (error) *error = "could not make the sprite buffers";
        return false;
    }
    empty_vao = gl::make_vertex_array();
    // One white texel, bound wherever no texture is given, so that untextured things can go
    // through the same programs as textured ones.
    white = gl::make_texture();
    const unsigned char px[4] = {255, 255, 255, 255};
    glBindTexture(GL_TEXTURE_2D, white.get());
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, px);
    // The default minifying filter expects mipmaps; with it this single-level texture would be
    // incomplete and could not be sampled properly.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    // Set last, because present draws as soon as it is true.
    ready = true;
    return true;
}

void GlRenderer::Impl::load_font(World& world) {
    // draw calls this every frame; the work is done once.
    if (font_tried) return;
    font_tried = true;
    // The font that comes with the content is preferred to the system's.
    const std::vector<std::filesystem::path> files{world.config().content_dir / "fonts" / "DejaVuSans.ttf",
                                                   "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"};
    if (!font.load_first(files)) {
        log_engine("no UI font could be loaded; text is not drawn");
        return;
    }
    font_texture = gl::make_texture();
    glBindTexture(GL_TEXTURE_2D, font_texture.get());
    // The atlas has one byte a texel and no padding between rows. The setting belongs to the whole
    // context, so the default of 4 is put back after the upload.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, FontAtlas::atlas_size, FontAtlas::atlas_size, 0, GL_RED, GL_UNSIGNED_BYTE,
                 font.pixels().data());
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

// Gives the GL name of a texture, uploading it first if it is new or its version has changed. For
// null it gives white without binding it; otherwise the texture is left bound on the active unit,
// so the caller has to choose the unit before the call.
GLuint GlRenderer::Impl::texture_for(const TexturePtr& tex) {
    if (!tex) return white.get();
    // Forget textures nobody holds any more.
    std::erase_if(textures, [](const auto& kv) { return kv.second.source.expired(); });
    GpuTexture& g = textures[tex.get()];
    // A fresh map entry has no name yet. The comparison makes sure that an existing one belongs to
    // this texture and not to another at the same address.
    if (!g.name || g.source.lock() != tex) {
        g = GpuTexture{tex, gl::make_texture(), 0};
    }
    glBindTexture(GL_TEXTURE_2D, g.name.get());
    if (g.version != tex->version()) {
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, tex->width(), tex->height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     tex->rgba().data());
        glGenerateMipmap(GL_TEXTURE_2D);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        // Surfaces tile by repeating: at the scale of 0.25 set in set_lighting, texture
        // coordinates pass 1 on anything longer than 4 m.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
        g.version = tex->version();
    }
    return g.name.get();
}

GLuint GlRenderer::Impl::named_texture(const RenderState& rs, const std::string& name) {
    // An empty name gives white, and so does a name for which find returns null, by way of
    // texture_for.
    if (name.empty()) return white.get();
    return texture_for(rs.textures().find(name));
}

// ---------------------------------------------------------------------------
// Scene gathering and static batching

std::vector<Drawable> GlRenderer::Impl::gather(World& world, RenderState& rs) {
    // Takes primitives first, then mesh renderers on objects without a primitive, then skinned
    // renderers, so an object with both a Primitive and a MeshRenderer comes out once.
    // refresh_batches compares the static ones in this order, so a stable order from frame to
    // frame is what lets it keep its batches.
    std::vector<Drawable> out;
    for (Primitive* p : component_list<Primitive>(world)) {
        if (!p->live()) continue;
        SceneObject& obj = p->object();
        const MeshRenderer* r = obj.get<MeshRenderer>();
        // A renderer that is not live, or that only casts shadows, hides the primitive on its
        // object too.
        if (r && (!r->live() || r->shadow_mode == ShadowMode::shadows_only)) continue;
        // A bare primitive takes its material from the object's tag.
        const Material& m = r ? r->draw_material() : rs.materials().for_tag(obj.tag());
        // A named mesh replaces the primitive's shape. The primitive is then passed on as null,
        // which also keeps the drawable out of the static batches.
        out.push_back({&obj, r, r && !r->mesh.empty() ? nullptr : p, &m, obj.transform().world_matrix(), nullptr});
    }
    for (MeshRenderer* r : rs.live<MeshRenderer>()) {
        SceneObject& obj = r->object();
        if (!r->live() || r->mesh.empty() || r->shadow_mode == ShadowMode::shadows_only) continue;
        if (obj.get<Primitive>()) continue;  // already gathered above
        Mat4 m = obj.transform().world_matrix();
        // A composed model's part sizes its mesh without scaling its child parts.
        if (const ModelPart* part = obj.get<ModelPart>()) m = glm::scale(m, part->size);
        out.push_back({&obj, r, nullptr, &r->draw_material(), m, nullptr});
    }
    for (SkinnedMeshRenderer* s : rs.live<SkinnedMeshRenderer>()) {
        const SkinnedMeshData* mesh = s->mesh();
        // A mesh with more bones than the palette has room for cannot be posed by the shader, so
        // it is left out.
        if (!s->live() || !mesh || mesh->vertices.empty() || mesh->bone_paths.size() > max_skin_bones ||
            s->shadow_mode == ShadowMode::shadows_only)
            continue;
        out.push_back({&s->object(), nullptr, nullptr, &s->draw_material(), identity_matrix(), s});
    }
    return out;
}

// Decides who draws an object: static ones are merged into the batches, and the shadow and camera
// loops skip them by this same test. If the test differed between these places, an object would be
// drawn twice or not at all. The set of moving objects changes in refresh_batches before the
// grouping, so the answer then holds for the rest of the frame.
bool GlRenderer::Impl::is_static(const Drawable& d) const {
    return d.primitive && !(d.renderer && d.renderer->has_own_materials()) && !d.material->blended() &&
           !moving.contains(d.object->seq());
}

void GlRenderer::Impl::refresh_batches(const std::vector<Drawable>& drawables, RenderState& rs) {
    // Whatever moved since the last frame stops being batched for good.
    std::vector<std::pair<std::uint64_t, Mat4>> signature;
    // An object batched at pose A that turns up at pose B enters the moving set and drops out of
    // the signature. The lists then differ, the batches are rebuilt without it, and it is drawn by
    // itself from this frame on.
    for (const Drawable& d : drawables) {
        const std::uint64_t seq = d.object->seq();
        const auto it = last_pose.find(seq);
        // Has to come before is_static below, which reads the moving set.
        if (it != last_pose.end() && it->second != d.world) moving.insert(seq);
        last_pose[seq] = d.world;
        if (is_static(d)) signature.emplace_back(seq, d.world);
    }
    // The usual case: nothing static has come, gone or moved, and last frame's meshes are kept.
    // The flag forces the first build and the one after a scene unload, whatever the signatures
    // say.
    if (!batches_dirty && signature == static_signature) return;
    static_signature = std::move(signature);
    batches_dirty = false;
    batches.clear();
    std::map<std::pair<std::string, int>, std::vector<MeshVertex>> groups;
    for (const Drawable& d : drawables) {
        if (!is_static(d)) continue;
        // One texture and one layer per group, so a camera can bind once and test its culling mask
        // once for the whole batch.
        auto& verts = groups[{d.material->main_texture(), d.object->layer()}];
        // Pose and colour go into the vertices, which is why the batches are later drawn with an
        // identity matrix and white.
        append_flat(verts, d.primitive->local_triangles(), d.world, d.material->color());
    }
    for (auto& [key, verts] : groups) batches.push_back({key.first, key.second, upload(verts)});
    (void)rs;
}

GpuMesh& GlRenderer::Impl::mesh_for(const Drawable& d) {
    const std::string key = mesh_key(d);
    auto it = meshes.find(key);
    if (it != meshes.end()) return it->second;
    std::vector<MeshVertex> verts;
    const std::vector<Triangle> tris = d.renderer ? d.renderer->local_triangles() : d.primitive->local_triangles();
    // Kept in local space and white, because draw_mesh supplies the world matrix and the colour as
    // uniforms; that is what lets differently placed objects share the mesh.
    append_flat(verts, tris, identity_matrix(), Color::white());
    // The returned reference stays valid when further meshes are added, since unordered_map does
    // not move its elements.
    return meshes.emplace(key, upload(verts)).first->second;
}

// Models that share mesh data share one upload; what differs between them is the palette sent at
// each draw. Entries whose mesh data has gone are dropped first.
const gl::SkinnedGpuMesh& GlRenderer::Impl::skinned_mesh_for(const SkinnedMeshRenderer& s) {
    std::erase_if(skinned_meshes, [](const auto& kv) { return kv.second.source.expired(); });
    const std::shared_ptr<const SkinnedMeshData>& mesh = s.shared_mesh();
    SkinnedUpload& up = skinned_meshes[mesh.get()];
    if (!up.gpu.vao || up.source.lock() != mesh) up = {mesh, gl::upload_skinned(*mesh)};
    return up.gpu;
}

// ---------------------------------------------------------------------------
// Drawing

void GlRenderer::Impl::set_lighting(const LitUniforms& lu, const RenderState& rs, const Camera& cam) {
    // Sends lights, fog, shadow and projector values to the program in use, which has to be the
    // one lu was looked up in, because glUniform writes to the current program. Texture unit 0 is
    // active again on return, so the material textures bound next land there.
    const RenderSettings& s = rs.settings();
    std::vector<Vec4> pos, dir, color;
    bool has_sun = false;
    std::vector<const Light*> lights;
    for (const Light* l : rs.live<Light>())
        if (l->live()) lights.push_back(l);
    // The first directional light is the sun: light 0, the one that casts shadows.
    std::stable_partition(lights.begin(), lights.end(),
                          [](const Light* l) { return l->type == LightType::directional; });
    for (const Light* l : lights) {
        // Lights beyond the shader's array are dropped. Directional lights stand first after the
        // partition, so they are the last to be lost.
        if (static_cast<int>(pos.size()) >= gl::max_lights) break;
        const Transform& tr = l->object().transform();
        // The kind travels in the w of the position: 0 directional, 1 point, 2 otherwise.
        const float kind = l->type == LightType::directional ? 0.f : l->type == LightType::point ? 1.f : 2.f;
        has_sun = has_sun || l->type == LightType::directional;
        pos.emplace_back(tr.position(), kind);
        // The w of the direction is the cosine of half the cone angle: 60 degrees gives cos 30,
        // about 0.87. Clamping the angle to 1 to 179 keeps the cosine between 0 and 1.
        dir.emplace_back(normalized(tr.forward()), std::cos(glm::radians(clamp(l->spot_angle, 1.f, 179.f) * 0.5f)));
        color.emplace_back(Vec3(l->color.r, l->color.g, l->color.b) * l->intensity, l->range);
    }
    // Without a directional light in the scene, the sun from the settings steps in. It comes
    // together with its fill light, so it is added only if two places are free.
    if (!has_sun && static_cast<int>(pos.size()) + 2 <= gl::max_lights && s.sun_intensity > 0) {
        const Vec3 sun = normalized(s.sun_direction);
        pos.emplace_back(Vec3(0.f), 0.f);
        dir.emplace_back(sun, 0.f);
        color.emplace_back(Vec3(s.sun_color.r, s.sun_color.g, s.sun_color.b) * s.sun_intensity, 0.f);
        // A faint sky-coloured fill from the other side keeps the faces that
        // turn away from the sun readable.
        pos.emplace_back(Vec3(0.f), 0.f);
        // Turns the horizontal part round and keeps the vertical one: a sun travelling along (0.6,
        // -0.8, 0) gets a fill along (-0.6, -0.8, 0).
        dir.emplace_back(normalized(Vec3(-sun.x, sun.y, -sun.z)), 0.f);
        color.emplace_back(Vec3(s.fog_color.r, s.fog_color.g, s.fog_color.b) * (0.35f * s.sun_intensity), 0.f);
    }
    const auto n = static_cast<GLsizei>(pos.size());
    glUniform1i(lu.light_count, n);
    // With no lights the vectors are empty and pos[0] would not exist; a count of 0 is enough
    // then.
    if (n) {
        glUniform4fv(lu.light_pos, n, glm::value_ptr(pos[0]));
        glUniform4fv(lu.light_dir, n, glm::value_ptr(dir[0]));
        glUniform4fv(lu.light_color, n, glm::value_ptr(color[0]));
    }
    glUniform3f(lu.ambient, s.ambient_color.r, s.ambient_color.g, s.ambient_color.b);
    // 0 is no fog, 1 linear, 2 exponential, 3 the remaining mode. The numbers have to agree with
    // the shader's.
    const int mode = !s.fog ? 0 : s.fog_mode == FogMode::linear ? 1 : s.fog_mode == FogMode::exponential ? 2 : 3;
    glUniform1i(lu.fog_mode, mode);
    glUniform3f(lu.fog, s.fog_start, s.fog_end, s.fog_density);
    glUniform3f(lu.fog_color, s.fog_color.r, s.fog_color.g, s.fog_color.b);
    const Vec3 eye = cam.object().transform().position();
    glUniform3f(lu.camera_pos, eye.x, eye.y, eye.z);
    glUniform1i(lu.texture, 0);
    glUniform1f(lu.texture_scale, 0.25f);  // one texture repeat every 4 m
    // The units are fixed: 0 for the surface texture, 1 for the shadow map, 2 for the projector.
    glUniform1i(lu.shadow_map, 1);
    glUniform1i(lu.shadow_on, shadows_on ? 1 : 0);
    glUniformMatrix4fv(lu.shadow_matrix, 1, GL_FALSE, glm::value_ptr(shadow_matrix));
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, shadows_on ? shadow_map.get() : 0);
    set_projector(lu, rs);
    glActiveTexture(GL_TEXTURE0);
}

// One projector at a time: the first live one with a texture (a pool's caustics).
void GlRenderer::Impl::set_projector(const LitUniforms& lu, const RenderState& rs) {
    // Set before the search, so the sampler points at unit 2 whether or not a projector is found.
    // Unit 2 is left active; set_lighting switches back to 0.
    glUniform1i(lu.proj_texture, 2);
    for (const TextureProjector* p : rs.live<TextureProjector>()) {
        // The negated test also passes over a tiling of NaN.
        if (!p->live() || p->texture.empty() || !(p->tiling > 0)) continue;
        const TexturePtr tex = rs.textures().find(p->texture);
        if (!tex) continue;
        const Bounds box = p->footprint();
        glUniform1i(lu.proj_on, 1);
        glUniform3f(lu.proj_min, box.min.x, box.min.y, box.min.z);
        glUniform3f(lu.proj_max, box.max.x, box.max.y, box.max.z);
        // Intensity is multiplied into the colour, which leaves the fourth component free for the
        // tiling.
        glUniform4f(lu.proj_color, p->color.r * p->intensity, p->color.g * p->intensity, p->color.b * p->intensity,
                    p->tiling);
        glActiveTexture(GL_TEXTURE2);
        glBindTexture(GL_TEXTURE_2D, texture_for(tex));
        return;
    }
    glUniform1i(lu.proj_on, 0);
    glActiveTexture(GL_TEXTURE2);
    glBindTexture(GL_TEXTURE_2D, 0);
}

// The way the light travels. It picks the sun as set_lighting does, the first live directional
// light and then the settings, because the shadows have to fall along the same direction the
// surfaces are lit from. No value means no shadow map.
std::optional<Vec3> GlRenderer::Impl::sun_direction(const RenderState& rs) const {
    for (const Light* l : rs.live<Light>())
        if (l->live() && l->type == LightType::directional) return normalized(l->object().transform().forward());
    if (rs.settings().sun_intensity > 0) return normalized(rs.settings().sun_direction);
    return std::nullopt;
}

// Keeps the map while the size stays the same and makes a new one otherwise. On failure all of it
// is reset, so the frame goes without shadows and the next call tries again.
bool GlRenderer::Impl::ensure_shadow_map(int size) {
    if (shadow_fbo && shadow_size == size) return true;
    shadow_fbo = gl::make_framebuffer();
    shadow_map = gl::make_texture();
    shadow_size = size;
    glBindTexture(GL_TEXTURE_2D, shadow_map.get());
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // In comparison mode a lookup answers whether the given depth is at or nearer than the stored
    // one instead of returning the depth. With linear filtering, neighbouring answers are
    // typically blended, which softens shadow edges.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glBindFramebuffer(GL_FRAMEBUFFER, shadow_fbo.get());
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadow_map.get(), 0);
    // There is no colour attachment, so drawing and reading of colour are both switched off;
    // otherwise some contexts count the framebuffer as incomplete.
    const GLenum none = GL_NONE;
    glDrawBuffers(1, &none);
    glReadBuffer(GL_NONE);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE) return true;
    shadow_fbo.reset();
    shadow_map.reset();
    shadow_size = 0;
    return false;
}

// Renders depth from the sun over a square around the point the camera looks
// at; the map follows the camera so its texels stay where the player is.
void GlRenderer::Impl::render_shadow_map(RenderState& rs, const std::vector<Drawable>& drawables, const Camera& focus) {
    // Off until the map is finished, so an early return leaves the cameras without shadows instead
    // of with an old map.
    shadows_on = false;
    const QualityLevel& q = rs.quality_level();
    const std::optional<Vec3> sun = sun_direction(rs);
    // ensure_shadow_map is tested last, so no map is made while shadows are off or there is no
    // sun.
    if (!q.shadows || !sun || !ensure_shadow_map(q.shadow_map_size)) return;
    const Transform& tr = focus.object().transform();
    // The map covers 56 by 56 units; at a size of 2048 a texel is about 0.027 wide. The view
    // starts 80 units towards the sun from the centre and reaches as far beyond it, so tall things
    // between the sun and the centre are included.
    constexpr float kRadius = 28, kBack = 80;
    // 28 * 0.6 puts the centre 16.8 units ahead of the camera, so more of the map goes to what
    // lies in front of it than to what lies behind.
    const Vec3 centre = tr.position() + tr.forward() * (kRadius * 0.6f);
    // lookAt needs an up vector that is not parallel to the view direction; under a nearly
    // vertical sun world up would be, so Z is used.
    const Vec3 up = std::fabs(sun->y) > 0.99f ? Vec3(0, 0, 1) : Vec3(0, 1, 0);
    const Mat4 view = glm::lookAt(centre - *sun * kBack, centre, up);
    const Mat4 proj = glm::ortho(-kRadius, kRadius, -kRadius, kRadius, 0.1f, kBack * 2);
    shadow_matrix = proj * view;

    glBindFramebuffer(GL_FRAMEBUFFER, shadow_fbo.get());
    glViewport(0, 0, shadow_size, shadow_size);
    // glClear obeys the depth mask, so writing has to be on for the clear to take effect.
    glDepthMask(GL_TRUE);
    glClear(GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    // Without culling, both sides of a face cast. The polygon offset moves the stored depth a
    // little away from the sun, so that lit surfaces do not shadow themselves.
    glDisable(GL_CULL_FACE);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(2.f, 4.f);
    glUseProgram(depth.get());
    const GLint model = glGetUniformLocation(depth.get(), "u_model");
    glUniformMatrix4fv(glGetUniformLocation(depth.get(), "u_view_proj"), 1, GL_FALSE, glm::value_ptr(shadow_matrix));
    const Mat4 identity = identity_matrix();
    // Neither the batches nor the single drawables are tested against the camera's view here:
    // something outside the picture can still throw its shadow into it.
    for (const Batch& b : batches) {
        glUniformMatrix4fv(model, 1, GL_FALSE, glm::value_ptr(identity));
        glBindVertexArray(b.mesh.vao.get());
        glDrawArrays(GL_TRIANGLES, 0, b.mesh.vertices);
        count(1, b.mesh.vertices / 3);
    }
    // Put aside and drawn after the loop, so the program is switched once and not for every model.
    std::vector<const SkinnedMeshRenderer*> skinned_casters;
    for (const Drawable& d : drawables) {
        // Static drawables are already in the batches above; blended ones cast no shadow.
        if (is_static(d) || d.material->blended()) continue;
        if (d.renderer && d.renderer->shadow_mode == ShadowMode::off) continue;
        if (d.skinned) {
            if (d.skinned->shadow_mode != ShadowMode::off) skinned_casters.push_back(d.skinned);
            continue;
        }
        const GpuMesh& m = mesh_for(d);
        glUniformMatrix4fv(model, 1, GL_FALSE, glm::value_ptr(d.world));
        glBindVertexArray(m.vao.get());
        glDrawArrays(GL_TRIANGLES, 0, m.vertices);
        count(1, m.vertices / 3);
    }
    if (!skinned_casters.empty()) {
        glUseProgram(skinned_depth.get());
        glUniformMatrix4fv(skinned_depth_view_proj, 1, GL_FALSE, glm::value_ptr(shadow_matrix));
        for (const SkinnedMeshRenderer* s : skinned_casters) {
            const gl::SkinnedGpuMesh& m = skinned_mesh_for(*s);
            gl::set_bone_palette(skinned_depth_bones, s->palette());
            glBindVertexArray(m.vao.get());
            glDrawArrays(GL_TRIANGLES, 0, m.count);
            count(1, m.count / 3);
        }
    }
    glBindVertexArray(0);
    glDisable(GL_POLYGON_OFFSET_FILL);
    shadows_on = true;
}

void GlRenderer::Impl::set_material(const LitUniforms& lu, Color color, Color tint, float glow, bool lit_on) {
    glUniform4fv(lu.color, 1, glm::value_ptr(vec(color)));
    glUniform4fv(lu.tint, 1, glm::value_ptr(vec(tint)));
    glUniform1f(lu.glow, glow);
    glUniform1i(lu.lit, lit_on ? 1 : 0);
}

// Writes through u, so the plain lit program has to be in use. The inverse transpose keeps normals
// at right angles to their surface under uneven scaling: with a scale of (2, 1, 1), the x part of
// a normal is halved, not doubled.
void GlRenderer::Impl::draw_mesh(const GpuMesh& m, const Mat4& model, Color color, Color tint, float glow, bool lit_on) {
    const glm::mat3 nm = glm::transpose(glm::inverse(glm::mat3(model)));
    glUniformMatrix4fv(u.model, 1, GL_FALSE, glm::value_ptr(model));
    glUniformMatrix3fv(u.normal_matrix, 1, GL_FALSE, glm::value_ptr(nm));
    set_material(u, color, tint, glow, lit_on);
    glBindVertexArray(m.vao.get());
    glDrawArrays(GL_TRIANGLES, 0, m.vertices);
    count(1, m.vertices / 3);
}

// Draws what one camera sees into the framebuffer that draw has bound. Opaque geometry goes first,
// so that its depth can hide the blended surfaces, labels and particles that follow; those are
// tested against depth but do not write it.
void GlRenderer::Impl::draw_camera(World& world, RenderState& rs, Camera& cam, const std::vector<Drawable>& drawables) {
    const Vec4 vp = cam.viewport;
    // The viewport is given in fractions of the window: (0.5, 0, 0.5, 1) at 1280x720 gives x 640,
    // y 0, width 640 and height 720. The minimum of 1 keeps the aspect ratio below from dividing
    // by zero.
    const int x = static_cast<int>(std::lround(vp.x * width)), y = static_cast<int>(std::lround(vp.y * height));
    const int w = std::max(1, static_cast<int>(std::lround(vp.z * width)));
    const int h = std::max(1, static_cast<int>(std::lround(vp.w * height)));
    glViewport(x, y, w, h);
    // glClear ignores the viewport but obeys the scissor. Without it, a camera that covers part of
    // the window would wipe what the others have drawn.
    glEnable(GL_SCISSOR_TEST);
    glScissor(x, y, w, h);
    glDepthMask(GL_TRUE);
    // Keeps the colours already there, so this camera draws on top of the earlier ones with fresh
    // depth.
    if (cam.clear_depth_only) {
        glClear(GL_DEPTH_BUFFER_BIT);
    } else {
        // With fog on, the background takes the fog colour, so that distant things fade into it
        // without a visible edge.
        const Color sky = rs.settings().fog ? rs.settings().fog_color : cam.background;
        glClearColor(sky.r, sky.g, sky.b, 1.f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    glDisable(GL_SCISSOR_TEST);

    const Mat4 view_proj = cam.projection_matrix(static_cast<float>(w) / static_cast<float>(h)) * cam.view_matrix();
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CW);  // outward faces wind clockwise once Z is flipped into GL's clip space
    glDisable(GL_BLEND);
    glUseProgram(lit.get());
    glUniformMatrix4fv(u.view_proj, 1, GL_FALSE, glm::value_ptr(view_proj));
    set_lighting(u, rs, cam);
    glActiveTexture(GL_TEXTURE0);

    for (const Batch& b : batches) {
        // Batches are filtered by layer only and are not tested against the view.
        if (!cam.culling_mask.contains(b.layer)) continue;
        glBindTexture(GL_TEXTURE_2D, named_texture(rs, b.texture));
        draw_mesh(b.mesh, identity_matrix(), Color::white(), Color::white(), 0, true);
    }
    std::vector<const Drawable*> blended, skinned_draws;
    for (const Drawable& d : drawables) {
        if (is_static(d) || !cam.culling_mask.contains(d.object->layer())) continue;
        // Bounds come from the renderer, so a bare primitive is drawn whether it is in view or
        // not.
        if (d.renderer && !cam.intersects(d.renderer->bounds())) continue;
        if (d.skinned) {
            if (cam.intersects(d.skinned->bounds())) skinned_draws.push_back(&d);
            continue;
        }
        if (d.material->blended()) {
            blended.push_back(&d);
            continue;
        }
        glBindTexture(GL_TEXTURE_2D, named_texture(rs, d.material->main_texture()));
        draw_mesh(mesh_for(d), d.world, d.material->color(), d.material->tint(), d.material->glow(),
                  d.material->shader() == ShaderKind::lit);
    }
    if (!skinned_draws.empty()) draw_skinned(skinned_draws, rs, cam, view_proj);
    // Decals and flashes: far to near, blended, without writing depth.
    const Vec3 eye = cam.object().transform().position();
    // Column 3 of the world matrix is the translation, so the order goes by the distance of the
    // objects' origins.
    std::sort(blended.begin(), blended.end(), [&](const Drawable* a, const Drawable* b) {
        return distance(Vec3(a->world[3]), eye) > distance(Vec3(b->world[3]), eye);
    });
    if (!blended.empty()) {
        glEnable(GL_BLEND);
        glDepthMask(GL_FALSE);
        glDisable(GL_CULL_FACE);
        for (const Drawable* d : blended) {
            const bool additive = d->material->shader() == ShaderKind::additive;
            // At an alpha of 0.25 both kinds add a quarter of the surface's colour; additive
            // leaves the background as it is, the other first dims it to three quarters.
            glBlendFunc(GL_SRC_ALPHA, additive ? GL_ONE : GL_ONE_MINUS_SRC_ALPHA);
            glBindTexture(GL_TEXTURE_2D, named_texture(rs, d->material->main_texture()));
            // The last argument is false whatever the material's shader kind: blended surfaces are
            // drawn unlit.
            draw_mesh(mesh_for(*d), d->world, d->material->color(), d->material->tint(), d->material->glow(), false);
        }
        glDepthMask(GL_TRUE);
    }
    glBindVertexArray(0);
    draw_world_text(world, cam, view_proj);
    draw_particles(world, rs, cam, view_proj);
    glDisable(GL_CULL_FACE);
}

// Skinned models after the opaque solids, with the palette program; they
// draw opaque (a blended skinned material blends but still writes depth).
void GlRenderer::Impl::draw_skinned(const std::vector<const Drawable*>& skinned, RenderState& rs, const Camera& cam,
                                    const Mat4& view_proj) {
    // Uniform values stay with their program, so the view-projection and all the lighting have to
    // be sent again for this one, through su.
    glUseProgram(skinned_lit.get());
    glUniformMatrix4fv(su.view_proj, 1, GL_FALSE, glm::value_ptr(view_proj));
    set_lighting(su, rs, cam);
    for (const Drawable* d : skinned) {
        const bool blend = d->material->blended();
        if (blend) {
            glEnable(GL_BLEND);
            glBlendFunc(GL_SRC_ALPHA, d->material->shader() == ShaderKind::additive ? GL_ONE : GL_ONE_MINUS_SRC_ALPHA);
        }
        glBindTexture(GL_TEXTURE_2D, named_texture(rs, d->material->main_texture()));
        set_material(su, d->material->color(), d->material->tint(), d->material->glow(),
                     d->material->shader() == ShaderKind::lit);
        const gl::SkinnedGpuMesh& m = skinned_mesh_for(*d->skinned);
        gl::set_bone_palette(skinned_lit_bones, d->skinned->palette());
        glBindVertexArray(m.vao.get());
        glDrawArrays(GL_TRIANGLES, 0, m.count);
        count(1, m.count / 3);
        // Switched off after each blended model, so that an opaque one following it is not mixed
        // with the background.
        if (blend) glDisable(GL_BLEND);
    }
    glBindVertexArray(0);
    // draw_camera goes on to draw_mesh, which needs the plain lit program in use.
    glUseProgram(lit.get());
}

void GlRenderer::Impl::draw_particles(World& world, const RenderState& rs, const Camera& cam, const Mat4& view_proj) {
    std::vector<const ParticleSystem*> systems;
    if (const ParticleSystems* all = world.subsystem<ParticleSystems>())
        for (const Handle<ParticleSystem>& h : all->systems())
            if (const ParticleSystem* ps = h.get(); ps && ps->live() && cam.culling_mask.contains(ps->object().layer())) systems.push_back(ps);
    if (systems.empty()) return;
    // The particle list is in enable order; draw in creation order.
    std::sort(systems.begin(), systems.end(), [](const auto* a, const auto* b) { return a->seq() < b->seq(); });
    // At least 1, even if the quality level says 0 or less. The cap is passed to each system
    // separately and does not limit their sum.
    const std::size_t cap = static_cast<std::size_t>(std::max(rs.quality_level().particle_cap, 1));
    const Transform& tr = cam.object().transform();
    const Vec3 right = tr.right(), up = tr.up();
    std::vector<Particle> buf;
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    // The batch's own totals are added to the frame's after the flush; without the reset, sprites
    // from earlier passes would be counted again.
    sprites.reset_stats();
    sprites.begin(sprite.get(), view_proj);
    for (const ParticleSystem* ps : systems) {
        ps->get_particles(buf, cap);
        for (const Particle& p : buf) {
            // Alpha falls evenly over a particle's life: at age 1.5 of 2, a quarter is left.
            // Without a positive lifetime there is nothing to divide by, and the particle does not
            // fade.
            const float fade = p.lifetime > 0 ? clamp01(1.f - p.age / p.lifetime) : 1.f;
            const Vec3 r = right * (p.size * 0.5f), u2 = up * (p.size * 0.5f);
            // A square that faces the camera, spanned by the camera's right and up axes. The
            // corners go lower left, lower right, upper right, upper left, and the uv list has to
            // follow the same order.
            const Vec3 q[4] = {p.position - r - u2, p.position + r - u2, p.position + r + u2, p.position - r + u2};
            const Vec2 uv[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
            Color c = p.colour;
            c.a *= fade;
            sprites.quad(q, uv, c, white.get(), gl::SpriteMode::soft_disc);
        }
    }
    sprites.flush();
    count(sprites.draw_calls(), sprites.triangles());
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
}

void GlRenderer::Impl::draw_world_text(World& world, const Camera& cam, const Mat4& view_proj) {
    // load_font runs at the start of draw; without a font there are no labels.
    if (!font.loaded()) return;
    std::vector<const TextMesh*> labels;
    for (const TextMesh* t : state(world).live<TextMesh>())
        if (t->live() && !t->text.empty() && cam.culling_mask.contains(t->object().layer()) && cam.intersects(t->bounds()))
            labels.push_back(t);
    if (labels.empty()) return;
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    sprites.reset_stats();
    sprites.begin(sprite.get(), view_proj);
    // One line of text comes out character_size high: with a line height of 56 atlas pixels and a
    // character_size of 0.28, a pixel is 0.005.
    for (const TextMesh* t : labels) {
        // Laid out in atlas pixels around the origin, then scaled to metres.
        const float metres_per_px = t->character_size / font.line_height(FontAtlas::bake_px);
        const Mat4 m = t->object().transform().world_matrix();
        for (const GlyphQuad& q : font.layout(t->text, FontAtlas::bake_px, t->alignment, Rect{})) {
            const Vec2 lo = q.screen.min * metres_per_px, hi = q.screen.max * metres_per_px;
            // The corners are put into world space here on the CPU, so labels of different objects
            // can share one batch and one view-projection.
            const Vec3 p[4] = {Vec3(m * Vec4(lo.x, lo.y, 0, 1)), Vec3(m * Vec4(hi.x, lo.y, 0, 1)),
                               Vec3(m * Vec4(hi.x, hi.y, 0, 1)), Vec3(m * Vec4(lo.x, hi.y, 0, 1))};
            const Vec2 uv[4] = {q.uv_min, {q.uv_max.x, q.uv_min.y}, q.uv_max, {q.uv_min.x, q.uv_max.y}};
            sprites.quad(p, uv, t->color, font_texture.get(), gl::SpriteMode::glyph);
        }
    }
    sprites.flush();
    count(sprites.draw_calls(), sprites.triangles());
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
}

// Remade when the window size has changed. On failure the struct is emptied and draw goes on
// without the correction. The call can change the framebuffer binding, so draw binds its own
// target afterwards.
bool GlRenderer::Impl::ensure_offscreen() {
    if (offscreen.fbo && offscreen.width == width && offscreen.height == height) return true;
    offscreen = Offscreen{gl::make_framebuffer(), gl::make_texture(), gl::make_renderbuffer(), width, height};
    glBindTexture(GL_TEXTURE_2D, offscreen.color.get());
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindRenderbuffer(GL_RENDERBUFFER, offscreen.depth.get());
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
    glBindFramebuffer(GL_FRAMEBUFFER, offscreen.fbo.get());
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, offscreen.color.get(), 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, offscreen.depth.get());
    const bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    if (!ok) offscreen = Offscreen{};
    return ok;
}

bool GlRenderer::Impl::ensure_msaa() {
    if (msaa.fbo && msaa.width == width && msaa.height == height) return true;
    GLint max_samples = 0;
    glGetIntegerv(GL_MAX_SAMPLES, &max_samples);
    // Four samples, or as many as the context allows; with fewer than 2 there is no multisampling,
    // and draw uses the real target directly.
    const GLsizei samples = std::min(4, static_cast<int>(max_samples));
    if (samples < 2) return false;
    msaa = Multisampled{gl::make_framebuffer(), gl::make_renderbuffer(), gl::make_renderbuffer(), width, height};
    // Renderbuffers are enough, since the image is resolved with a blit and not sampled. Colour
    // and depth need the same sample count for the framebuffer to be complete.
    glBindRenderbuffer(GL_RENDERBUFFER, msaa.color.get());
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, width, height);
    glBindRenderbuffer(GL_RENDERBUFFER, msaa.depth.get());
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH_COMPONENT24, width, height);
    glBindFramebuffer(GL_FRAMEBUFFER, msaa.fbo.get());
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, msaa.color.get());
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, msaa.depth.get());
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE) return true;
    msaa = Multisampled{};
    return false;
}

void GlRenderer::Impl::apply_color_correction(const ColorCorrectionEffect& effect, GLuint target, const Camera& cam) {
    // Redraws the camera's part of the offscreen image through the effect into target.
    glBindFramebuffer(GL_FRAMEBUFFER, target);
    const Vec4 vp = cam.viewport;
    // Rounded exactly as in draw_camera, so that the corrected rectangle covers the same pixels.
    glViewport(static_cast<int>(std::lround(vp.x * width)), static_cast<int>(std::lround(vp.y * height)),
               std::max(1, static_cast<int>(std::lround(vp.z * width))),
               std::max(1, static_cast<int>(std::lround(vp.w * height))));
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glUseProgram(post.get());
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, offscreen.color.get());
    glUniform1i(glGetUniformLocation(post.get(), "u_texture"), 0);
    glUniform1f(glGetUniformLocation(post.get(), "u_saturation"), clamp01(effect.saturation));
    glUniform4fv(glGetUniformLocation(post.get(), "u_tint"), 1, glm::value_ptr(vec(effect.tint)));
    glBindVertexArray(empty_vao.get());
    // No attributes are enabled on the empty vertex array, so the vertex shader has to place the
    // three corners itself; the one triangle covers the viewport.
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindVertexArray(0);
    count(1, 1);
    // Later cameras draw over the corrected image with a fresh depth buffer.
    glClear(GL_DEPTH_BUFFER_BIT);
}

void GlRenderer::Impl::draw_overlays(RenderState& rs) {
    const auto overlays = rs.overlays();
    if (overlays.empty()) return;
    // Overlay sizes are meant for a screen 1080 high: an image 200 wide is drawn about 133 wide in
    // a window 720 high.
    const float scale = static_cast<float>(height) / 1080.f;
    for (const OverlayImage* o : overlays) {
        const Vec2 f = o->screen_fraction();
        const Vec2 c{f.x * width, f.y * height};
        // A size of zero stands for the whole window: at 1280x720 half is (640, 360), and the
        // rectangle runs from 0 to twice that.
        const Vec2 half = o->size.x > 0 && o->size.y > 0 ? o->size * scale * 0.5f
                                                         : Vec2(static_cast<float>(width), static_cast<float>(height)) * 0.5f;
        const Vec2 lo = o->size.x > 0 ? c - half : Vec2(0.f), hi = o->size.x > 0 ? c + half : half * 2.f;
        // A texture set on the overlay itself goes before its sprite name.
        if (o->texture()) sprites.rect(lo, hi, {0, 0}, {1, 1}, o->color, texture_for(o->texture()), gl::SpriteMode::texture);
        else solid_or_textured(rs, o->sprite.name, {lo, hi}, {1, 1}, o->color);
    }
}

void GlRenderer::Impl::draw_text(const Text& text, Rect box, float scale) {
    if (!font.loaded() || text.text.empty()) return;
    const float size = static_cast<float>(text.font_size) * scale;
    const std::vector<GlyphQuad> glyphs = font.layout(text.text, size, text.alignment, box, text.wrap);
    // Light text gets a soft dark drop shadow (down and right; y is up) first, so the HUD's white counts
    // still read over snow, sky and muzzle flashes.
    const Color& c = text.color;
    // Brightness weighted by how the eye sees the channels: pure green scores 0.72 and gets a
    // shadow, pure red 0.21 and gets none.
    if (0.2126f * c.r + 0.7152f * c.g + 0.0722f * c.b > 0.6f && c.a > 0.f) {
        // Text of 40 px has its shadow 2 px away; small text still gets a full pixel.
        const float d = std::max(1.f, std::round(size * 0.05f));
        const Color shade{0.f, 0.f, 0.f, 0.6f * c.a};
        // All shadows go in before the first glyph, so that no letter's shadow falls on its
        // neighbour.
        for (const GlyphQuad& q : glyphs)
            sprites.rect(q.screen.min + Vec2(d, -d), q.screen.max + Vec2(d, -d), q.uv_min, q.uv_max, shade,
                         font_texture.get(), gl::SpriteMode::glyph);
    }
    for (const GlyphQuad& q : glyphs)
        sprites.rect(q.screen.min, q.screen.max, q.uv_min, q.uv_max, c, font_texture.get(), gl::SpriteMode::glyph);
}

// Plain colour comes from the glyph atlas' white corner, so panels and the
// labels on them share one draw call.
void GlRenderer::Impl::solid_or_textured(const RenderState& rs, const std::string& sprite_name, Rect r, Vec2 uv_max,
                                         Color c) {
    // A sprite name that is not found is treated like an empty one: the rectangle is drawn in
    // plain colour.
    const TexturePtr tex = sprite_name.empty() ? nullptr : rs.textures().find(sprite_name);
    if (!tex && font.loaded()) {
        const Vec2 w = font.white_uv();
        // Both corners carry the same uv, so the whole rectangle reads one fully covered spot.
        sprites.rect(r.min, r.max, w, w, c, font_texture.get(), gl::SpriteMode::glyph);
        return;
    }
    // Reached with a texture, or without one when no font has loaded; texture_for then gives
    // white.
    sprites.rect(r.min, r.max, {0, 0}, uv_max, c, texture_for(tex), gl::SpriteMode::texture);
}

void GlRenderer::Impl::draw_canvases(World& world, RenderState& rs) {
    std::vector<Canvas*> canvases;
    for (Canvas* c : component_list<Canvas>(world))
        if (c->live()) canvases.push_back(c);
    // Higher orders are drawn later and end up on top; the stable sort leaves canvases of equal
    // order as the list has them.
    std::stable_sort(canvases.begin(), canvases.end(),
                     [](const Canvas* a, const Canvas* b) { return a->sorting_order < b->sorting_order; });
    const Vec2 screen{static_cast<float>(width), static_cast<float>(height)};
    // What lies inside a scroll view shows only within its viewport.
    std::optional<Rect> scissor;
    const auto set_scissor = [&](const std::optional<Rect>& clip) {
        if (clip == scissor) return;
        // The batch holds rectangles back, while the scissor applies at the moment of drawing.
        // What was queued under the old clip therefore has to go out before the clip changes. An
        // unchanged clip returns above and costs no extra draw call.
        sprites.flush();
        scissor = clip;
        if (!clip) {
            glDisable(GL_SCISSOR_TEST);
            return;
        }
        glEnable(GL_SCISSOR_TEST);
        // Rounded outwards so that partly covered edge pixels stay: 10.4 to 20.2 gives x 10 and
        // width 11. A negative width or height would be a GL error, hence the lower limit of 0.
        const int x = static_cast<int>(std::floor(clip->min.x)), y = static_cast<int>(std::floor(clip->min.y));
        glScissor(x, y, std::max(0, static_cast<int>(std::ceil(clip->max.x)) - x),
                  std::max(0, static_cast<int>(std::ceil(clip->max.y)) - y));
    };
    for (Canvas* canvas : canvases) {
        const float k = canvas->scale_factor(screen);
        auto to_px = [&](Rect r) { return Rect{r.min * k, r.max * k}; };
        // Walks up through the parents and intersects the viewports of the live scroll views it
        // meets, so a nested view can only narrow the clip. No value means the object is not
        // clipped.
        const auto clip_of = [&](const SceneObject& o) {
            std::optional<Rect> clip;
            for (const SceneObject* p = o.parent(); p; p = p->parent()) {
                const ScrollView* sv = p->get<ScrollView>();
                const RectTransform* vp = sv && sv->live() ? sv->viewport.get() : nullptr;
                // The viewport object itself is not clipped to its own rectangle.
                if (!vp || &vp->object() == &o) continue;
                const Rect v = to_px(vp->world_rect());
                // Viewports covering 0 to 100 and 50 to 150 leave 50 to 100. If they do not
                // overlap, min ends up beyond max, which the test in the drawing loop catches.
                clip = clip ? Rect{glm::max(clip->min, v.min), glm::min(clip->max, v.max)} : v;
            }
            return clip;
        };
        for (SceneObject* obj : canvas->object().descendants(true, false)) {
            const RectTransform* rt = obj->get<RectTransform>();
            if (!rt) continue;
            const Rect box = to_px(rt->world_rect());
            const std::optional<Rect> clip = clip_of(*obj);
            // Skips boxes wholly outside the clip and clips without area, which also saves the
            // flush that a change of scissor would cost.
            if (clip && (box.max.x <= clip->min.x || box.min.x >= clip->max.x || box.max.y <= clip->min.y ||
                         box.min.y >= clip->max.y || clip->max.x <= clip->min.x || clip->max.y <= clip->min.y))
                continue;
            set_scissor(clip);
            if (const Image* img = obj->get<Image>(); img && img->live()) {
                Color c = img->color;
                // A button on the same object tints its image: 0.5 in the image and 0.8 in the
                // button give 0.4.
                if (const Button* b = obj->get<Button>()) c = multiply(c, b->current_color());
                Rect r = box;
                Vec2 uv_max{1, 1};
                // Fills from the left and cuts the texture by the same share, so the picture is
                // not squeezed: at 0.25, a bar 200 wide draws 50 pixels with the first quarter of
                // the image.
                if (img->type == ImageType::filled) {
                    r.max.x = r.min.x + (r.max.x - r.min.x) * img->fill_amount();
                    uv_max.x = img->fill_amount();
                }
                if (r.max.x > r.min.x) solid_or_textured(rs, img->sprite.name, r, uv_max, c);
            }
            // Text and minimap follow the image, so they lie on top of their own object's
            // background.
            if (const Text* t = obj->get<Text>(); t && t->live()) draw_text(*t, box, k);
            if (const Minimap* map = obj->get<Minimap>(); map && map->live()) draw_minimap(world, *map, box, k);
        }
    }
    // Sends out the last clipped rectangles and turns the scissor off; the screen draws that
    // follow would otherwise be cut to it.
    set_scissor(std::nullopt);
}

// Uses the covered block of the font atlas, so that plain rectangles can share a batch with text;
// without a font the white texture takes its place.
void GlRenderer::Impl::solid(Rect r, Color c) {
    const Vec2 w = font.loaded() ? font.white_uv() : Vec2{0.5f, 0.5f};
    sprites.rect(r.min, r.max, w, w, c, font.loaded() ? font_texture.get() : white.get(),
                 font.loaded() ? gl::SpriteMode::glyph : gl::SpriteMode::texture);
}

// A dark square centred on the widget, a dot per marker (player-forward up)
// and the player as a dot in the middle.
void GlRenderer::Impl::draw_minimap(World& world, const Minimap& map, Rect box, float scale) {
    // Without a player object the main camera's object is the centre; with neither, only the dark
    // square is drawn.
    const SceneObject* player = state(world).player();
    if (!player)
        if (const Camera* cam = main_camera(world)) player = &cam->object();
    const Vec2 c = box.center();
    // The shorter side decides, so the square fits inside a wide or a tall box.
    const float half = std::min(box.size().x, box.size().y) * 0.5f;
    solid({c - Vec2(half), c + Vec2(half)}, {0.f, 0.f, 0.f, 0.55f});
    if (!player) return;
    // Marker positions are in canvas pixels for a map `size` across; fit them to the widget.
    const float to_px = map.size > 0 ? half * 2.f / map.size : scale;
    const float dot = std::max(2.f, 4.f * scale);
    for (const MarkerView& v : map.markers_relative_to(*player)) {
        // A map of size 200 in a widget 100 px across has a factor of 0.5, so a marker at (40, 0)
        // lands 20 px right of the centre.
        const Vec2 at = c + v.position * to_px;
        solid({at - Vec2(dot), at + Vec2(dot)}, v.color);
    }
    solid({c - Vec2(dot * 0.75f), c + Vec2(dot * 0.75f)}, Color::white());
}

void GlRenderer::Impl::draw_screen_draws(RenderState& rs) {
    // An entry without a texture becomes a plain rectangle in its tint.
    for (const ScreenDraw& d : rs.screen_draws())
        sprites.rect(d.rect.min, d.rect.max, {0, 0}, {1, 1}, d.tint, d.texture ? texture_for(d.texture) : white.get(),
                     gl::SpriteMode::texture);
}

namespace {

// Encodes in memory, then writes with every step checked: stb's own file
// writer reports success on a full disk.
bool write_png(const std::filesystem::path& file, int width, int height, const std::vector<unsigned char>& rgba,
               std::string* error) {
    std::string png;
    // Captures nothing, so that it converts to the plain function pointer stb expects; the string
    // arrives through the context pointer. It appends, so the data may come in several pieces.
    const auto append = [](void* context, void* data, int size) {
        static_cast<std::string*>(context)->append(static_cast<const char*>(data), static_cast<std::size_t>(size));
    };
    if (stbi_write_png_to_func(append, &png, width, height, 4, rgba.data(), width * 4) == 0) {
        set_error(error, "encoding failed");
        return false;
    }
    std::FILE* f = std::fopen(file.c_str(), "wb");
    if (!f) {
        set_error(error, std::strerror(errno));
        return false;
    }
    const bool written = std::fwrite(png.data(), 1, png.size(), f) == png.size();
    // fclose can overwrite errno, so the error of a failed write is kept for the message.
    const int write_error = errno;
    // Bytes still in the buffer are written by fclose, so a full disk may show only here; success
    // needs both results.
    const bool closed = std::fclose(f) == 0;
    if (written && closed) return true;
    set_error(error, std::strerror(written ? errno : write_error));
    return false;
}

}  // namespace

// Needs a pending request, as it is dereferenced at once. The request is cleared before the work
// starts, so a file that cannot be written is counted and logged once and not tried again every
// frame.
void GlRenderer::Impl::take_screenshot(GLuint target) {
    const std::filesystem::path file = *screenshot_request;
    screenshot_request.reset();
    std::vector<unsigned char> px(static_cast<std::size_t>(width) * height * 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, target);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    // GL's rows start at the bottom; PNG rows at the top. The window is opaque.
    const std::size_t row = static_cast<std::size_t>(width) * 4;
    std::vector<unsigned char> flipped(px.size());
    // At a height of 720, row 0 of the picture comes from row 719 of the pixels read.
    for (int y = 0; y < height; ++y)
        std::copy_n(&px[static_cast<std::size_t>(height - 1 - y) * row], row, &flipped[static_cast<std::size_t>(y) * row]);
    for (std::size_t i = 3; i < flipped.size(); i += 4) flipped[i] = 255;
    last_screenshot = file;
    std::string why;
    last_screenshot_ok = write_png(file, width, height, flipped, &why);
    if (!last_screenshot_ok) {
        ++screenshot_failures;
        log_engine("screenshot: could not write {}: {}", file.string(), why);
    }
}

void GlRenderer::Impl::draw(World& world) {
    RenderState& rs = state(world);
    rs.set_screen_size({static_cast<float>(width), static_cast<float>(height)});
    ui_screen(world).set_size({static_cast<float>(width), static_cast<float>(height)});  // the canvases lay out for it
    load_font(world);
    GLint bound = 0;
    // The caller may have bound a framebuffer of its own. Whatever is bound now receives the
    // finished image, and the screenshot is read back from it.
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &bound);
    const auto target = static_cast<GLuint>(bound);

    const std::vector<Drawable> drawables = gather(world, rs);
    // Has to run before the passes, since it settles both the batches and the moving set that
    // is_static reads.
    refresh_batches(drawables, rs);

    std::vector<Camera*> cameras;
    for (Camera* c : rs.live<Camera>())
        if (c->live()) cameras.push_back(c);
    // Lower depth is drawn first; cameras of equal depth stay in list order.
    std::stable_sort(cameras.begin(), cameras.end(), [](const Camera* a, const Camera* b) { return a->depth < b->depth; });
    const Camera* main = main_camera(world);
    // All cameras share this one map. It is centred by the main camera, or by the first in depth
    // order if there is none.
    if (!cameras.empty()) render_shadow_map(rs, drawables, main ? *main : *cameras.front());
    // Cameras draw into the multisampled target when the quality asks for it;
    // it is resolved onto the real target before the screen-space passes.
    const bool multisampled = !cameras.empty() && rs.quality_level().msaa && ensure_msaa();
    const GLuint scene = multisampled ? msaa.fbo.get() : target;

    glBindFramebuffer(GL_FRAMEBUFFER, scene);
    glViewport(0, 0, width, height);
    // With no camera, nothing else would clear the window; it gets the fog colour at 0.3 of its
    // brightness.
    if (cameras.empty()) {
        const Color sky = rs.settings().fog_color;
        glClearColor(sky.r * 0.3f, sky.g * 0.3f, sky.b * 0.3f, 1.f);
        glDepthMask(GL_TRUE);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    for (Camera* cam : cameras) {
        cam->set_screen_aspect(static_cast<float>(width) / static_cast<float>(height));
        // Only the main camera is corrected. If it has several live effects, the last in the list
        // is used.
        const ColorCorrectionEffect* effect = nullptr;
        if (cam == main)
            for (const ColorCorrectionEffect* e : cam->object().get_all<ColorCorrectionEffect>())
                if (e->live()) effect = e;
        const bool corrected = effect && ensure_offscreen();
        if (!corrected) glBindFramebuffer(GL_FRAMEBUFFER, scene);
        if (corrected) {
            // This binds the draw and the read side together. The blit below then changes the read
            // side alone, so it copies from the scene into the offscreen image.
            glBindFramebuffer(GL_FRAMEBUFFER, offscreen.fbo.get());
            if (cam->clear_depth_only) {
                // The effect reads a whole image; start from what is on screen.
                glBindFramebuffer(GL_READ_FRAMEBUFFER, scene);
                glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
            }
        }
        draw_camera(world, rs, *cam, drawables);
        if (corrected) apply_color_correction(*effect, scene, *cam);
    }
    if (multisampled) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, scene);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, target);
        // Blitting from a multisampled framebuffer resolves the samples, and GL allows that only
        // between rectangles of equal size.
        glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    }

    // Screen space: overlays, then canvases, then GUI-pass drawing on top.
    glBindFramebuffer(GL_FRAMEBUFFER, target);
    glViewport(0, 0, width, height);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    // Alpha has its own factors so that an opaque target stays opaque: 0.5 drawn over 1 gives 0.5
    // + 1 * 0.5 = 1, where the colour factors would give 0.75.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    // The three screen passes fill one batch under this state, so the order in which they add
    // rectangles is the order on screen.
    sprites.reset_stats();
    // Units are window pixels with the origin at the lower left and y up, the same as in
    // FontAtlas::layout.
    sprites.begin(sprite.get(), glm::ortho(0.f, static_cast<float>(width), 0.f, static_cast<float>(height), -1.f, 1.f));
    draw_overlays(rs);
    draw_canvases(world, rs);
    draw_screen_draws(rs);
    sprites.flush();
    count(sprites.draw_calls(), sprites.triangles());
    glDisable(GL_BLEND);
    glUseProgram(0);

    // Comes after the last flush, so the picture holds the whole frame with its UI.
    if (screenshot_request) take_screenshot(target);
}

// ---------------------------------------------------------------------------

GlRenderer::GlRenderer() : impl_(std::make_unique<Impl>()) {}
// Defined here because unique_ptr needs the complete Impl type to delete it.
GlRenderer::~GlRenderer() = default;

bool GlRenderer::init(std::string* error) {
    return impl_->init(error);
}

// Can be called without a current world. If there is one, it is told the size at once, so layout
// done before the next frame already uses it; draw passes the size on again.
void GlRenderer::set_viewport(int width_px, int height_px) {
    impl_->width = std::max(width_px, 1);
    impl_->height = std::max(height_px, 1);
    if (World* w = World::current()) {
        const Vec2 size{static_cast<float>(impl_->width), static_cast<float>(impl_->height)};
        if (auto* rs = w->subsystem<RenderState>()) rs->set_screen_size(size);
        ui_screen(*w).set_size(size);
    }
}

int GlRenderer::viewport_width() const { return impl_->width; }
int GlRenderer::viewport_height() const { return impl_->height; }

// Only notes the path; the file is written at the end of the next draw. A second request before
// then replaces the first.
void GlRenderer::request_screenshot(std::filesystem::path file) { impl_->screenshot_request = std::move(file); }
bool GlRenderer::screenshot_pending() const { return impl_->screenshot_request.has_value(); }
const std::filesystem::path& GlRenderer::last_screenshot() const { return impl_->last_screenshot; }
// Also false before a first screenshot has been taken.
bool GlRenderer::last_screenshot_ok() const { return impl_->last_screenshot_ok; }
int GlRenderer::screenshot_failures() const { return impl_->screenshot_failures; }
bool GlRenderer::initialised() const { return impl_->ready; }

// Builds the shaders in the ES dialect only to see whether they compile and link; the results are
// dropped and the programs in use are not touched. Stops at the first failure. Needs a current GL
// context.
bool GlRenderer::check_es_shaders(std::string* error) const {
    for (const gl::ShaderSource* s :
         {&gl::lit_shader(), &gl::shadow_shader(), &gl::skinned_lit_shader(), &gl::skinned_shadow_shader(),
          &gl::sprite_shader(), &gl::color_correction_shader()})
        if (!gl::build_program(*s, gl::GlslDialect::es_300, error)) return false;
    return true;
}

const RenderStats& GlRenderer::stats() const { return impl_->stats; }

void GlRenderer::present(World& world) {
    if (!impl_->ready) return;
    const auto start = std::chrono::steady_clock::now();
    // Cleared for each frame, so the counts are those of the last one presented.
    impl_->stats = {};
    impl_->draw(world);
    // Time spent on this thread in draw, including the writing of a screenshot; GL may still be
    // working on the frame afterwards.
    impl_->stats.cpu_ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// Entries of destroyed objects would otherwise stay in both containers. The batches need no care
// here: a static object missing from the next gather changes the signature, and they are rebuilt
// without it.
void GlRenderer::object_destroyed(SceneObject& obj) {
    impl_->last_pose.erase(obj.seq());
    impl_->moving.erase(obj.seq());
}

// Drops the merged meshes at once and not at the next frame. The flag makes that frame rebuild
// even if its list of static objects equals the cleared one, as two empty lists do.
void GlRenderer::scene_unloading(World&) {
    impl_->batches.clear();
    impl_->static_signature.clear();
    impl_->batches_dirty = true;
}

}  // namespace mf
