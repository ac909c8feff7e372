/*
 * Turns a JSON model description into a tree of scene objects, one per part. parse_model reads
 * each part through PartReader, refuses repeated names, and has order_parts sort the list so that
 * parents come first. ComposedModel::build loads such a definition and walks it once, creating an
 * object with a ModelPart and a MeshRenderer for each part; it relies on the sorted order and on
 * unique names, since it finds parents by name. Errors travel as text through the error pointer,
 * and on_create logs them.
 */
#include "engine/render/composed_model.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <set>

#include <fmt/format.h>

#include "engine/core/error.hpp"
#include "engine/base/log.hpp"
#include "engine/core/object.hpp"
#include "engine/core/world.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "engine/render/model_file_cache.hpp"
#include "engine/scene/template.hpp"

namespace mf {

namespace {

// PartReader::read spells these names out again in its error message, so change both together.
constexpr std::array<std::string_view, 6> kShapes{"Box", "Wedge", "Cylinder", "Sphere", "Plane", "Quad"};

// Reads the numbers of a JSON array of `min_n`..`max_n` numbers; 1e308 is
// infinite as a float and would poison every vertex, so it is refused too.
bool numbers(const nlohmann::json& j, std::size_t min_n, std::size_t max_n, std::array<float, 4>& out) {
    if (!j.is_array() || j.size() < min_n || j.size() > max_n) return false;
    for (std::size_t i = 0; i < j.size(); ++i) {
        // Tested after the conversion to float, since a number that is finite as a double may not
        // be as a float.
        if (!j[i].is_number() || !std::isfinite(j[i].get<float>())) return false;
        // Entries beyond the array's length keep what the caller put there; color() uses this for
        // its default alpha.
        out[i] = j[i].get<float>();
    }
    return true;
}

// Reads one part. Each reader returns true for an absent optional field and leaves the default in
// place, or false once the error is set. It holds a view and a reference into the caller's path
// and JSON, so it must not outlive them.
class PartReader {
public:
    PartReader(std::string_view path, std::size_t index, const nlohmann::json& j, std::string* error)
        : path_(path), index_(index), j_(j), error_(error) {}

    // Always returns false, so a check can report and leave in one statement.
    bool fail(std::string_view field, std::string_view why) {
        set_error(error_, fmt::format("{}: part {}: \"{}\" {}", path_, index_, field, why));
        return false;
    }
    bool text(const char* field, std::string& out, bool required) {
        if (!j_.contains(field)) return required ? fail(field, "is missing") : true;
        if (!j_[field].is_string()) return fail(field, "must be a string");
        out = j_[field].get<std::string>();
        return true;
    }
    bool vec3(const char* field, Vec3& out) {
        if (!j_.contains(field)) return true;
        std::array<float, 4> v{};
        if (!numbers(j_[field], 3, 3, v)) return fail(field, "must be an array of three finite numbers");
        out = {v[0], v[1], v[2]};
        return true;
    }
    bool color(std::optional<Color>& out) {
        if (!j_.contains("color")) return true;
        // The fourth value starts at 1, so [1, 0, 0] reads as opaque red.
        std::array<float, 4> v{0, 0, 0, 1};
        if (!numbers(j_["color"], 3, 4, v)) return fail("color", "must be an array of three or four finite numbers");
        out = Color{v[0], v[1], v[2], v[3]};
        return true;
    }

    bool read(ModelPartDef& p) {
        if (!j_.is_object()) return fail("", "a part must be an object");
        // The chain stops at the first failure, so the error describes the first bad field and no
        // later one overwrites it.
        if (!text("name", p.name, true) || !text("shape", p.shape, true) || !text("material", p.material, false) ||
            !text("parent", p.parent, false) || !vec3("size", p.size) || !vec3("position", p.position) ||
            !vec3("rotation", p.rotation) || !color(p.color))
            return false;
        if (p.name.empty()) return fail("name", "must not be empty");
        if (p.name.find('/') != std::string::npos) return fail("name", "must not contain '/'");
        if (std::find(kShapes.begin(), kShapes.end(), p.shape) == kShapes.end())
            return fail("shape", fmt::format("\"{}\" is not a built-in mesh (Box, Wedge, Cylinder, Sphere, Plane, Quad)",
                                             p.shape));
        // Also covers the default size when the field is absent. Zero is refused on any axis,
        // which includes the thin axis of a flat shape.
        if (!(p.size.x > 0 && p.size.y > 0 && p.size.z > 0)) return fail("size", "must be positive");
        return true;
    }

private:
    std::string_view path_;
    std::size_t index_;
    const nlohmann::json& j_;
    std::string* error_;
};

// Parents before children; false with the offending part's index on an
// unknown parent or a loop.
bool order_parts(std::string_view path, std::vector<ModelPartDef>& parts, std::string* error) {
    std::map<std::string, std::size_t, std::less<>> index;
    // Needs unique names, which parse_model has checked: a repeated name would overwrite the
    // earlier index.
    for (std::size_t i = 0; i < parts.size(); ++i) index[parts[i].name] = i;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const std::string& parent = parts[i].parent;
        if (parent.empty()) continue;
        if (!index.contains(parent)) {
            set_error(error, fmt::format("{}: part {}: \"parent\" names no part: \"{}\"", path, i, parent));
            return false;
        }
        // Walk up; more steps than parts means a loop.
        std::size_t at = i;
        for (std::size_t steps = 0; !parts[at].parent.empty(); ++steps) {
            // A chain without a loop is shorter than the number of parts. With two parts naming
            // each other, steps reaches 3, which is more than 2, and the loop is reported.
            if (steps > parts.size()) {
                set_error(error, fmt::format("{}: part {}: \"parent\" makes a loop through \"{}\"", path, i, parent));
                return false;
            }
            at = index.find(parts[at].parent)->second;
        }
    }
    std::vector<ModelPartDef> sorted;
    std::set<std::string, std::less<>> placed;
    // Each pass places the parts whose parent is already placed. With a hand listed before its
    // arm, the first pass places the arm and the second the hand. A loop or a repeated name would
    // keep this running forever, so both must be ruled out beforehand.
    while (sorted.size() < parts.size())
        for (ModelPartDef& p : parts)
            if (!placed.contains(p.name) && (p.parent.empty() || placed.contains(p.parent))) {
                placed.insert(p.name);
                // Copied, not moved: later passes still read the name of each part to see whether
                // it is placed.
                sorted.push_back(p);
            }
    parts = std::move(sorted);
    return true;
}

}  // namespace

