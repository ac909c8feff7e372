#pragma once
// What the world needs from the scene module (engine/scene implements it as
// the SceneFiles subsystem): reading and building scene files and
// instantiating templates. The core only sees this interface, so it never
// includes the scene builder.
#include <string>

#include <nlohmann/json.hpp>

#include "engine/math/math.hpp"

namespace mf {

class SceneObject;
class Template;
class TemplateCache;
class World;

class SceneSource {
public:
    virtual ~SceneSource() = default;

    virtual TemplateCache& templates() = 0;
    // Reads a content-relative scene file; false with a message when it cannot be used.
    virtual bool read_scene(const std::string& file, nlohmann::json& doc, std::string* error) = 0;
    // Builds every object of a document read_scene accepted.
    virtual void build_scene(World& world, const std::string& file, const nlohmann::json& doc) = 0;
    // A copy of the template under `parent`; pos and rot, when given, replace the template's own pose.
    virtual SceneObject* instantiate(World& world, const Template& tpl, SceneObject* parent, const Vec3* pos,
                                     const Quat* rot) = 0;
};

}  // namespace mf
