/*
 * Bakes one TrueType font into a square coverage atlas and turns strings into positioned glyph
 * quads. A successful load fills the glyph table, the vertical metrics and the pixels at bake_px;
 * measuring, wrapping and layout then only read them and scale by size_px / bake_px, so one bake
 * serves all text sizes. Layout splits or wraps the text, measures the lines and places them by
 * the alignment; before a load has succeeded it returns no quads.
 */
#include "engine/render/font_atlas.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include <stb_truetype.h>

#include "engine/scene/content_file.hpp"

namespace mf {

namespace {
constexpr int kFirstChar = 32;
// Codes 32 to 127. The count has to match the size of glyphs_ in the header.
constexpr int kCharCount = 96;

// Running one step past the end closes the last line, so an empty text gives one empty line. The
// views point into the caller's text, which has to outlive them.
std::vector<std::string_view> split_lines(std::string_view text) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= text.size(); ++i)
        if (i == text.size() || text[i] == '\n') {
            lines.push_back(text.substr(start, i - start));
            start = i + 1;
        }
    return lines;
}
}  // namespace

bool FontAtlas::load_first(const std::vector<std::filesystem::path>& files) {
    for (const auto& f : files)
        if (load(f)) return true;
    return false;
}

// Members are written only after the last check has passed, so a failed load leaves the state as
// it was and load_first can go on to the next file.
bool FontAtlas::load(const std::filesystem::path& file) {
    std::string bytes;
    if (!read_content_file(file, bytes, nullptr, kMaxContentBinaryBytes)) return false;
    const std::vector<unsigned char> ttf(bytes.begin(), bytes.end());
    stbtt_fontinfo info;
    if (ttf.empty() || !stbtt_InitFont(&info, ttf.data(), stbtt_GetFontOffsetForIndex(ttf.data(), 0))) return false;
    std::vector<unsigned char> pixels(static_cast<std::size_t>(atlas_size) * atlas_size);
    std::array<stbtt_bakedchar, kCharCount> baked{};
    // stb returns zero or less when not all the glyphs fitted into the atlas; such a bake is
    // refused.
    if (stbtt_BakeFontBitmap(ttf.data(), 0, bake_px, pixels.data(), atlas_size, atlas_size, kFirstChar, kCharCount,
                             baked.data()) <= 0)
        return false;
    int ascent = 0, descent = 0, gap = 0;
    stbtt_GetFontVMetrics(&info, &ascent, &descent, &gap);
    const float scale = stbtt_ScaleForPixelHeight(&info, bake_px);
    // Font units become pixels at bake_px. Descent lies below the baseline and is normally
    // negative, which is why line_height subtracts it.
    ascent_ = ascent * scale;
    descent_ = descent * scale;
    gap_ = gap * scale;
    for (int i = 0; i < kCharCount; ++i) {
        const auto& b = baked[static_cast<std::size_t>(i)];
        glyphs_[static_cast<std::size_t>(i)] = {b.x0, b.y0, b.x1, b.y1, b.xoff, b.yoff, b.xadvance};
    }
    // Fills the last 3x3 texels for white_uv, which points at 510.5, the centre of the block's
    // middle texel, so linear filtering meets only full coverage.
    for (int y = atlas_size - 3; y < atlas_size; ++y)
        for (int x = atlas_size - 3; x < atlas_size; ++x) pixels[static_cast<std::size_t>(y) * atlas_size + x] = 255;
    pixels_ = std::move(pixels);
    source_ = file;
    loaded_ = true;
    return true;
}

float FontAtlas::line_width(std::string_view line, float size_px) const {
    float w = 0;
    for (const char ch : line) {
        const int c = static_cast<unsigned char>(ch) - kFirstChar;
        // Codes outside the table add no width here and are skipped in layout, so measured and
        // drawn widths agree.
        if (c >= 0 && c < kCharCount) w += glyphs_[static_cast<std::size_t>(c)].xadvance;
    }
    return w * size_px / bake_px;
}

