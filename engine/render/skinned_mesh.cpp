/*
 * Turns a JSON description of bones and coloured solids into a skinned mesh, then poses that mesh
 * on the CPU. Parsing checks each field and the bone names, and building relies on those checks:
 * it chains bind poses from parent to child, appends the solids' triangles and gives each vertex
 * up to four bone weights. The inverse bind poses must exist before the bone boxes are computed,
 * and the boxes need the finished weights. Skinning and posed bounds then take one world matrix
 * per bone, in definition order.
 */
#include "engine/render/skinned_mesh.hpp"

#include <algorithm>
#include <cmath>
#include <map>
#include <numeric>
#include <set>

#include <fmt/format.h>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/error.hpp"
#include "engine/geometry/primitive.hpp"
#include "engine/render/model_file_cache.hpp"
#include "engine/scene/template.hpp"

namespace mf {

namespace {

// Reads the fields of one bone or part; messages name file, kind, index and field.
class Reader {
public:
    // Keeps views and a reference to the caller's JSON, so a Reader must not outlive them. The
    // reading methods return false only through fail(), which lets callers chain them with ||. A
    // missing optional field returns true and leaves the output at its default.
    Reader(std::string_view path, std::string_view kind, std::size_t index, const nlohmann::json& j,
           std::string* error)
        : path_(path), kind_(kind), index_(index), j_(j), error_(error) {}

