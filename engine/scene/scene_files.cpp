// Where scene files and templates become objects: the scene source the world builds with.
#include "engine/scene/scene_files.hpp"

#include <vector>

#include "engine/scene/content_file.hpp"
#include "engine/scene/scene_builder.hpp"

namespace mf {

bool SceneFiles::read_scene(const std::string& file, nlohmann::json& doc, std::string* error) {
    return read_json_file(content_dir_ / file, doc, error);
}

void SceneFiles::build_scene(World& world, const std::string& file, const nlohmann::json& doc) {
    // Field-level errors are reported by the builder; the objects keep their defaults.
    SceneBuilder builder(world, file);
    builder.build_scene(doc);
}

SceneObject* SceneFiles::instantiate(World& world, const Template& tpl, SceneObject* parent, const Vec3* pos,
                                     const Quat* rot) {
    std::vector<std::string> errors;
    SceneBuilder builder(world, tpl.path());
    return builder.build_template(tpl, parent, pos, rot, errors);
}

}  // namespace mf
