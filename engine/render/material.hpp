/*
 * Stores a surface's properties in three separate maps for numbers, colours and texture names,
 * with shorthand getters on top for the keys the shaders use. Setters add or overwrite; getters
 * fall back when a key is absent, so a fresh material is already usable.
 */
#pragma once
// Material: a shader kind plus named properties. Unknown property names are
// kept so scripts can store and read back anything they like; the shaders
// read "_Color", "_TintColor", "_InnerColorPower" and "_MainTex".
#include <map>
#include <string>
#include <string_view>

#include "engine/math/math.hpp"

namespace mf {

enum class ShaderKind { lit, unlit, transparent, additive };

class Material {
public:
    Material() = default;
    Material(std::string name, ShaderKind shader) : name_(std::move(name)), shader_(shader) {}

    const std::string& name() const { return name_; }
    ShaderKind shader() const { return shader_; }
    void set_shader(ShaderKind s) { shader_ = s; }

    // The maps are independent: setting a number under a key leaves a colour or texture under the
    // same key in place.
    void set_float(std::string_view key, float v) { floats_[std::string(key)] = v; }
    float get_float(std::string_view key, float fallback = 0) const;
    bool has_float(std::string_view key) const { return floats_.contains(std::string(key)); }

    void set_color(std::string_view key, Color c) { colors_[std::string(key)] = c; }
    Color get_color(std::string_view key, Color fallback = Color::white()) const;
    bool has_color(std::string_view key) const { return colors_.contains(std::string(key)); }

    void set_texture(std::string_view key, std::string texture) { textures_[std::string(key)] = std::move(texture); }
    std::string get_texture(std::string_view key) const;

    // The shorthand properties every shader reads.
    Color color() const { return get_color("_Color"); }
    void set_color(Color c) { set_color("_Color", c); }
    // An unset tint is white, which leaves a multiplied colour unchanged, whereas an unset glow is
    // 0 and adds nothing.
    Color tint() const { return get_color("_TintColor"); }
    float glow() const { return get_float("_InnerColorPower", 0); }
    std::string main_texture() const { return get_texture("_MainTex"); }
    bool blended() const { return shader_ == ShaderKind::transparent || shader_ == ShaderKind::additive; }

private:
    std::string name_;
    ShaderKind shader_ = ShaderKind::lit;
    // std::less<> lets find take a string_view directly, without building a std::string for each
    // lookup.
    std::map<std::string, float, std::less<>> floats_;
    std::map<std::string, Color, std::less<>> colors_;
    std::map<std::string, std::string, std::less<>> textures_;
};

ShaderKind shader_kind_from_name(std::string_view name);

}  // namespace mf