    bool fail(std::string_view field, std::string_view why) {
        set_error(error_, fmt::format("{}: {} {}: \"{}\" {}", path_, kind_, index_, field, why));
        return false;
    }
    bool object() { return j_.is_object() || fail("", fmt::format("a {} must be an object", kind_)); }
    bool text(const char* field, std::string& out, bool required) {
        if (!j_.contains(field)) return required ? fail(field, "is missing") : true;
        if (!j_[field].is_string()) return fail(field, "must be a string");
        out = j_[field].get<std::string>();
        return true;
    }
    // The field must exist, since operator[] on a const object does not allow a missing key;
    // callers test contains() first. At most four numbers fit in `out`, and a failure can leave it
    // partly written, so callers pass a temporary.
    bool numbers(const char* field, std::size_t min_n, std::size_t max_n, std::array<float, 4>& out) {
        const nlohmann::json& a = j_[field];
        bool ok = a.is_array() && a.size() >= min_n && a.size() <= max_n;
        for (std::size_t i = 0; ok && i < a.size(); ++i) {
            // 1e308 is infinite as a float: refused like any other non-number.
            ok = a[i].is_number() && std::isfinite(a[i].get<float>());
            if (ok) out[i] = a[i].get<float>();
        }
        return ok || fail(field, min_n == max_n ? fmt::format("must be an array of {} numbers", min_n)
                                                : fmt::format("must be an array of {} to {} numbers", min_n, max_n));
    }
    bool vec3(const char* field, Vec3& out) {
        if (!j_.contains(field)) return true;
        std::array<float, 4> v{};
        if (!numbers(field, 3, 3, v)) return false;
        out = {v[0], v[1], v[2]};
        return true;
    }
    bool optional_vec3(const char* field, std::optional<Vec3>& out) {
        if (!j_.contains(field)) return true;
        Vec3 v{0.f};
        if (!vec3(field, v)) return false;
        out = v;
        return true;
    }
    bool color(Color& out) {
        if (!j_.contains("color")) return true;
        // Three numbers leave the alpha at 1: [0.5, 0.2, 0.1] reads as (0.5, 0.2, 0.1, 1).
        std::array<float, 4> v{0, 0, 0, 1};
        if (!numbers("color", 3, 4, v)) return false;
        out = Color{v[0], v[1], v[2], v[3]};
        return true;
    }
    bool names(const char* field, std::vector<std::string>& out) {
        if (!j_.contains(field)) return true;
        const nlohmann::json& a = j_[field];
        if (!a.is_array() || !std::all_of(a.begin(), a.end(), [](const auto& e) { return e.is_string(); }))
            return fail(field, "must be an array of bone names");
        for (const auto& e : a) out.push_back(e.get<std::string>());
        return true;
    }

private:
    std::string_view path_, kind_;
    std::size_t index_;
    const nlohmann::json& j_;
    std::string* error_;
};

bool read_bone(Reader& r, SkinnedBoneDef& b) {
    // object() goes first so that a non-object is reported as such and not as a missing name.
    if (!r.object() || !r.text("name", b.name, true) || !r.text("parent", b.parent, false) ||
        !r.vec3("position", b.position) || !r.vec3("rotation", b.rotation) || !r.optional_vec3("tip", b.tip))
        return false;
    if (b.name.empty()) return r.fail("name", "must not be empty");
    // build_skinned_mesh joins names with '/' into bone paths, so a slash inside a name would make
    // a path ambiguous.
    if (b.name.find('/') != std::string::npos) return r.fail("name", "must not contain '/'");
    return true;
}

bool read_part(Reader& r, SkinnedPartDef& p) {
    if (!r.object() || !r.text("shape", p.shape, true) || !r.vec3("size", p.size) ||
        !r.vec3("position", p.position) || !r.vec3("rotation", p.rotation) || !r.color(p.color) ||
        !r.names("bones", p.bones))
        return false;
    if (p.shape != "Box" && p.shape != "Wedge" && p.shape != "Cylinder")
        return r.fail("shape", fmt::format("\"{}\" is not Box, Wedge or Cylinder", p.shape));
    if (!(p.size.x > 0 && p.size.y > 0 && p.size.z > 0)) return r.fail("size", "must be positive");
    return true;
}

// Bones only name earlier bones as parents, so the list is parent-first and loop-free.
bool check_bones(std::string_view path, const SkinnedModelDef& def, std::string* error) {
    std::set<std::string, std::less<>> seen;
    for (std::size_t i = 0; i < def.bones.size(); ++i) {
        const SkinnedBoneDef& b = def.bones[i];
        // The parent is looked up before the bone's own name is inserted, so a bone cannot be its
        // own parent.
        if (!b.parent.empty() && !seen.contains(b.parent)) {
            set_error(error, fmt::format("{}: bone {}: \"parent\" names no earlier bone: \"{}\"", path, i, b.parent));
            return false;
        }
        if (!seen.insert(b.name).second) {
            set_error(error, fmt::format("{}: bone {}: \"name\" \"{}\" is used by an earlier bone", path, i, b.name));
            return false;
        }
    }
    // This check lets build_skinned_mesh use the result of its name lookup without testing it.
    for (std::size_t i = 0; i < def.parts.size(); ++i)
        for (const std::string& name : def.parts[i].bones)
            if (!seen.contains(name)) {
                set_error(error, fmt::format("{}: part {}: \"bones\" names no bone: \"{}\"", path, i, name));
                return false;
            }
    return true;
}

// Projects p onto the line and clamps to the ends. With a = (0,0,0), b = (0,2,0) and p = (1,3,0),
// t is 6/4, clamped to 1, so the distance is measured to b and is about 1.41. A segment of zero
// length counts as the point a.
float segment_distance(Vec3 p, Vec3 a, Vec3 b) {
    const Vec3 ab = b - a;
    const float len2 = dot(ab, ab);
    const float t = len2 > 0 ? std::clamp(dot(p - a, ab) / len2, 0.f, 1.f) : 0.f;
    return distance(p, a + ab * t);
}

// The nearest candidate bones within `blend` of the nearest, closer ones weighing more.
SkinWeights weigh(Vec3 p, const std::vector<int>& candidates, const std::vector<std::pair<Vec3, Vec3>>& reach,
                  float blend) {
    std::vector<std::pair<float, int>> by_distance;
    for (int b : candidates) by_distance.emplace_back(segment_distance(p, reach[b].first, reach[b].second), b);
    // The stable sort keeps candidate order among equal distances, so with no blending the bone
    // listed first wins a tie.
    std::stable_sort(by_distance.begin(), by_distance.end(),
                     [](const auto& x, const auto& y) { return x.first < y.first; });
    SkinWeights w;
    w.weight = {0, 0, 0, 0};
    // There must be at least one candidate; the caller substitutes all bones when a part names
    // none.
    const float nearest = by_distance.front().first;
    float total = 0;
    for (std::size_t i = 0; i < by_distance.size() && i < 4; ++i) {
        const float over = by_distance[i].first - nearest;
        // With a blend of 0.1 and distances 0.20, 0.25 and 0.32, the second bone is 0.05 over and
        // gets 0.5, while the third is 0.12 over and ends the loop. Weights 1 and 0.5 then
        // normalise to about 0.67 and 0.33. A blend of zero leaves the nearest bone alone.
        if (i > 0 && (blend <= 0 || over >= blend)) break;
        w.bone[i] = by_distance[i].second;
        w.weight[i] = i == 0 ? 1.f : 1.f - over / blend;
        total += w.weight[i];
    }
    // The nearest bone always adds 1, so the total cannot be zero.
    for (float& x : w.weight) x /= total;
    return w;
}

// A running total over all meshes that is never reset. It is a plain integer, so skin_vertices
// must not run on several threads at once.
std::uint64_t g_cpu_skinned_vertices = 0;

// The box around the eight corners of `box` moved by `m`.
Bounds transformed(const Bounds& box, const Mat4& m) {
    // Centre and half extents: the extent along each world axis is the sum of
    // the absolute matrix column contributions.
    const Vec3 c = Vec3(m * Vec4(box.center(), 1.f));
    const Vec3 e = box.extents();
    // Absolute values stop opposite signs from cancelling. Half extents (1,2,3) turned a quarter
    // turn about y become (3,2,1).
    const glm::mat3 a(glm::abs(Vec3(m[0])), glm::abs(Vec3(m[1])), glm::abs(Vec3(m[2])));
    const Vec3 half = a * e;
    return {c - half, c + half};
}

}  // namespace

// Rebuilds the list from bind_poses, so call it again after changing them, and before
// compute_bone_boxes, which takes both its bone count and its bone spaces from here.
void SkinnedMeshData::compute_inverse_bind_poses() {
    inverse_bind_poses.clear();
    for (const Mat4& m : bind_poses) inverse_bind_poses.push_back(glm::inverse(m));
}

void SkinnedMeshData::compute_bone_boxes() {
    // A blended vertex lies between its bones' posed positions, so it is inside
    // the box of the union when each of its bones' boxes holds it.
    const std::size_t n = inverse_bind_poses.size();
    std::vector<bool> seen(n, false);
    bone_boxes.assign(n, Bounds{});
    for (std::size_t v = 0; v < vertices.size() && v < weights.size(); ++v) {
        for (int k = 0; k < 4; ++k) {
            // A negative bone index becomes a huge unsigned value here and is skipped by the range
            // test below.
            const auto b = static_cast<std::size_t>(weights[v].bone[k]);
            if (weights[v].weight[k] <= 0 || b >= n) continue;
            // The position is stored in the bone's own rest space, so the box stays valid for
            // every pose and only needs moving by the bone's matrix.
            const Vec3 p = Vec3(inverse_bind_poses[b] * Vec4(vertices[v].position, 1.f));
            if (!seen[b]) bone_boxes[b] = {p, p};
            else bone_boxes[b].encapsulate(p);
            seen[b] = true;
        }
    }
    // A bone that moves no vertex holds only its own origin.
    for (std::size_t b = 0; b < n; ++b)
        if (!seen[b]) bone_boxes[b] = {Vec3(0.f), Vec3(0.f)};
}

// Stops at the first problem and returns nullptr, so a half-read definition never gets out. Names
// are cross-checked last, once all the bones and parts have been read.
std::shared_ptr<const SkinnedModelDef> parse_skinned_model(std::string_view path, const nlohmann::json& doc,
                                                           std::string* error) {
    const auto fail = [&](std::string msg) -> std::shared_ptr<const SkinnedModelDef> {
        set_error(error, fmt::format("{}: {}", path, msg));
        return nullptr;
    };
    if (!doc.is_object()) return fail("a skinned model must be an object");
    for (const char* list : {"bones", "parts"})
        if (!doc.contains(list) || !doc[list].is_array() || doc[list].empty())
            return fail(fmt::format("\"{}\" must be a non-empty array", list));
    auto def = std::make_shared<SkinnedModelDef>();
    def->path = std::string(path);
    if (doc.contains("material")) {
        if (!doc["material"].is_string()) return fail("\"material\" must be a string");
        def->material = doc["material"].get<std::string>();
    }
    if (doc.contains("blend")) {
        // The value is tested as a float because a large JSON number can be finite as a double and
        // infinite once narrowed.
        if (!doc["blend"].is_number() || !std::isfinite(doc["blend"].get<float>()) || doc["blend"].get<float>() < 0)
            return fail("\"blend\" must be a number of metres, zero or more");
        def->blend = doc["blend"].get<float>();
    }
    if (doc["bones"].size() > max_skin_bones)
        return fail(fmt::format("\"bones\" holds {} bones; a skinned model has at most {}", doc["bones"].size(),
                                max_skin_bones));
    for (std::size_t i = 0; i < doc["bones"].size(); ++i) {
        Reader r(path, "bone", i, doc["bones"][i], error);
        if (!read_bone(r, def->bones.emplace_back())) return nullptr;
    }
    for (std::size_t i = 0; i < doc["parts"].size(); ++i) {
        Reader r(path, "part", i, doc["parts"][i], error);
        if (!read_part(r, def->parts.emplace_back())) return nullptr;
    }
    if (!check_bones(path, *def, error)) return nullptr;
    return def;
}

std::shared_ptr<const SkinnedModelDef> load_skinned_model(const std::filesystem::path& content_dir,
                                                          std::string_view path, std::string* error) {
    // The cache inside load_model_file is a static of the template instance, so this definition
    // type and parser have one of their own.
    return load_model_file<SkinnedModelDef>(content_dir, path, error, parse_skinned_model);
}

// Expects a definition that passed the parser's checks. Parents precede their children there, so
// one pass can build each bind pose on its parent's finished one.
std::shared_ptr<const SkinnedMeshData> build_skinned_mesh(const SkinnedModelDef& def) {
    auto mesh = std::make_shared<SkinnedMeshData>();
    std::map<std::string, int, std::less<>> index;
    for (const SkinnedBoneDef& b : def.bones) {
        const Mat4 local = glm::translate(Mat4(1.f), b.position) * glm::mat4_cast(quat_from_euler(b.rotation));
        // A root has an empty parent, which finds nothing because bone names are never empty.
        const auto parent = index.find(b.parent);
        const bool has_parent = parent != index.end();
        // An unrotated parent at (0,1,0) with a child at (0,0.5,0) puts the child at (0,1.5,0) in
        // model space.
        mesh->bind_poses.push_back(has_parent ? mesh->bind_poses[parent->second] * local : local);
        mesh->bone_paths.push_back(has_parent ? mesh->bone_paths[parent->second] + "/" + b.name : b.name);
        index[b.name] = static_cast<int>(mesh->bone_paths.size()) - 1;
    }
    mesh->compute_inverse_bind_poses();

    // Each bone reaches from its origin to its tip, in the model's space.
    std::vector<std::pair<Vec3, Vec3>> reach;
    for (std::size_t i = 0; i < def.bones.size(); ++i) {
        // Column 3 of the matrix is its translation, which is the bone's origin in model space.
        const Vec3 origin = Vec3(mesh->bind_poses[i][3]);
        Vec3 tip = origin;
        if (def.bones[i].tip) {
            tip = Vec3(mesh->bind_poses[i] * Vec4(*def.bones[i].tip, 1.f));
        } else {
            // Without a tip the bone reaches to the average of its direct children's origins:
            // children at (-1,2,0) and (1,2,0) give (0,2,0). A childless bone stays a point. The
            // search starts at i + 1 because children come later in the list.
            Vec3 sum{0.f};
            int children = 0;
            for (std::size_t c = i + 1; c < def.bones.size(); ++c)
                if (def.bones[c].parent == def.bones[i].name) {
                    sum += Vec3(mesh->bind_poses[c][3]);
                    ++children;
                }
            if (children > 0) tip = sum / static_cast<float>(children);
        }
        reach.emplace_back(origin, tip);
    }

    std::vector<int> all(def.bones.size());
    std::iota(all.begin(), all.end(), 0);
    for (const SkinnedPartDef& p : def.parts) {
        const PrimitiveShape shape = p.shape == "Wedge"      ? PrimitiveShape::wedge
                                     : p.shape == "Cylinder" ? PrimitiveShape::cylinder
                                                             : PrimitiveShape::box;
        const Mat4 place = glm::translate(Mat4(1.f), p.position) * glm::mat4_cast(quat_from_euler(p.rotation));
        // Marks where this part's vertices begin, so the loop below adds exactly one weight entry
        // for each. The two arrays must stay parallel, since skinning reads both with the same
        // index.
        const std::size_t first = mesh->vertices.size();
        append_flat(mesh->vertices, primitive_triangles(shape, p.size, 12), place, p.color);
        std::vector<int> candidates;
        for (const std::string& name : p.bones) candidates.push_back(index.find(name)->second);
        if (candidates.empty()) candidates = all;
        // append_flat has already placed the vertices in model space, the same space as `reach`,
        // so the distances can be compared directly.
        for (std::size_t v = first; v < mesh->vertices.size(); ++v)
            mesh->weights.push_back(weigh(mesh->vertices[v].position, candidates, reach, def.blend));
    }
    mesh->compute_bone_boxes();
    return mesh;
}

void skin_vertices(const SkinnedMeshData& mesh, const std::vector<Mat4>& bone_world, std::vector<MeshVertex>& out) {
    // Bones without a world matrix hold their rest pose.
    std::vector<Mat4> skin(mesh.inverse_bind_poses.size(), Mat4(1.f));
    // The inverse bind pose takes a vertex from model space into the bone's space, and the bone's
    // matrix then carries it to its posed place. Matrices must therefore come in the order of the
    // mesh's bones.
    for (std::size_t i = 0; i < bone_world.size() && i < skin.size(); ++i)
        skin[i] = bone_world[i] * mesh.inverse_bind_poses[i];
    out.resize(mesh.vertices.size());
    g_cpu_skinned_vertices += mesh.vertices.size();
    for (std::size_t v = 0; v < mesh.vertices.size(); ++v) {
        const SkinWeights& w = mesh.weights[v];
        const Vec4 rest(mesh.vertices[v].position, 1.f);
        Vec3 p{0.f};
        for (int k = 0; k < 4; ++k)
            if (w.weight[k] > 0 && static_cast<std::size_t>(w.bone[k]) < skin.size())
                p += Vec3(skin[static_cast<std::size_t>(w.bone[k])] * rest) * w.weight[k];
        // The rest normal is only provisional: it survives where a posed face collapses and the
        // loop below skips it.
        out[v] = {p, mesh.vertices[v].normal, mesh.vertices[v].color};
    }
    // Flat shading: each face's normal from its posed corners.
    for (std::size_t t = 0; t + 2 < out.size(); t += 3) {
        const Vec3 n = cross(out[t + 1].position - out[t].position, out[t + 2].position - out[t].position);
        if (length(n) < 1e-9f) continue;
        out[t].normal = out[t + 1].normal = out[t + 2].normal = normalized(n);
    }
}

std::uint64_t cpu_skinned_vertex_count() { return g_cpu_skinned_vertices; }

Bounds posed_bounds(const SkinnedMeshData& mesh, const std::vector<Mat4>& bone_world) {
    const std::size_t n = std::min(bone_world.size(), mesh.inverse_bind_poses.size());
    // Without a box for each bone, only the bone origins are enclosed, and the result may then
    // leave out vertices.
    const bool boxed = mesh.bone_boxes.size() == mesh.inverse_bind_poses.size();
    Bounds out{};
    for (std::size_t b = 0; b < n; ++b) {
        const Bounds box = boxed ? transformed(mesh.bone_boxes[b], bone_world[b])
                                 : Bounds{Vec3(bone_world[b][3]), Vec3(bone_world[b][3])};
        if (b == 0) {
            // The first box is assigned, not merged, so that the default bounds do not stretch the
            // result. With no bones or no matrices, those default bounds are what is returned.
            out = box;
        } else {
            // Adding the two opposite corners is enough to enclose an axis-aligned box.
            out.encapsulate(box.min);
            out.encapsulate(box.max);
        }
    }
    return out;
}

}  // namespace mf