// All or nothing: the first bad part ends the parse with nullptr, and no partial definition gets
// out.
std::shared_ptr<const ModelDef> parse_model(std::string_view path, const nlohmann::json& doc, std::string* error) {
    if (!doc.is_object() || !doc.contains("parts") || !doc["parts"].is_array() || doc["parts"].empty()) {
        set_error(error, fmt::format("{}: \"parts\" must be a non-empty array", path));
        return nullptr;
    }
    auto def = std::make_shared<ModelDef>();
    def->path = std::string(path);
    std::set<std::string, std::less<>> names;
    for (std::size_t i = 0; i < doc["parts"].size(); ++i) {
        ModelPartDef p;
        PartReader reader(path, i, doc["parts"][i], error);
        if (!reader.read(p)) return nullptr;
        // Both order_parts and build look parts up by name, so a repeat would make a parent
        // ambiguous.
        if (!names.insert(p.name).second) {
            reader.fail("name", fmt::format("\"{}\" is used by an earlier part", p.name));
            return nullptr;
        }
        def->parts.push_back(std::move(p));
    }
    if (!order_parts(path, def->parts, error)) return nullptr;
    return def;
}

std::shared_ptr<const ModelDef> load_model(const std::filesystem::path& content_dir, std::string_view path,
                                           std::string* error) {
    return load_model_file<ModelDef>(content_dir, path, error, parse_model);
}

void ModelPart::reflect(TypeBuilder<ModelPart>& t) { t.field("size", &ModelPart::size); }

void ComposedModel::reflect(TypeBuilder<ComposedModel>& t) { t.field("model", &ComposedModel::model); }

void ComposedModel::on_create() {
    // An empty model is not an error, and built_ stays false, so code can set model later and call
    // build itself.
    if (model.empty()) return;
    std::string error;
    // A failed build is only logged; the object itself stays in the scene.
    if (!build(&error)) log_engine("{}: {}", object().name(), error);
}

bool ComposedModel::build(std::string* error) {
    std::string why;
    const auto fail = [&](std::string msg) {
        set_error(error, std::move(msg));
        return false;
    };
    // A second run would create every part again beside the first set.
    if (built_) return fail("the model is already built");
    const auto def = load_model(object().world().config().content_dir, model, &why);
    if (!def) return fail(why);
    // Set after the load and before the first object: a failed load may be tried again, but a
    // build that stops halfway may not, as it would duplicate the parts already made.
    built_ = true;
    // Parts are in parent-first order, so each parent already exists.
    std::map<std::string, Handle<SceneObject>, std::less<>> made;
    for (const ModelPartDef& p : def->parts) {
        // A part without a parent hangs on this component's own object. A null parent ends the
        // build and leaves the parts made so far in place.
        SceneObject* parent = p.parent.empty() ? &object() : made[p.parent].get();
        if (!parent) return fail(fmt::format("{}: part \"{}\" lost its parent", def->path, p.name));
        SceneObject& obj = object().world().create_object(p.name, parent);
        // Parts draw where the model does (a weapon model on the weapon camera's layer).
        obj.set_layer(object().layer());
        // Position and rotation are relative to the parent given at creation, not to the model's
        // root.
        obj.transform().set_local_position(p.position);
        obj.transform().set_local_euler(p.rotation);
        obj.add_component<ModelPart>()->size = p.size;
        auto* r = obj.add_component<MeshRenderer>();
        r->mesh.name = p.shape;
        r->material.name = p.material;
        r->bounds_size = p.size;
        // Without a color in the file the optional is empty and the material keeps its own colour.
        if (p.color) r->materials()[0].set_color(*p.color);
        // Recorded under the part's name so that its children, which come later in the list, can
        // find it.
        made[p.name] = Handle<SceneObject>(&obj);
    }
    return true;
}

}  // namespace mf
