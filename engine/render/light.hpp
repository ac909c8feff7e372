#pragma once
// Light: a sun, a lamp or a torch. Directional and spot lights shine along
// the object's forward axis.
#include "engine/core/component.hpp"
#include "engine/core/types.hpp"
#include "engine/math/math.hpp"

namespace mf {

enum class LightType { directional, spot, point };

template <>
struct EnumNames<LightType> {
    static constexpr std::pair<const char*, int> values[] = {{"Directional", 0}, {"Spot", 1}, {"Point", 2}};
};

class Light : public Component {
public:
    static constexpr const char* type_name = "Light";
    static void reflect(TypeBuilder<Light>& t);

    LightType type = LightType::point;
    Color color = Color::white();
    float intensity = 1;
    float range = 10;       // metres; point and spot
    float spot_angle = 30;  // full cone angle in degrees

    // In the render state's list while enabled.
    void on_enable() override;
    void on_disable() override;
};

}  // namespace mf
