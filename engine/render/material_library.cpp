/*
 * Turns JSON material descriptions into Material objects and finds them again by name or by tag.
 * load_dir reads each .json file of a directory and hands it to add_from_json, which checks every
 * property, stores the material under its name and points its tags at that name. Lookups do not
 * fail: get ends at a built-in fallback, and for_tag goes through get. Problems are gathered as
 * text in the optional error string, and most of them do not stop a material from loading.
 */
#include "engine/render/material_library.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>

#include <fmt/format.h>

#include "engine/scene/content_file.hpp"

namespace mf {

// The plain grey that get returns for an unknown name. It is kept outside materials_, so a loaded
// material called Default does not replace it for other missing names.
MaterialLibrary::MaterialLibrary() : fallback_("Default", ShaderKind::lit) {
    fallback_.set_color({0.55f, 0.55f, 0.52f, 1.f});
}

namespace {

// Puts a newline between messages only where the text does not already end in one. A null target
// drops the message, so callers need not check.
void append_line(std::string* all, const std::string& one) {
    if (!all) return;
    if (!all->empty() && all->back() != '\n') *all += '\n';
    *all += one;
}

// The type test comes first because get<float>() throws on a value such as a string or an array.
bool finite_float(const nlohmann::json& v) { return v.is_number() && std::isfinite(v.get<float>()); }

enum class PropertyKind { any, number, texture, colour };

// The properties the renderer reads have one kind; others are kept as written.
PropertyKind property_kind(std::string_view key) {
    if (key == "_Color" || key == "_TintColor") return PropertyKind::colour;
    if (key == "_MainTex") return PropertyKind::texture;
    if (key == "_InnerColorPower") return PropertyKind::number;
    return PropertyKind::any;
}

const char* kind_text(PropertyKind k) {
    switch (k) {
        case PropertyKind::number: return "expected a finite number; ignored";
        case PropertyKind::texture: return "expected a texture name; ignored";
        case PropertyKind::colour: return "expected a colour [r, g, b] or [r, g, b, a] of finite numbers; ignored";
        case PropertyKind::any: break;
    }
    return "expected a finite number, a texture name or a colour [r, g, b] or [r, g, b, a]; ignored";
}

}  // namespace

bool MaterialLibrary::add_from_json(std::string name, const nlohmann::json& j, std::string* error) {
    // The copy is needed because name is moved away in the same call; a view of name could end up
    // referring to an emptied string.
    const std::string where = name;
    return add_from_json(std::move(name), j, where, error);
}

// A bad property is reported and left at its default; the material still loads,
// so one typo does not turn a surface into the fallback grey.
bool MaterialLibrary::add_from_json(std::string name, const nlohmann::json& j, std::string_view where,
                                    std::string* error) {
    // The one case that returns false; every later problem only adds a warning.
    if (!j.is_object()) {
        append_line(error, fmt::format("{}: a material is a JSON object", where));
        return false;
    }
    const auto warn = [&](std::string_view key, std::string_view why) {
        append_line(error, fmt::format("{}: {}: {}", where, key, why));
    };
    ShaderKind shader = ShaderKind::lit;
    if (const auto it = j.find("shader"); it != j.end()) {
        static constexpr std::array<std::string_view, 4> kNames{"Lit", "Unlit", "Transparent", "Additive"};
        // Names must match exactly, so "lit" in lower case is reported and Lit is used.
        if (it->is_string() && std::find(kNames.begin(), kNames.end(), it->get<std::string>()) != kNames.end())
            shader = shader_kind_from_name(it->get<std::string>());
        else warn("shader", "expected Lit, Unlit, Transparent or Additive; Lit is used");
    }
    Material m(name, shader);
    for (const auto& [key, value] : j.items()) {
        // Only keys with a leading underscore are properties. Others, shader and tags among them,
        // are passed over here without a warning.
        if (key.empty() || key[0] != '_') continue;
        const PropertyKind kind = property_kind(key);
        // A key of kind any takes whichever form its value fits, while a known key takes just its
        // own: 3 is stored as a float under "_Foo" but reported under "_MainTex".
        const auto allows = [kind](PropertyKind k) { return kind == PropertyKind::any || kind == k; };
        if (allows(PropertyKind::number) && finite_float(value)) {
            m.set_float(key, value.get<float>());
        } else if (allows(PropertyKind::texture) && value.is_string()) {
            m.set_texture(key, value.get<std::string>());
        } else if (allows(PropertyKind::colour) && value.is_array() && value.size() >= 3 && value.size() <= 4 &&
                   std::all_of(value.begin(), value.end(), finite_float)) {
            // Three components mean opaque: [1, 0.5, 0] is stored with alpha 1.
            m.set_color(key, {value[0].get<float>(), value[1].get<float>(), value[2].get<float>(),
                              value.size() > 3 ? value[3].get<float>() : 1.f});
        } else {
            warn(key, kind_text(kind));
        }
    }
    // One entry that is not a string discards the whole list. Tags map to the material's name, and
    // when two materials claim the same tag, the one added later gets it.
    if (const auto it = j.find("tags"); it != j.end()) {
        if (!it->is_array() || !std::all_of(it->begin(), it->end(), [](const auto& t) { return t.is_string(); }))
            warn("tags", "expected an array of tag names; the material gets no tags");
        else
            for (const auto& t : *it) by_tag_[t.get<std::string>()] = name;
    }
    // A second material with the same name replaces the first.
    materials_[name] = std::move(m);
    return true;
}

int MaterialLibrary::load_dir(const std::string& dir, std::string* error) {
    namespace fs = std::filesystem;
    std::error_code ec;
    // With an error code the check does not throw. A missing directory counts as nothing to load
    // and is not reported.
    if (!fs::is_directory(dir, ec)) return 0;
    int loaded = 0;
    for (const auto& entry : fs::directory_iterator(dir, ec)) {
        if (entry.path().extension() != ".json") continue;
        nlohmann::json j;
        std::string why;
        // The file name without its extension becomes the material's name, while the full path
        // appears in messages: stone.json is found as "stone".
        if (read_json_file(entry.path(), j, &why) &&
            add_from_json(entry.path().stem().string(), j, entry.path().string(), &why))
            ++loaded;
        // why can hold warnings for a material that did load, so text in error does not mean
        // failure; the returned count tells how many loaded.
        if (error && !why.empty()) *error += why + "\n";
    }
    return loaded;
}

const Material& MaterialLibrary::get(std::string_view name) const {
    const auto it = materials_.find(name);
    return it == materials_.end() ? fallback_ : it->second;
}

const Material& MaterialLibrary::for_tag(std::string_view tag) const {
    const auto it = by_tag_.find(tag);
    // An unknown tag first tries a loaded material named Default and gets the built-in grey only
    // if there is none.
    return it == by_tag_.end() ? get("Default") : get(it->second);
}

}  // namespace mf
