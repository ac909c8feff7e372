/*
 * Turns a distance into the share of colour left after fog, and holds the fixed table that quality
 * levels index.
 */
#include "engine/render/render_settings.hpp"

#include <array>
#include <cmath>

namespace mf {

float RenderSettings::fog_factor(float distance) const {
    if (!fog) return 1.f;
    const float d = std::max(distance, 0.f);
    switch (fog_mode) {
        case FogMode::linear:
            // With start 10 and end 80, distance 45 gives 35 / 70 = 0.5. Equal or reversed limits
            // would break the division, so they make a hard step at fog_end.
            return fog_end > fog_start ? clamp01((fog_end - d) / (fog_end - fog_start)) : (d < fog_end ? 1.f : 0.f);
        case FogMode::exponential: return clamp01(std::exp(-fog_density * d));
        case FogMode::exponential_squared: {
            const float x = fog_density * d;
            return clamp01(std::exp(-x * x));
        }
    }
    return 1.f;
}

std::span<const QualityLevel> quality_levels() {
    static constexpr std::array<QualityLevel, 6> levels{{
        {"Fastest", false, 0, false, 32, 0.5f},
        {"Fast", false, 0, false, 64, 0.5f},
        {"Simple", true, 512, false, 128, 1.f},
        {"Good", true, 1024, false, 256, 1.f},
        {"Beautiful", true, 2048, true, 512, 1.f},
        {"Fantastic", true, 2048, true, 1024, 2.f},
    }};
    return levels;
}

}  // namespace mf
