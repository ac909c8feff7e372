#pragma once
// TextMesh: a label standing in the world (time bonus pop-ups, signs). It
// reads left to right along the object's +X, facing -Z, so a camera looking
// along +Z at it reads it. The text is laid out again every frame it is
// drawn, so a new string or colour shows at once.
#include <string>

#include "engine/core/component.hpp"
#include "engine/math/math.hpp"
#include "engine/ui/text.hpp"

namespace mf {

class TextMesh : public Component {
public:
    static constexpr const char* type_name = "TextMesh";
    static void reflect(TypeBuilder<TextMesh>& t);

    std::string text;
    Color color = Color::white();
    float character_size = 0.25f;  // line height in metres (object scale applies)
    TextAlignment alignment = TextAlignment::middle_center;

    void set_text(std::string s) { text = std::move(s); }
    void set_color(Color c) { color = c; }

    // A box around the text, from a rough glyph width; good enough for culling.
    Bounds bounds() const;
    bool is_visible() const { return visible_; }
    void set_visible(bool v) { visible_ = v; }

    void on_create() override;
    // In the render state's list while enabled.
    void on_enable() override;
    void on_disable() override;

private:
    bool visible_ = false;
};

}  // namespace mf
