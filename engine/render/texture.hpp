#pragma once
// CPU-side RGBA8 images: procedural textures made from recipes at load, and
// runtime textures that game code paints pixel by pixel. The GL renderer
// uploads an image again whenever its version changes.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/math/math.hpp"

namespace mf {

class Texture {
public:
    Texture(int width, int height);

    int width() const { return width_; }
    int height() const { return height_; }
    // Out-of-range pixels are ignored on write and read as clear.
    void set_pixel(int x, int y, Color c);
    Color get_pixel(int x, int y) const;
    // Publishes the pixels written since the last apply.
    void apply() { ++version_; }
    std::uint32_t version() const { return version_; }
    const std::vector<std::uint8_t>& rgba() const { return rgba_; }

private:
    int width_;
    int height_;
    std::vector<std::uint8_t> rgba_;
    std::uint32_t version_ = 1;
};

using TexturePtr = std::shared_ptr<Texture>;

// Runtime textures live as long as someone holds the pointer, across loads.
TexturePtr create_texture(int width, int height);

// kind ∈ caustics, noise, bricks, planks, metal, concrete, grass; nullptr (with error) otherwise.
TexturePtr generate_texture(const nlohmann::json& recipe, float size_scale, std::string* error);

class TextureLibrary {
public:
    // Reads every *.json recipe in dir; returns the number of textures made.
    int load_recipes(const std::string& dir, float size_scale, std::string* error);
    void add(std::string name, TexturePtr tex) { textures_[std::move(name)] = std::move(tex); }
    TexturePtr find(std::string_view name) const;
    std::size_t size() const { return textures_.size(); }

private:
    std::map<std::string, TexturePtr, std::less<>> textures_;
};

}  // namespace mf