// With glyphs 10 wide and a width of 35, "ab cd" breaks when c would reach 40: the cut falls after
// the space and the lines are "ab" and "cd".
std::vector<std::string_view> FontAtlas::wrap_lines(std::string_view text, float size_px, float width) const {
    std::vector<std::string_view> out;
    const float k = size_px / bake_px;
    auto advance = [&](char ch) {
        const int c = static_cast<unsigned char>(ch) - kFirstChar;
        return c >= 0 && c < kCharCount ? glyphs_[static_cast<std::size_t>(c)].xadvance * k : 0.f;
    };
    for (std::string_view line : split_lines(text)) {
        // Greedy: the line runs on until a glyph would cross the edge, then
        // breaks after the last space or comma seen; spaces at a break go.
        do {
            float w = 0;
            std::size_t cut = line.size();
            std::size_t last_break = 0;  // 0: none yet
            for (std::size_t i = 0; i < line.size(); ++i) {
                const float adv = advance(line[i]);
                // i > 0 leaves at least one character on a line, so the loop ends even if the
                // width is smaller than a glyph. A space may overhang, as it is trimmed at the
                // break.
                if (w + adv > width && i > 0 && line[i] != ' ') {
                    cut = last_break > 0 ? last_break : i;
                    break;
                }
                w += adv;
                if (line[i] == ' ' || line[i] == ',') last_break = i + 1;
            }
            std::string_view head = line.substr(0, cut);
            while (!head.empty() && head.back() == ' ') head.remove_suffix(1);
            out.push_back(head);
            line.remove_prefix(cut);
            while (!line.empty() && line.front() == ' ') line.remove_prefix(1);
        } while (!line.empty());
    }
    return out;
}

std::vector<GlyphQuad> FontAtlas::layout(std::string_view text, float size_px, TextAlignment align, Rect box,
                                         bool wrap) const {
    std::vector<GlyphQuad> out;
    // Written as a negation so that NaN is turned away too.
    if (!loaded_ || !(size_px > 0)) return out;
    const float k = size_px / bake_px;
    const int a = static_cast<int>(align);
    const int column = a % 3, row = a / 3;  // 0 left/upper, 1 centre/middle, 2 right/lower
    const float lh = line_height(size_px);
    auto lines = wrap ? wrap_lines(text, size_px, box.size().x) : split_lines(text);
    if (wrap && lh > 0) {
        // A box 50 high with lines of 20 keeps 2 lines; one line stays even in a lower box.
        const auto fit = static_cast<std::size_t>(std::max(1.f, std::floor(box.size().y / lh)));
        if (lines.size() > fit) {
            // Lower-aligned text keeps its last lines, other text its first.
            if (row == 2) lines.erase(lines.begin(), lines.end() - static_cast<std::ptrdiff_t>(fit));
            else lines.resize(fit);
        }
    }
    const float block = lh * static_cast<float>(lines.size());
    float top = box.max.y;
    if (row == 1) top = box.center().y + block * 0.5f;
    else if (row == 2) top = box.min.y + block;
    const float inv = 1.f / atlas_size;
    for (std::size_t li = 0; li < lines.size(); ++li) {
        const float w = line_width(lines[li], size_px);
        float x = box.min.x;
        if (column == 1) x = box.center().x - w * 0.5f;
        else if (column == 2) x = box.max.x - w;
        const float baseline = top - static_cast<float>(li) * lh - ascent_ * k;
        for (const char ch : lines[li]) {
            const int c = static_cast<unsigned char>(ch) - kFirstChar;
            if (c < 0 || c >= kCharCount) continue;
            const Baked& g = glyphs_[static_cast<std::size_t>(c)];
            // Glyphs without area, such as the space, give no quad but still move x on.
            if (g.x1 > g.x0 && g.y1 > g.y0) {
                // Baked offsets are y-down from the baseline.
                const float x0 = x + g.xoff * k;
                const float y_top = baseline - g.yoff * k;
                const float y_bottom = y_top - static_cast<float>(g.y1 - g.y0) * k;
                const float x1 = x0 + static_cast<float>(g.x1 - g.x0) * k;
                // Atlas rows run downwards, so the lower screen edge takes the larger v.
                out.push_back({Rect{{x0, y_bottom}, {x1, y_top}}, {g.x0 * inv, g.y1 * inv}, {g.x1 * inv, g.y0 * inv}});
            }
            x += g.xadvance * k;
        }
    }
    return out;
}

}  // namespace mf
