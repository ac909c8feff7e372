/*
 * Paints square RGBA textures from small JSON recipes and keeps them in a library under their file
 * names. generate_texture checks the recipe into a Recipe, picks a painter by its kind and calls
 * it once per pixel with u and v between 0 and 1. The painters keep no state of their own and
 * return unclamped colours; set_pixel clamps them on the way to bytes. Failures come back as null
 * or false with a message, and load_recipes gathers those messages while going on with the other
 * files.
 */
#include "engine/render/texture.hpp"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>

#include <fmt/format.h>

#include "engine/core/error.hpp"
#include "engine/scene/content_file.hpp"

namespace mf {

namespace {

// The clamp has to come first, since shading can push a channel above 1 and the cast to a byte
// would wrap. 0.5 becomes 127.5 and rounds to 128.
std::uint8_t to_byte(float v) { return static_cast<std::uint8_t>(std::lround(clamp01(v) * 255.f)); }

// The type test comes first because get<float> throws on anything but a number.
bool finite_float(const nlohmann::json& j) { return j.is_number() && std::isfinite(j.get<float>()); }

// Optional recipe fields: absent keeps the default; present but unusable is an
// error naming the field (json::value would throw on a wrong type, and a huge
// number would overflow the int or float it is read into).
bool read_whole(const nlohmann::json& recipe, const char* key, int& out, std::string* error) {
    const auto it = recipe.find(key);
    if (it == recipe.end()) return true;
    // Unsigned values are compared as unsigned, because one above the int64 range would turn
    // negative if read as signed and could pass the test. A value written as 3.0 is a float and is
    // refused.
    const bool fits = it->is_number_unsigned() ? it->get<std::uint64_t>() <= std::numeric_limits<int>::max()
                      : it->is_number_integer()
                          ? it->get<std::int64_t>() >= std::numeric_limits<int>::min() &&
                                it->get<std::int64_t>() <= std::numeric_limits<int>::max()
                          : false;
    if (!fits) {
        set_error(error, fmt::format("field '{}': expected a whole number", key));
        return false;
    }
    out = static_cast<int>(it->get<std::int64_t>());
    return true;
}

bool read_scale(const nlohmann::json& recipe, float& out, std::string* error) {
    const auto it = recipe.find("scale");
    if (it == recipe.end()) return true;
    // The upper bound also keeps the painters' cell numbers small enough for an int: bricks reach
    // 2000 rows at most.
    if (!finite_float(*it) || it->get<float>() <= 0 || it->get<float>() > 1000) {
        set_error(error, "field 'scale': expected a number above 0 and up to 1000");
        return false;
    }
    out = it->get<float>();
    return true;
}

bool read_color(const nlohmann::json& recipe, const char* key, Color& out, std::string* error) {
    const auto it = recipe.find(key);
    if (it == recipe.end()) return true;
    const nlohmann::json& j = *it;
    // Channel values are not limited to 0 to 1 here; to_byte clamps them once painted. Three
    // channels mean an alpha of 1.
    if (!j.is_array() || j.size() < 3 || j.size() > 4 || !std::all_of(j.begin(), j.end(), finite_float)) {
        set_error(error, fmt::format("field '{}': expected a colour [r, g, b] or [r, g, b, a]", key));
        return false;
    }
    out = {j[0].get<float>(), j[1].get<float>(), j[2].get<float>(), j.size() > 3 ? j[3].get<float>() : 1.f};
    return true;
}

Color mix(Color a, Color b, float t) { return color_lerp(a, b, t); }

// Leaves alpha alone, so darkening never makes a texel more transparent.
Color shade(Color c, float k) { return {c.r * k, c.g * k, c.b * k, c.a}; }

// Fractal noise in [0,1]: a few octaves of perlin2, tiling is not needed
// because the shader maps world positions, not per-face uvs.
float fbm(float x, float y, int octaves) {
    // Dividing by the summed amplitudes keeps the range the same for any octave count: two octaves
    // weigh 0.5 and 0.25 over 0.75, so two thirds and one third. At least one octave is needed, or
    // this divides by zero. The factor 2.03, just off 2, keeps the octaves' grids from lining up.
    float sum = 0, amp = 0.5f, norm = 0, f = 1;
    for (int i = 0; i < octaves; ++i) {
        sum += amp * perlin2(x * f, y * f);
        norm += amp;
        amp *= 0.5f;
        f *= 2.03f;
    }
    return sum / norm;
}

// Cheap stable per-cell random in [0,1].
float cell_hash(int x, int y, int seed) {
    // Works in unsigned arithmetic, where overflow wraps by definition; the same products in int
    // would be undefined for large cells. The low 16 bits over 65535 include both 0 and 1.
    std::uint32_t h = static_cast<std::uint32_t>(x) * 73856093u ^ static_cast<std::uint32_t>(y) * 19349663u ^
                      static_cast<std::uint32_t>(seed) * 83492791u;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    return static_cast<float>(h & 0xFFFFu) / 65535.f;
}

// A recipe after checking; the values here stand for the fields it leaves out.
struct Recipe {
    std::string kind;
    int size = 128;
    int seed = 1;
    float scale = 4;
    Color base{0.8f, 0.8f, 0.8f, 1};
    Color accent{0.5f, 0.5f, 0.5f, 1};
    int count = 0;  // "stars": how many of the three are filled; "reticle": which picture
    int frame = 0;   // "caustics": this picture of a looping set of `frames`
    int frames = 8;
};

using Painter = Color (*)(const Recipe&, float u, float v);

Color paint_noise(const Recipe& r, float u, float v) {
    // The seed slides the sampled window along the noise: at scale 4, seed 1 covers x from 1 to 5.
    return mix(r.base, r.accent, fbm(u * r.scale + r.seed, v * r.scale, 4));
}

Color paint_concrete(const Recipe& r, float u, float v) {
    const float n = fbm(u * r.scale + r.seed, v * r.scale, 5);
    // About 7 in 100 cells of a 97 by 97 grid are darkened to 0.9. The power of 1.5 below pulls
    // the blend towards the base colour, as 0.25 becomes 0.125.
    const float speck = cell_hash(static_cast<int>(u * 97), static_cast<int>(v * 97), r.seed) > 0.93f ? 0.9f : 1.f;
    return shade(mix(r.base, r.accent, std::pow(n, 1.5f)), speck);
}

Color paint_bricks(const Recipe& r, float u, float v) {
    // Twice as many rows as columns makes a brick twice as wide as it is high. At scale 4, u 0.3
    // and v 0.2 give y 1.6, so row 1; being odd, it shifts by half a brick, so x is 1.7 and the
    // point lies in column 1.
    const float rows = r.scale * 2, cols = r.scale;
    const float y = v * rows;
    const int row = static_cast<int>(std::floor(y));
    const float x = u * cols + (row % 2 ? 0.5f : 0.f);
    const int col = static_cast<int>(std::floor(x));
    const float fx = x - col, fy = y - row;
    const float mortar = 0.06f;
    // The vertical limit is doubled because a row is half as high as a brick is wide: at scale 4,
    // 0.06 / 4 and 0.12 / 8 are both 0.015 of the texture.
    if (fx < mortar || fy < mortar * 2) return r.accent;
    // One hash per brick gives the whole brick a single brightness between 0.85 and 1.15.
    const float variation = 0.85f + 0.3f * cell_hash(col, row, r.seed);
    return shade(r.base, variation * (0.9f + 0.2f * fbm(u * 16, v * 16, 2)));
}

Color paint_planks(const Recipe& r, float u, float v) {
    const float x = u * r.scale;
    const int plank = static_cast<int>(std::floor(x));
    const float fx = x - plank;
    if (fx < 0.04f) return shade(r.accent, 0.6f);
    // Roughly six waves run along v (40 over 2 pi), bent by noise. The plank number enters both
    // the noise and the phase, so the grain breaks at each gap instead of running on.
    const float grain = 0.5f + 0.5f * std::sin((v * 40 + fbm(u * 6 + plank, v * 3, 3) * 6) + plank * 1.7f);
    const float variation = 0.85f + 0.25f * cell_hash(plank, 0, r.seed);
    return shade(mix(r.base, r.accent, grain * 0.5f), variation);
}

Color paint_metal(const Recipe& r, float u, float v) {
    const float panel = r.scale;
    const float px = u * panel - std::floor(u * panel), py = v * panel - std::floor(v * panel);
    const float seam = (px < 0.02f || py < 0.02f) ? 0.55f : 1.f;
    const float dx = px - 0.08f, dy = py - 0.08f;
    // The rivet has a radius of 0.03 panels (0.0009 is its square) around 0.08, 0.08, which keeps
    // it clear of the 0.02 seam.
    const float rivet = dx * dx + dy * dy < 0.0009f ? 1.25f : 1.f;
    // The noise runs 20 times faster along v than along u, which stretches it into streaks along
    // u.
    const float streak = 0.9f + 0.1f * fbm(u * 2, v * 40, 3);
    // Rust starts where the noise passes 0.55 and is complete at 0.8, since 0.25 * 4 is 1.
    const float rust = std::clamp((fbm(u * 5 + r.seed, v * 5, 4) - 0.55f) * 4.f, 0.f, 1.f);
    return shade(mix(r.base, r.accent, rust), seam * rivet * streak);
}

Color paint_grass(const Recipe& r, float u, float v) {
    const float n = fbm(u * r.scale + r.seed, v * r.scale, 4);
    // The grid is fixed at 128 cells a side, so a 128-pixel texture gets one value per pixel and a
    // larger one shows small blocks.
    const float blade = cell_hash(static_cast<int>(u * 128), static_cast<int>(v * 128), r.seed);
    return shade(mix(r.base, r.accent, n), 0.85f + 0.3f * blade);
}

// A row of three five-pointed stars across the texture (drawn 3:1 wide), the
// first `count` in the base colour, the rest in the accent; clear around them.
Color paint_stars(const Recipe& r, float u, float v) {
    // The clamp keeps u = 1 in the last star.
    const int k = std::clamp(static_cast<int>(u * 3), 0, 2);
    const float x = (u * 3 - static_cast<float>(k)) * 2 - 1, y = v * 2 - 1;
    const float radius = std::sqrt(x * x + y * y);
    constexpr float kPi = 3.14159265f, kSector = 2 * kPi / 5;
    // Folds the angle into one fifth of a turn, from -36 to 36 degrees around the nearest tip.
    // fmod keeps the sign of its input, so 4 pi is added to keep the input positive.
    const float a = std::fmod(std::atan2(y, x) - kPi / 2 + 4 * kPi, kSector) - kSector / 2;
    // The outline falls linearly with the angle from 0.92 at a tip to 0.42 in the notch between
    // two tips.
    const float edge = 0.42f + (0.92f - 0.42f) * (1 - std::abs(a) / (kSector / 2));
    if (radius > edge) return Color::clear();
    return k < r.count ? r.base : r.accent;
}

// Light rippling on a pool floor: bright seams where two warped wave fronts
// cancel. Whole wave numbers keep it tiling; the phase runs once round over
// the set, so the last frame leads back into the first.
Color paint_caustics(const Recipe& r, float u, float v) {
    constexpr float kTau = 6.2831853f;
    // Frame 2 of 8 is a quarter turn; the max avoids a division by zero when `frames` is 0.
    const float t = kTau * static_cast<float>(r.frame) / static_cast<float>(std::max(r.frames, 1));
    const float k = std::max(1.f, std::round(r.scale));
    const float a = std::sin(kTau * k * u + 1.3f * std::sin(kTau * (k + 1) * v + t) + t);
    const float b = std::sin(kTau * (k + 1) * v + 1.3f * std::sin(kTau * k * u - t) - t);
    // The sixth power thins the seams: a sum of 0.2 gives 0.9 to the sixth, about 0.53, while a
    // sum of 1 gives about 0.016.
    const float seam = std::pow(1.f - std::min(std::abs(a + b) * 0.5f, 1.f), 6.f);
    return mix(Color::black(), r.base, seam);
}

// Reticle pictures on a clear ground, in the base colour with an accent
// outline so they read on bright and dark scenes: 0 a ring with a dot (use),
// 1 two curved arrows (swap), 2 a ring struck through (cannot take), 3 a cross
// (health), 4 three cartridges (ammunition), 5 a ring with corner brackets (weapon).
Color paint_reticle(const Recipe& r, float u, float v) {
    const float x = u * 2 - 1, y = v * 2 - 1;
    const float d = std::sqrt(x * x + y * y);
    // Signed distance to the picture's strokes (negative inside).
    auto ring = [&](float radius, float width) { return std::abs(d - radius) - width; };
    // Takes the larger of the two axis distances rather than the true distance, so outlines keep
    // square corners.
    auto box = [&](float cx, float cy, float hx, float hy) {
        const float qx = std::abs(x - cx) - hx, qy = std::abs(y - cy) - hy;
        return std::max(qx, qy);
    };
    // Starts well beyond the outline's 0.06, so a point no stroke comes near stays clear.
    float sdf = 1;
    switch (r.count) {
        case 0: sdf = std::min(ring(0.62f, 0.09f), d - 0.16f); break;
        case 1:
            // The upper arrow points right, the lower one left.
            for (float side : {1.f, -1.f}) {
                const float cy = 0.32f * side;
                // For side 1 the point is at x 0.72 and for side -1 at x -0.72. The head reaches
                // 0.34 back from there, widening to 0.255 on either side of its axis.
                const float along = (0.72f * side - x) * side;  // back from the point
                const float head = std::max({-along, along - 0.34f, std::abs(y - cy) - along * 0.75f});
                sdf = std::min({sdf, box(-0.12f * side, cy, 0.48f, 0.08f), head});
            }
            break;
        case 2: {
            // 0.7071 turns x + y into the distance from the diagonal. The cut at 0.66 ends the bar
            // inside the ring's own stroke, which spans 0.53 to 0.71.
            const float slash = std::abs(x + y) * 0.7071f - 0.09f;
            sdf = std::min(ring(0.62f, 0.09f), std::max(slash, d - 0.66f));
            break;
        }
        case 3: sdf = std::min(box(0, 0, 0.2f, 0.68f), box(0, 0, 0.68f, 0.2f)); break;
        case 4:
            // The circle sits at the end of the box (-0.2 + 0.45 = 0.25) with the same half width,
            // which rounds off the tip.
            for (float cx : {-0.42f, 0.f, 0.42f})
                sdf = std::min({sdf, box(cx, -0.2f, 0.13f, 0.45f), std::hypot(x - cx, y - 0.25f) - 0.13f});
            break;
        // Also takes every `count` outside 0 to 4, negative ones included.
        default: {
            const float corner = std::min({box(-0.62f, 0.62f, 0.2f, 0.07f), box(-0.62f, 0.62f, 0.07f, 0.2f),
                                           box(0.62f, -0.62f, 0.2f, 0.07f), box(0.62f, -0.62f, 0.07f, 0.2f)});
            sdf = std::min({ring(0.4f, 0.08f), corner, d - 0.1f});
            break;
        }
    }
    if (sdf < 0) return r.base;
    if (sdf < 0.06f) return r.accent;
    return Color::clear();
}

// A painter can be reached by a recipe only through its name here; null makes generate_texture
// report an unknown kind.
Painter painter_for(std::string_view kind) {
    if (kind == "reticle") return paint_reticle;
    if (kind == "caustics") return paint_caustics;
    if (kind == "stars") return paint_stars;
    if (kind == "noise") return paint_noise;
    if (kind == "concrete") return paint_concrete;
    if (kind == "bricks") return paint_bricks;
    if (kind == "planks") return paint_planks;
    if (kind == "metal") return paint_metal;
    if (kind == "grass") return paint_grass;
    return nullptr;
}

}  // namespace

// Starts opaque white. rgba_ is sized from the clamped width_ and height_, so both must be
// declared before it in the class.
Texture::Texture(int width, int height)
    : width_(std::max(width, 1)), height_(std::max(height, 1)),
      rgba_(static_cast<std::size_t>(width_) * height_ * 4, 255) {}

void Texture::set_pixel(int x, int y, Color c) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    // Four bytes a pixel, row by row: at width 128, pixel (3, 2) starts at byte (2 * 128 + 3) * 4
    // = 1036.
    auto* p = &rgba_[(static_cast<std::size_t>(y) * width_ + x) * 4];
    p[0] = to_byte(c.r);
    p[1] = to_byte(c.g);
    p[2] = to_byte(c.b);
    p[3] = to_byte(c.a);
}

