#pragma once
// SceneFiles: the world's scene source. It owns the template cache and turns
// scene files and templates into objects through the SceneBuilder.
#include <filesystem>

#include "engine/core/scene_source.hpp"
#include "engine/core/subsystem.hpp"
#include "engine/scene/template.hpp"

namespace mf {

class SceneFiles final : public Subsystem, public SceneSource {
public:
    explicit SceneFiles(std::filesystem::path content_dir) : content_dir_(content_dir), templates_(content_dir) {}

    TemplateCache& templates() override { return templates_; }
    bool read_scene(const std::string& file, nlohmann::json& doc, std::string* error) override;
    void build_scene(World& world, const std::string& file, const nlohmann::json& doc) override;
    SceneObject* instantiate(World& world, const Template& tpl, SceneObject* parent, const Vec3* pos,
                             const Quat* rot) override;

private:
    std::filesystem::path content_dir_;
    TemplateCache templates_;
};

}  // namespace mf
