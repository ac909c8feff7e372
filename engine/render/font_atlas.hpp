#pragma once
// A baked glyph atlas for UI text (printable ASCII), made with stb_truetype.
// Layout is done in pixels with y up, so it can be tested without GL.
#include <array>
#include <filesystem>
#include <string_view>
#include <vector>

#include "engine/math/math.hpp"
#include "engine/ui/rect.hpp"
#include "engine/ui/text.hpp"

namespace mf {

struct GlyphQuad {
    Rect screen;  // pixels, y up
    Vec2 uv_min;  // uv of the screen rect's min corner
    Vec2 uv_max;
};

class FontAtlas {
public:
    static constexpr int atlas_size = 512;
    static constexpr float bake_px = 48;

    // Tries each file in turn; false when none loads.
    bool load_first(const std::vector<std::filesystem::path>& files);
    bool loaded() const { return loaded_; }
    const std::filesystem::path& source() const { return source_; }

    // A fully covered texel block, for drawing plain rectangles with the atlas.
    Vec2 white_uv() const { return Vec2{atlas_size - 1.5f, atlas_size - 1.5f} / static_cast<float>(atlas_size); }
    // Single-channel coverage, atlas_size squared, row 0 at the top.
    const std::vector<unsigned char>& pixels() const { return pixels_; }

    // Quads for `text` at `size_px`, aligned inside `box` (pixels, y up);
    // `wrap` as Text::wrap.
    std::vector<GlyphQuad> layout(std::string_view text, float size_px, TextAlignment align, Rect box,
                                  bool wrap = false) const;
    float line_width(std::string_view line, float size_px) const;
    // `text` broken into lines no wider than `width` (see Text::wrap).
    std::vector<std::string_view> wrap_lines(std::string_view text, float size_px, float width) const;
    float line_height(float size_px) const { return (ascent_ - descent_ + gap_) * size_px / bake_px; }

private:
    struct Baked {
        unsigned short x0, y0, x1, y1;
        float xoff, yoff, xadvance;
    };
    bool load(const std::filesystem::path& file);

    std::vector<unsigned char> pixels_;
    std::array<Baked, 96> glyphs_{};
    float ascent_ = 0, descent_ = 0, gap_ = 0;  // at bake_px
    bool loaded_ = false;
    std::filesystem::path source_;
};

}  // namespace mf
