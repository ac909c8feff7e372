/*
 * Turns scene and template JSON into live objects in a world: nodes become objects, their
 * components are attached and filled, and references between objects are bound. build_node and
 * build_instance call each other whenever a node names a template. References met on the way are
 * queued in refs_ and resolved only once the whole tree stands, so an object may name another that
 * comes later in the file; joining the scene comes last. Errors go to the log and to the caller's
 * list, and the build carries on with whatever it can still make.
 */
#include "engine/scene/scene_builder.hpp"

#include <algorithm>

#include "engine/core/codecs.hpp"
#include "engine/base/log.hpp"
#include "engine/core/world.hpp"
#include "engine/scene/template.hpp"

namespace mf {

using nlohmann::json;

namespace {
// Bounds templates placed inside templates, which stops one that includes itself. Plain children
// do not count here; max_nesting bounds those.
constexpr int kMaxTemplateDepth = 16;

// The keys an object node may carry. build_node reports any other key but still builds the object,
// so a new key needs an entry here as well as the code that reads it.
const std::vector<std::string> kObjectKeys = {"name", "tag", "layer", "active", "keep_across_loads", "transform",
                                              "components", "children", "template", "overrides"};
}  // namespace

// Field context: knows where it is for messages and defers references.
class FieldContext final : public LoadContext {
public:
    // kept is held by reference, so the builder's list must outlive the context. A context serves
    // a single field: report and defer already carry that field's file, object and name.
    FieldContext(World& w, std::function<void(const std::string&)> report,
                 std::function<void(std::string, std::function<bool(SceneObject*)>)> defer,
                 std::vector<std::shared_ptr<void>>& kept)
        : world_(w), report_(std::move(report)), defer_(std::move(defer)), kept_(kept) {}

