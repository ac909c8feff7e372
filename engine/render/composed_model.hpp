#pragma once
// Composed models: characters, weapons and props built from the built-in
// meshes, described in JSON under content/models/:
//   {"parts": [{"name": "Torso", "shape": "Box", "size": [0.5, 0.7, 0.3],
//               "position": [0, 1.2, 0], "rotation": [0, 0, 0],
//               "material": "Flesh", "color": [0.4, 0.5, 0.4], "parent": ""}, ...]}
// Position and rotation (Euler degrees) are relative to the parent part, or
// to the model's object for parts without one. Each part becomes a named child
// object, so animation clips reach it by path ("Torso/LeftArm").
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/component.hpp"
#include "engine/core/types.hpp"
#include "engine/math/math.hpp"

namespace mf {

struct ModelPartDef {
    std::string name;
    std::string shape;  // a MeshRenderer built-in mesh
    Vec3 size{1.f};
    Vec3 position{0.f};
    Vec3 rotation{0.f};  // Euler degrees
    std::string material;
    std::optional<Color> color;  // tints this part's own copy of the material
    std::string parent;          // another part's name; empty = the model's object
};

struct ModelDef {
    std::string path;
    // Every parent comes before its children.
    std::vector<ModelPartDef> parts;
};

// Checks a parsed model file; messages name the file, the part index and the field.
std::shared_ptr<const ModelDef> parse_model(std::string_view path, const nlohmann::json& doc, std::string* error);

// Loads a model by content path, once per file for the process (failures too).
std::shared_ptr<const ModelDef> load_model(const std::filesystem::path& content_dir, std::string_view path,
                                           std::string* error);

// On a part object: the size of its unit mesh. Kept off the transform so
// child parts do not inherit it.
class ModelPart : public Component {
public:
    static constexpr const char* type_name = "ModelPart";
    static void reflect(TypeBuilder<ModelPart>& t);

    Vec3 size{1.f};
};

class ComposedModel : public Component {
public:
    static constexpr const char* type_name = "ComposedModel";
    static void reflect(TypeBuilder<ComposedModel>& t);

    std::string model;  // content path, e.g. "models/zombie.json"

    // Builds the parts when a model is set.
    void on_create() override;
    // Makes the part objects under this object; false (and `error`) when the
    // model cannot be loaded or was already built.
    bool build(std::string* error = nullptr);
    bool built() const { return built_; }

private:
    bool built_ = false;
};

}  // namespace mf
