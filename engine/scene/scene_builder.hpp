#pragma once
// Builds scene objects from JSON object nodes: first every object and
// component, with fields deserialised; then every reference is resolved; only
// then does the one callback pass run (creation, then enable).
//
// Object node:
//   { "name": "Door", "tag": "Usable", "layer": 0, "active": true,
//     "keep_across_loads": false,
//     "transform": { "position": [0,0,0], "rotation": [0,90,0], "scale": [1,1,1] },
//     "components": [ { "type": "AudioSource", "enabled": true, "volume": 0.5 } ],
//     "children": [ ... ] }
// Template instance node:
//   { "template": "templates/zombie.json", "name": "Zombie 1", "transform": {...},
//     "active": true, "overrides": { "": { "components": { "AI": { "speed": 2 } } },
//                                    "Body/Head": { "active": false } } }
// References are object paths: "HUD/Menu_main/TxtTime" from a scene root, or
// "$" / "$/Child/Sub" from the root of the template being built.
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/reflect.hpp"
#include "engine/math/math.hpp"

namespace mf {

class SceneObject;
class Template;
class World;

struct BuildResult {
    std::vector<SceneObject*> roots;
    std::vector<std::string> errors;  // "file: object path: field: message"
    bool ok() const { return errors.empty(); }
};

class SceneBuilder {
public:
    // Far beyond any real hierarchy; deeper files would overflow the stack of
    // this builder and of every walk over the tree after it.
    static constexpr int max_nesting = 128;
    // One scene file or one instantiation; templates that fan out (each level
    // holding several copies of the next) would otherwise take minutes and gigabytes.
    static constexpr std::size_t max_objects_per_build = 100000;

    SceneBuilder(World& world, std::string file);

    // A whole scene file ({"objects": [...]}); objects become scene roots.
    BuildResult build_scene(const nlohmann::json& doc);
    // One template instance under `parent` (or as a root).
    SceneObject* build_template(const Template& tpl, SceneObject* parent, const Vec3* pos, const Quat* rot,
                                std::vector<std::string>& errors);

private:
    struct Frame;
    SceneObject* build_node(const nlohmann::json& node, SceneObject* parent, SceneObject* instance_root,
                            const std::string& file, int depth);
    SceneObject* build_instance(const nlohmann::json& node, SceneObject* parent, const std::string& file, int depth);
    void apply_object_fields(SceneObject& obj, const nlohmann::json& node, const std::string& file);
    void apply_components(SceneObject& obj, const nlohmann::json& list, SceneObject* instance_root,
                          const std::string& file);
    // `ref_root` is what "$" means in the override's references: the instance
    // being overridden in a scene file, the enclosing template's instance
    // (nullptr until it exists) when the override is written inside a template.
    void apply_overrides(SceneObject& root, const nlohmann::json& overrides, const std::string& file,
                         SceneObject* ref_root);
    void deserialize_fields(Component& c, const nlohmann::json& fields, SceneObject* instance_root,
                            const std::string& file);
    void resolve_refs();
    SceneObject* resolve_path(const std::string& path, SceneObject* instance_root) const;
    void error(const std::string& file, const SceneObject* obj, std::string_view field, std::string_view message);
    void activate(SceneObject& root);

    World& world_;
    std::string file_;
    struct PendingRef {
        std::string path;
        SceneObject* instance_root;
        std::function<bool(SceneObject*)> assign;
        std::string file, object, field;
    };
    std::vector<PendingRef> refs_;
    std::vector<std::shared_ptr<void>> kept_storage_;  // see LoadContext::keep_until_resolved
    std::vector<SceneObject*> new_roots_;
    std::vector<std::string>* errors_ = nullptr;
    int nesting_ = 0;           // levels of children above the node being built
    std::size_t created_ = 0;   // objects this builder has made, against the cap
    bool cap_reported_ = false;
};

}  // namespace mf
