#include "engine/audio/voice.hpp"

#include <cmath>

namespace mf {

namespace {
// Positions are sums of many frame steps; without some slack a clip that
// should end exactly on a frame could linger one frame more.
constexpr double kEndSlack = 1e-6;
}  // namespace

Voice Voice::start(const ClipInfo& info, float pitch, float volume_scale) {
    static std::uint64_t next_id = 0;
    Voice v;
    v.id = ++next_id;
    v.clip = info.name;
    v.length = info.length;
    v.position = pitch < 0 ? v.length : 0;
    v.volume_scale = volume_scale;
    return v;
}

bool Voice::advance(double dt, float pitch, bool loop) {
    const double step = dt * static_cast<double>(pitch);
    if (step == 0) return true;  // pitch 0 holds the position
    position += step;
    const bool ran_off = step > 0 ? position >= length - kEndSlack : position <= kEndSlack;
    if (!ran_off) return true;
    if (!loop) {
        position = 0;
        return false;
    }
    position = std::fmod(position, length);
    if (position < 0) position += length;
    return true;
}

}  // namespace mf
