/*
 * Looks up material properties, handing back the caller's fallback or an empty string when a key
 * is absent, and maps shader names to kinds. Lookups never insert.
 */
#include "engine/render/material.hpp"

namespace mf {

float Material::get_float(std::string_view key, float fallback) const {
    const auto it = floats_.find(key);
    return it == floats_.end() ? fallback : it->second;
}

Color Material::get_color(std::string_view key, Color fallback) const {
    const auto it = colors_.find(key);
    return it == colors_.end() ? fallback : it->second;
}

std::string Material::get_texture(std::string_view key) const {
    const auto it = textures_.find(key);
    return it == textures_.end() ? std::string() : it->second;
}

// Matching is case-sensitive, and an unknown name such as "unlit" quietly becomes lit.
ShaderKind shader_kind_from_name(std::string_view name) {
    if (name == "Unlit") return ShaderKind::unlit;
    if (name == "Transparent") return ShaderKind::transparent;
    if (name == "Additive") return ShaderKind::additive;
    return ShaderKind::lit;
}

}  // namespace mf
