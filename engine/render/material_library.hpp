#pragma once
// The shared materials of the game, read from content/materials/*.json:
//   { "shader": "Lit", "_Color": [0.5, 0.5, 0.5], "_MainTex": "concrete", "tags": ["Stone"] }
// Level geometry without a MeshRenderer of its own is drawn with the material
// its object's tag names (Stone, Wood, Metal, Dirt, ...).
#include <map>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "engine/render/material.hpp"

namespace mf {

class MaterialLibrary {
public:
    MaterialLibrary();

    // Loads every *.json of the directory; `error` collects a line per problem, each naming the file.
    int load_dir(const std::string& dir, std::string* error);
    // False for a non-object; a bad property is reported in `error` and skipped.
    bool add_from_json(std::string name, const nlohmann::json& j, std::string* error);
    void add(Material m) { materials_[m.name()] = std::move(m); }

    // The named material, or the default one.
    const Material& get(std::string_view name) const;
    bool contains(std::string_view name) const { return materials_.contains(name); }
    // The material for an object tag; the default for unknown tags.
    const Material& for_tag(std::string_view tag) const;
    const Material& fallback() const { return fallback_; }

private:
    bool add_from_json(std::string name, const nlohmann::json& j, std::string_view where, std::string* error);

    std::map<std::string, Material, std::less<>> materials_;
    std::map<std::string, std::string, std::less<>> by_tag_;
    Material fallback_;
};

}  // namespace mf
