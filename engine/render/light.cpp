/*
 * Publishes the light's settings for reflection, where the member type goes by the name
 * light_type, and pairs joining the render list with leaving it.
 */
#include "engine/render/light.hpp"

#include "engine/render/render_state.hpp"

namespace mf {

void Light::reflect(TypeBuilder<Light>& t) {
    t.field("light_type", &Light::type)
        .field("color", &Light::color)
        .field("intensity", &Light::intensity)
        .field("range", &Light::range)
        .field("spot_angle", &Light::spot_angle);
}

void Light::on_enable() { join_render_list(*this); }
void Light::on_disable() { leave_render_list(*this); }

}  // namespace mf
