#pragma once
// Text: a label drawn inside its RectTransform.
#include <string>

#include "engine/core/component.hpp"
#include "engine/core/types.hpp"
#include "engine/math/math.hpp"

namespace mf {

enum class TextAlignment { upper_left, upper_center, upper_right, middle_left, middle_center, middle_right,
                           lower_left, lower_center, lower_right };

template <>
struct EnumNames<TextAlignment> {
    static constexpr std::pair<const char*, int> values[] = {
        {"UpperLeft", 0}, {"UpperCenter", 1}, {"UpperRight", 2}, {"MiddleLeft", 3}, {"MiddleCenter", 4},
        {"MiddleRight", 5}, {"LowerLeft", 6}, {"LowerCenter", 7}, {"LowerRight", 8}};
};

class Text : public Component {
public:
    static constexpr const char* type_name = "Text";
    static void reflect(TypeBuilder<Text>& t);

    std::string text;
    Color color = Color::white();
    AssetRef font;
    int font_size = 36;
    TextAlignment alignment = TextAlignment::upper_left;
    // Labels sit on top of buttons; they must not steal the press.
    bool hit_target = false;
    // Long lines break to fit the box's width (at a space or comma, mid-word
    // only when a word alone is too wide); lines that do not fit its height are
    // left out on the side away from the alignment, so a bottom-aligned log
    // keeps its newest lines.
    bool wrap = false;
};

}  // namespace mf