Color Texture::get_pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return Color::clear();
    const auto* p = &rgba_[(static_cast<std::size_t>(y) * width_ + x) * 4];
    // Returns the stored byte, not the colour that was set: 0.5 comes back as 128 / 255, about
    // 0.502.
    return {p[0] / 255.f, p[1] / 255.f, p[2] / 255.f, p[3] / 255.f};
}

TexturePtr create_texture(int width, int height) { return std::make_shared<Texture>(width, height); }

TexturePtr generate_texture(const nlohmann::json& recipe, float size_scale, std::string* error) {
    Recipe r;
    // The order matters: reading a missing key from a const json object is undefined, so contains
    // is asked first.
    if (!recipe.is_object() || !recipe.contains("kind") || !recipe["kind"].is_string()) {
        set_error(error, "texture recipe needs a \"kind\"");
        return nullptr;
    }
    r.kind = recipe["kind"].get<std::string>();
    const Painter paint = painter_for(r.kind);
    if (!paint) {
        set_error(error, "unknown texture kind '" + r.kind + "'");
        return nullptr;
    }
    // Stops at the first bad field, so `error` names just that one.
    if (!read_whole(recipe, "size", r.size, error) || !read_whole(recipe, "seed", r.seed, error) ||
        !read_whole(recipe, "count", r.count, error) || !read_whole(recipe, "frame", r.frame, error) ||
        !read_whole(recipe, "frames", r.frames, error) ||
        !read_scale(recipe, r.scale, error) || !read_color(recipe, "base", r.base, error) ||
        !read_color(recipe, "accent", r.accent, error))
        return nullptr;
    // Clamped before and after scaling: a size of 2000 with a scale of 0.5 becomes 1024 and then
    // 512.
    r.size = std::clamp(r.size, 8, 1024);
    const int size = std::clamp(static_cast<int>(static_cast<float>(r.size) * size_scale), 8, 2048);
    auto tex = create_texture(size, size);
    // Samples pixel centres, so at size 128 u runs from about 0.004 to 0.996.
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            tex->set_pixel(x, y, paint(r, (x + 0.5f) / size, (y + 0.5f) / size));
    return tex;
}