    void error(std::string_view message) override { report_(std::string(message)); }
    void defer_ref(std::string path, std::function<bool(SceneObject*)> assign) override {
        defer_(std::move(path), std::move(assign));
    }
    // Keeps the storage alive until resolve_refs() has run the deferred assignments and clears the
    // list.
    void keep_until_resolved(std::shared_ptr<void> storage) override { kept_.push_back(std::move(storage)); }
    // A failed load is reported against the field being read, and the codec gets null.
    std::shared_ptr<const Template> load_template(std::string_view path) override {
        std::string err;
        auto t = world_.templates().load(path, &err);
        if (!t) report_("template '" + std::string(path) + "': " + err);
        return t;
    }

private:
    World& world_;
    std::function<void(const std::string&)> report_;
    std::function<void(std::string, std::function<bool(SceneObject*)>)> defer_;
    std::vector<std::shared_ptr<void>>& kept_;
};

SceneBuilder::SceneBuilder(World& world, std::string file) : world_(world), file_(std::move(file)) {}

// Builds "file: object: field: message", with "<scene>" when there is no object and the field part
// left out when empty, as in "level.json: <scene>: objects: ...". The log gets every message; the
// list gets it only while a build has errors_ set.
void SceneBuilder::error(const std::string& file, const SceneObject* obj, std::string_view field,
                         std::string_view message) {
    std::string text = file + ": " + (obj ? obj->path() : std::string("<scene>"));
    if (!field.empty()) text += ": " + std::string(field);
    text += ": " + std::string(message);
    log_engine("{}", text);
    if (errors_) errors_->push_back(std::move(text));
}

// A document without an "objects" array gives no roots and one error. A node that fails is left
// out of the roots while the others are still built. errors_ points into the local result, so both
// return paths clear it first.
BuildResult SceneBuilder::build_scene(const json& doc) {
    BuildResult result;
    errors_ = &result.errors;
    if (!doc.is_object() || !doc.contains("objects") || !doc["objects"].is_array()) {
        error(file_, nullptr, "objects", "a scene file is an object with an \"objects\" array");
        errors_ = nullptr;
        return result;
    }
    const auto& nodes = doc["objects"];
    const int total = static_cast<int>(nodes.size());
    int done = 0;
    world_.report_load_progress("scene", 0, total);
    for (const auto& node : nodes) {
        if (SceneObject* o = build_node(node, nullptr, nullptr, file_, 0)) result.roots.push_back(o);
        // Failed nodes count too, so progress reaches total even when some objects could not be
        // built.
        world_.report_load_progress("scene", ++done, total);
    }
    // References are bound before the roots are handed to join_scene, so they are already set when
    // the objects enter the scene.
    resolve_refs();
    world_.join_scene(result.roots);
    errors_ = nullptr;
    return result;
}

// Makes a node that holds only the template's path and sends it through build_instance, so a
// spawned copy is built the same way as one placed in a scene file. A null pos or rot leaves the
// template's own value; a given one replaces it after the template's transform was read.
SceneObject* SceneBuilder::build_template(const Template& tpl, SceneObject* parent, const Vec3* pos,
                                          const Quat* rot, std::vector<std::string>& errors) {
    errors_ = &errors;
    json node = json::object();
    node["template"] = tpl.path();
    SceneObject* root = build_instance(node, parent, file_, 0);
    if (root) {
        if (pos) root->transform().set_position(*pos);
        if (rot) root->transform().set_rotation(*rot);
    }
    resolve_refs();
    // A copy under a parent that is not in a scene is not joined here.
    if (root && (!parent || parent->in_scene_)) world_.join_scene(*root);
    errors_ = nullptr;
    return root;
}

// Returns null when nothing was built. depth counts enclosing templates, while nesting_ counts
// enclosing parents. The object is linked to its parent or the world's roots before its fields are
// read, because the keep_across_loads check looks at parent_ and error messages use the object's
// path.
SceneObject* SceneBuilder::build_node(const json& node, SceneObject* parent, SceneObject* instance_root,
                                      const std::string& file, int depth) {
    if (!node.is_object()) {
        error(file, parent, "", "an object node must be a JSON object");
        return nullptr;
    }
    // nesting_ is not reset on entering a template, so levels add up across files: a template
    // placed three levels down starts at 3.
    if (nesting_ >= max_nesting) {
        error(file, parent, "children", fmt::format("objects nested deeper than {}; the deeper ones are not built", max_nesting));
        return nullptr;
    }
    if (created_ >= max_objects_per_build) {
        // Reported once, as every further node would otherwise add the same message.
        if (!cap_reported_)
            error(file, parent, "", fmt::format("more than {} objects in one build; the rest are not built", max_objects_per_build));
        cap_reported_ = true;
        return nullptr;
    }
    if (node.contains("template")) return build_instance(node, parent, file, depth);

    // Counted after the template branch, so an instance counts once, when build_node is called
    // again for the template's own root.
    ++created_;
    std::string name = "Object";
    if (node.contains("name")) {
        if (node["name"].is_string()) name = node["name"].get<std::string>();
        else error(file, parent, "name", "expected a string");
    }
    SceneObject& obj = world_.allocate_object(std::move(name));
    if (parent) {
        obj.parent_ = parent;
        parent->children_.push_back(&obj);
    } else {
        world_.roots_.push_back(&obj);
    }
    apply_object_fields(obj, node, file);
    for (const auto& [key, val] : node.items()) {
        if (std::find(kObjectKeys.begin(), kObjectKeys.end(), key) == kObjectKeys.end())
            error(file, &obj, key, "unknown object key");
    }
    if (node.contains("components")) apply_components(obj, node["components"], instance_root, file);
    if (node.contains("children")) {
        if (!node["children"].is_array()) {
            error(file, &obj, "children", "expected an array");
        } else {
            ++nesting_;
            // instance_root is handed down unchanged, so "$" means the same object throughout one
            // template's tree.
            for (const auto& child : node["children"]) build_node(child, &obj, instance_root, file, depth);
            --nesting_;
        }
    }
    return &obj;
}

// Builds the template's root through build_node, then layers the placing node's fields and its
// overrides on top. Later writes win: with layer 3 in the template, 5 on the node and 7 in an
// override for the root, the object ends on layer 7.
SceneObject* SceneBuilder::build_instance(const json& node, SceneObject* parent, const std::string& file, int depth) {
    if (!node["template"].is_string()) {
        error(file, parent, "template", "expected a content path string");
        return nullptr;
    }
    const std::string path = node["template"].get<std::string>();
    // A template placed directly in a scene has depth 0, so 16 may nest and the 17th is refused.
    if (depth >= kMaxTemplateDepth) {
        error(file, parent, "template", "templates nested deeper than 16 (a template includes itself?): " + path);
        return nullptr;
    }
    std::string err;
    std::shared_ptr<const Template> tpl = world_.templates().load(path, &err);
    if (!tpl) {
        error(file, parent, "template", err);
        return nullptr;
    }
    // Build the template's root with a placeholder instance root, then point
    // "$" references at the real root.
    SceneObject* root = nullptr;
    {
        const std::size_t first_ref = refs_.size();
        root = build_node(tpl->root(), parent, nullptr, tpl->path(), depth + 1);
        if (!root) return nullptr;
        // References from a nested template already carry that inner root and keep it. Those still
        // null were written in this template's own file, including its overrides on nested
        // instances, so they get this root.
        for (std::size_t i = first_ref; i < refs_.size(); ++i)
            if (!refs_[i].instance_root) refs_[i].instance_root = root;
    }
    root->instance_root_ = true;
    root->source_template_ = tpl;
    // Per-instance settings on the root.
    apply_object_fields(*root, node, file);
    // An override belongs to the file it is written in: inside a level template
    // "$" is the level, so a placed NPC can name the level's patrol route.
    if (node.contains("overrides")) apply_overrides(*root, node["overrides"], file, depth > 0 ? nullptr : root);
    return root;
}

// Used for new nodes, template instances and overrides alike. An absent key leaves the current
// value alone, which is what lets the layers stack, and a value of the wrong kind does not change
// the object.
void SceneBuilder::apply_object_fields(SceneObject& obj, const json& node, const std::string& file) {
    if (node.contains("name") && node["name"].is_string()) obj.name_ = node["name"].get<std::string>();
    if (node.contains("tag")) {
        if (node["tag"].is_string()) obj.tag_ = node["tag"].get<std::string>();
        else error(file, &obj, "tag", "expected a string");
    }
    if (node.contains("layer")) {
        // Read wide: a huge number must not wrap into a valid layer.
        if (node["layer"].is_number_integer() && node["layer"].get<std::int64_t>() >= 0 &&
            node["layer"].get<std::int64_t>() <= 31)
            obj.layer_ = node["layer"].get<int>();
        else error(file, &obj, "layer", "expected an integer 0-31");
    }
    if (node.contains("active")) {
        if (node["active"].is_boolean()) obj.active_self_ = node["active"].get<bool>();
        else error(file, &obj, "active", "expected true or false");
    }
    if (node.contains("keep_across_loads")) {
        // Relies on parent_ being set already. A child may say false; only true is refused.
        if (!node["keep_across_loads"].is_boolean()) error(file, &obj, "keep_across_loads", "expected true or false");
        else if (node["keep_across_loads"].get<bool>() && obj.parent_)
            error(file, &obj, "keep_across_loads", "only root objects can be kept across loads");
        else obj.keep_across_loads_ = node["keep_across_loads"].get<bool>();
    }
    if (node.contains("transform")) {
        const json& t = node["transform"];
        if (!t.is_object()) {
            error(file, &obj, "transform", "expected an object");
            return;
        }
        // Returns true only for a key that is present and valid, so the setters below run just for
        // those. A placement that gives only "position" keeps the template's rotation and scale.
        auto vec3 = [&](const char* key, Vec3& out) {
            if (!t.contains(key)) return false;
            const json& v = t[key];
            // 1e308 is a JSON number but an infinite float: physics and rendering would get NaN.
            if (!v.is_array() || v.size() != 3 || !std::all_of(v.begin(), v.end(), codec::finite_float)) {
                error(file, &obj, std::string("transform.") + key, "expected [x, y, z] of finite numbers; the default is kept");
                return false;
            }
            out = {v[0].get<float>(), v[1].get<float>(), v[2].get<float>()};
            return true;
        };
        Vec3 v;
        if (vec3("position", v)) obj.transform_.set_local_position(v);
        if (vec3("rotation", v)) obj.transform_.set_local_euler(v);
        if (vec3("scale", v)) obj.transform_.set_local_scale(v);
        for (const auto& [key, val] : t.items())
            if (key != "position" && key != "rotation" && key != "scale")
                error(file, &obj, "transform." + key, "unknown transform key");
    }
}

// Attaches components in list order and fills each one right after attaching it. A malformed entry
// or unknown type is reported and skipped, and the rest are still attached.
void SceneBuilder::apply_components(SceneObject& obj, const json& list, SceneObject* instance_root,
                                    const std::string& file) {
    if (!list.is_array()) {
        error(file, &obj, "components", "expected an array");
        return;
    }
    for (const auto& entry : list) {
        if (!entry.is_object() || !entry.contains("type") || !entry["type"].is_string()) {
            error(file, &obj, "components", "each component is an object with a \"type\" string");
            continue;
        }
        const std::string type_name = entry["type"].get<std::string>();
        const TypeInfo* type = TypeRegistry::instance().find(type_name);
        // A registered type without a factory cannot be created from a file, so it is treated like
        // an unknown one.
        if (!type || !type->factory) {
            error(file, &obj, type_name, "unknown component type");
            continue;
        }
        Component& c = world_.attach(obj, *type);
        deserialize_fields(c, entry, instance_root, file);
    }
}

// Serves both new components and overrides: only the keys present are read, so other fields keep
// their defaults or the template's values. Each value goes through the codec registered for its
// field, which writes at the field's address inside the component. instance_root is what "$" will
// mean for references found here.
void SceneBuilder::deserialize_fields(Component& c, const json& fields, SceneObject* instance_root,
                                      const std::string& file) {
    SceneObject& obj = c.object();
    for (const auto& [key, val] : fields.items()) {
        if (key == "type") continue;
        const std::string where = c.type().name + "." + key;
        if (key == "enabled") {
            if (val.is_boolean()) c.enabled_ = val.get<bool>();
            else error(file, &obj, where, "expected true or false");
            continue;
        }
        const FieldInfo* f = c.type().field(key);
        if (!f) {
            error(file, &obj, where, "unknown field");
            continue;
        }
        const std::string file_copy = file;
        FieldContext ctx(
            world_,
            [this, file_copy, &obj, where](const std::string& m) { error(file_copy, &obj, where, m); },
            [this, instance_root, file_copy, &obj, where](std::string path, std::function<bool(SceneObject*)> assign) {
                // The object's path and the field name are stored as text now, so resolve_refs()
                // can word its message from the entry alone. A null instance_root may still be
                // filled in by build_instance.
                refs_.push_back({std::move(path), instance_root, std::move(assign), file_copy, obj.path(), where});
            },
            kept_storage_);
        if (!f->codec->from_json(f->address(&c), val, ctx))
            error(file, &obj, where, "expected " + f->codec->type_name() + "; the default is kept");
    }
}

// Keys are paths below root, and an empty key means root itself. {"Pool": {"components":
// {"TextureProjector": {"intensity": 2}}}} changes that one field on the child Pool. Overrides
// alter components the object already has and never add any. A null ref_root leaves "$" for the
// enclosing build_instance to settle.
void SceneBuilder::apply_overrides(SceneObject& root, const json& overrides, const std::string& file,
                                   SceneObject* ref_root) {
    if (!overrides.is_object()) {
        error(file, &root, "overrides", "expected an object keyed by object path");
        return;
    }
    for (const auto& [path, spec] : overrides.items()) {
        SceneObject* target = path.empty() ? &root : root.find_path(path);
        if (!target) {
            error(file, &root, "overrides." + path, "no such object in the template");
            continue;
        }
        if (!spec.is_object()) {
            error(file, target, "overrides." + path, "expected an object");
            continue;
        }
        apply_object_fields(*target, spec, file);
        if (!spec.contains("components")) continue;
        const json& comps = spec["components"];
        if (!comps.is_object()) {
            error(file, target, "overrides." + path + ".components", "expected an object keyed by component type");
            continue;
        }
        for (const auto& [type_name, fields] : comps.items()) {
            const TypeInfo* type = TypeRegistry::instance().find(type_name);
            Component* c = type ? target->get(*type) : nullptr;
            if (!c) {
                error(file, target, type_name, "override names a component the object does not have");
                continue;
            }
            if (!fields.is_object()) {
                error(file, target, type_name, "expected an object of fields");
                continue;
            }
            deserialize_fields(*c, fields, ref_root, file);
        }
    }
}

// "$" is the instance root, "$/Door/Handle" looks up "Door/Handle" below it, and any other path is
// looked up in the world. Without an instance root, both "$" forms give null.
SceneObject* SceneBuilder::resolve_path(const std::string& path, SceneObject* instance_root) const {
    if (path == "$") return instance_root;
    if (path.rfind("$/", 0) == 0) return instance_root ? instance_root->find_path(path.substr(2)) : nullptr;
    return world_.find_path(path);
}

// Must run after the whole tree is built, or references to later objects would dangle. The queue
// is moved to a local first, so the loop does not depend on refs_ staying unchanged.
void SceneBuilder::resolve_refs() {
    auto refs = std::move(refs_);
    refs_.clear();
    for (auto& r : refs) {
        SceneObject* target = resolve_path(r.path, r.instance_root);
        // assign is called even with a null target and decides whether that is acceptable. When it
        // returns false, the target tells the two failures apart: found but lacking the component,
        // or not found at all.
        if (!r.assign(target)) {
            std::string text = r.file + ": " + r.object + ": " + r.field + ": " +
                               (target ? "'" + r.path + "' lacks the referenced component"
                                       : "dangling reference '" + r.path + "'");
            log_engine("{}", text);
            if (errors_) errors_->push_back(std::move(text));
        }
    }
    // Released last, since the deferred assignments above may still need it.
    kept_storage_.clear();
}

}  // namespace mf
