/*
 * Each input phase updates the ads with unscaled time, then drains them.
 */
#include "app/platform_pump.hpp"

#include "engine/core/world.hpp"
#include "engine/platform/ads.hpp"

namespace mf::app {

void PlatformPump::input(World& world) {
    ads_.update(world.clock().unscaled_now);
    ads_.drain();
}

}  // namespace mf::app
