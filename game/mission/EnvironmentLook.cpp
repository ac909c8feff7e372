// EnvironmentLook: an environment's fog, sky, ambient light and sun.
#include "game/mission/EnvironmentLook.hpp"

#include "engine/core/world.hpp"
#include "engine/render/render_state.hpp"
#include "game/profile/PlayerPref.hpp"

namespace game {

// Replaces the world's render settings with this environment's look while the component is enabled
// and puts the saved copy back on disable, so looks that overlap have to be disabled in the
// reverse order of enabling.
void EnvironmentLook::reflect(mf::TypeBuilder<EnvironmentLook>& t) {
    t.field("fog_color", &EnvironmentLook::fog_color)
        .field("fog_density", &EnvironmentLook::fog_density)
        .field("ambient_color", &EnvironmentLook::ambient_color)
        .field("sun_color", &EnvironmentLook::sun_color)
        .field("sun_intensity", &EnvironmentLook::sun_intensity)
        .field("sun_direction", &EnvironmentLook::sun_direction)
        .field("ambience", &EnvironmentLook::ambience);
}

void EnvironmentLook::on_enable() {
    mf::RenderSettings& s = mf::render_state(mf::world()).settings();
    // Copied whole and before the first write below, so the settings this component does not
    // change come back too.
    before_ = s;
    applied_ = true;
    s.fog = true;
    s.fog_mode = mf::FogMode::exponential_squared;
    s.fog_color = fog_color;
    s.fog_density = fog_density;
    s.ambient_color = ambient_color;
    s.sun_color = sun_color;
    s.sun_intensity = sun_intensity;
    s.sun_direction = sun_direction;
    if (mf::AudioSource* a = ambience.get(); a && PlayerPref::IsSoundOn) a->play();
}

void EnvironmentLook::on_disable() {
    if (mf::AudioSource* a = ambience.get()) a->stop();
    // Without an earlier enable, before_ holds only default settings, and restoring it would
    // overwrite the world's.
    if (!applied_) return;
    applied_ = false;
    mf::render_state(mf::world()).settings() = before_;
}

}  // namespace game
