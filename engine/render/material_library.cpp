#include "engine/render/material_library.hpp"

#include <filesystem>
#include <fstream>

namespace mf {

MaterialLibrary::MaterialLibrary() : fallback_("Default", ShaderKind::lit) {
    fallback_.set_color({0.55f, 0.55f, 0.52f, 1.f});
}

bool MaterialLibrary::add_from_json(std::string name, const nlohmann::json& j, std::string& error) {
    if (!j.is_object()) {
        error = name + ": a material is a JSON object";
        return false;
    }
    Material m(name, shader_kind_from_name(j.value("shader", std::string("Lit"))));
    for (const auto& [key, value] : j.items()) {
        if (key.empty() || key[0] != '_') continue;
        if (value.is_number()) m.set_float(key, value.get<float>());
        else if (value.is_string()) m.set_texture(key, value.get<std::string>());
        else if (value.is_array() && value.size() >= 3) {
            bool numbers = true;
            for (const auto& e : value) numbers = numbers && e.is_number();
            if (!numbers) continue;
            m.set_color(key, {value[0].get<float>(), value[1].get<float>(), value[2].get<float>(),
                              value.size() > 3 ? value[3].get<float>() : 1.f});
        }
    }
    if (j.contains("tags") && j["tags"].is_array())
        for (const auto& t : j["tags"])
            if (t.is_string()) by_tag_[t.get<std::string>()] = name;
    materials_[name] = std::move(m);
    return true;
}

int MaterialLibrary::load_dir(const std::string& dir, std::string& error) {
    namespace fs = std::filesystem;
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) return 0;
    int loaded = 0;
    for (const auto& entry : fs::directory_iterator(dir, ec)) {
        if (entry.path().extension() != ".json") continue;
        std::ifstream in(entry.path());
        const auto j = nlohmann::json::parse(in, nullptr, false);
        std::string why;
        if (j.is_discarded()) why = entry.path().filename().string() + ": not valid JSON";
        else if (add_from_json(entry.path().stem().string(), j, why)) {
            ++loaded;
            continue;
        }
        error += why + "\n";
    }
    return loaded;
}

const Material& MaterialLibrary::get(std::string_view name) const {
    const auto it = materials_.find(name);
    return it == materials_.end() ? fallback_ : it->second;
}

const Material& MaterialLibrary::for_tag(std::string_view tag) const {
    const auto it = by_tag_.find(tag);
    return it == by_tag_.end() ? get("Default") : get(it->second);
}

}  // namespace mf
