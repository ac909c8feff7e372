#pragma once
// World-wide look of a scene: fog, ambient light, the fallback sun, and the
// quality table. Gameplay reads and writes these (water saves and restores
// the fog); headless runs keep them for read-back.
#include <span>

#include "engine/core/types.hpp"
#include "engine/math/math.hpp"

namespace mf {

enum class FogMode { linear, exponential, exponential_squared };

template <>
struct EnumNames<FogMode> {
    static constexpr std::pair<const char*, int> values[] = {
        {"Linear", 0}, {"Exponential", 1}, {"ExponentialSquared", 2}};
};

struct RenderSettings {
    // Dusk over a dead town: grey-green haze, cool ambient, low warm sun.
    bool fog = true;
    FogMode fog_mode = FogMode::exponential_squared;
    Color fog_color{0.47f, 0.52f, 0.50f, 1.f};
    float fog_density = 0.028f;
    float fog_start = 10;
    float fog_end = 80;
    Color ambient_color{0.44f, 0.47f, 0.50f, 1.f};
    // Used when the scene has no enabled directional Light of its own.
    Color sun_color{1.f, 0.86f, 0.68f, 1.f};
    float sun_intensity = 0.95f;
    Vec3 sun_direction{0.45f, -0.75f, 0.5f};

    // How much of a surface's colour survives fog at `distance` metres (1 = none lost).
    float fog_factor(float distance) const;
};

struct QualityLevel {
    const char* name;
    bool shadows;
    int shadow_map_size;  // texels per side; 0 without shadows
    bool msaa;
    int particle_cap;     // particles drawn per system
    float texture_scale;  // procedural texture size multiplier
};

// Fastest first.
std::span<const QualityLevel> quality_levels();

}  // namespace mf