int TextureLibrary::load_recipes(const std::string& dir, float size_scale, std::string* error) {
    namespace fs = std::filesystem;
    std::error_code ec;
    // A missing directory counts as having no recipes and leaves `error` untouched.
    if (!fs::is_directory(dir, ec)) return 0;
    int made = 0;
    for (const auto& entry : fs::directory_iterator(dir, ec)) {
        if (entry.path().extension() != ".json") continue;
        nlohmann::json j;
        std::string why;
        // A file that fails adds a line to `error`, after anything the caller already had there,
        // and the loop goes on. A nonzero result therefore does not mean that every file loaded.
        if (!read_json_file(entry.path(), j, &why)) {
            if (error) *error += why + "\n";
            continue;
        }
        TexturePtr tex = generate_texture(j, size_scale, &why);
        if (!tex) {
            if (error) *error += entry.path().filename().string() + ": " + why + "\n";
            continue;
        }
        // The library name is the file name without its extension, so "wall.json" is found as
        // "wall".
        add(entry.path().stem().string(), std::move(tex));
        ++made;
    }
    return made;
}

// An unknown name gives null, which the caller must check.
TexturePtr TextureLibrary::find(std::string_view name) const {
    const auto it = textures_.find(name);
    return it == textures_.end() ? nullptr : it->second;
}

}  // namespace mf
