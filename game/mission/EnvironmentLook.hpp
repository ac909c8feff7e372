#pragma once
// EnvironmentLook: on each environment of the mission scene (factory,
// streets, farm, snow, lab). While its environment is switched on, its fog
// (which is also the sky), ambient light and fallback sun are the world's;
// switched off, it gives back what was there before. Its ambient loop plays
// while it is on and sound is on.
#include "engine/audio/audio_source.hpp"
#include "engine/core/component.hpp"
#include "engine/core/types.hpp"
#include "engine/math/math.hpp"
#include "engine/render/render_settings.hpp"

namespace game {

class EnvironmentLook : public mf::Component {
public:
    static constexpr const char* type_name = "EnvironmentLook";
    static void reflect(mf::TypeBuilder<EnvironmentLook>& t);

    mf::Color fog_color{0.47f, 0.52f, 0.50f, 1.f};
    float fog_density = 0.028f;
    mf::Color ambient_color{0.44f, 0.47f, 0.50f, 1.f};
    mf::Color sun_color{1.f, 0.86f, 0.68f, 1.f};
    float sun_intensity = 0.95f;
    mf::Vec3 sun_direction{0.45f, -0.75f, 0.5f};
    mf::Handle<mf::AudioSource> ambience;

    void on_enable() override;
    void on_disable() override;

private:
    mf::RenderSettings before_;
    bool applied_ = false;
};

}  // namespace game
