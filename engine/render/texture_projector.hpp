#pragma once
// TextureProjector: casts a texture straight down onto the upward faces
// below it and adds it to their colour (water caustics on a pool floor).
// The footprint is `size` metres (x, z) centred on the object; it reaches
// `range` metres down. Game code may swap `texture` every frame to animate it.
#include <string>

#include "engine/core/component.hpp"
#include "engine/math/math.hpp"

namespace mf {

class TextureProjector : public Component {
public:
    static constexpr const char* type_name = "TextureProjector";
    static void reflect(TypeBuilder<TextureProjector>& t);

    std::string texture;  // a name in the texture library; none projects nothing
    Color color = Color::white();
    float intensity = 1;
    Vec2 size{4.f, 4.f};
    float range = 10;
    float tiling = 2;  // metres per texture repeat

    // The box it lights: x and z from the footprint, y from `range` below up to the object.
    Bounds footprint() const;

    // In the render state's list while enabled.
    void on_enable() override;
    void on_disable() override;
};

}  // namespace mf
