// The rewarded-video service's main-thread delivery.
#include "engine/platform/ads_pump.hpp"

#include "engine/core/world.hpp"
#include "engine/platform/ads.hpp"

namespace mf {

void AdsPump::input(World& world) {
    RewardedAds& ads = world.ads();
    ads.update(world.clock().unscaled_now);
    ads.drain();
}

}  // namespace mf
