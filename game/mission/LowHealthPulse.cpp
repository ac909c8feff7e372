// LowHealthPulse: the warning tint's alpha follows a slow sine on real time,
// so it keeps breathing on the result panels too.
#include "game/mission/LowHealthPulse.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/reflect.hpp"
#include "engine/core/world.hpp"
#include "engine/ui/image.hpp"

namespace game {

void LowHealthPulse::reflect(mf::TypeBuilder<LowHealthPulse>& t) {
    t.field("minAlpha", &LowHealthPulse::minAlpha)
        .field("maxAlpha", &LowHealthPulse::maxAlpha)
        .field("period", &LowHealthPulse::period);
}

// Each warning starts at its strongest.
void LowHealthPulse::on_enable() { phase_ = 0; }

void LowHealthPulse::on_frame() {
    mf::Image* img = object().get<mf::Image>();
    if (!img) return;
    const float step = mf::unscaled_dt();
    if (std::isfinite(step) && step > 0 && period > 0) phase_ = std::fmod(phase_ + step / period, 1.f);
    const float wave = 0.5f + 0.5f * std::cos(phase_ * 6.2831853f);
    img->color.a = std::clamp(minAlpha + (maxAlpha - minAlpha) * wave, 0.f, 1.f);
}

}  // namespace game
