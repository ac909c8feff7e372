/*
 * Registers the light's fields for reflection; the C++ member type goes by the name light_type
 * there.
 */
#include "engine/render/light.hpp"

namespace mf {

void Light::reflect(TypeBuilder<Light>& t) {
    t.field("light_type", &Light::type)
        .field("color", &Light::color)
        .field("intensity", &Light::intensity)
        .field("range", &Light::range)
        .field("spot_angle", &Light::spot_angle);
}

}  // namespace mf
