#pragma once
// OverlayImage: a flat image over the whole 3-D view (pain flash, load fade,
// reticle, hit marker) on an object of the overlay layer. The object's
// position gives the centre as screen fractions (x, y) and the draw order
// (z, higher on top; 1000 is the top).
#include "engine/core/component.hpp"
#include "engine/core/types.hpp"
#include "engine/math/math.hpp"
#include "engine/render/texture.hpp"

namespace mf {

class OverlayImage : public Component {
public:
    static constexpr const char* type_name = "OverlayImage";
    static void reflect(TypeBuilder<OverlayImage>& t);

    static constexpr int overlay_layer = 14;

    AssetRef sprite;  // a named texture; empty = plain colour
    Color color = Color::white();
    // In 1920x1080 reference pixels; zero = the whole screen.
    Vec2 size{0.f, 0.f};

    // A runtime texture drawn instead of the sprite (kept alive while set).
    void set_texture(TexturePtr tex) { texture_ = std::move(tex); }
    const TexturePtr& texture() const { return texture_; }

    Vec2 screen_fraction() const;
    float draw_order() const;

    // In the render state's list while enabled.
    void on_enable() override;
    void on_disable() override;

private:
    TexturePtr texture_;
};

}  // namespace mf
