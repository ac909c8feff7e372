#pragma once
// Delivers the rewarded-video reports on the main thread, in the input phase,
// and lets the desktop stand-in's timer run on unscaled time.
#include "engine/core/subsystem.hpp"

namespace mf {
class RewardedAds;
}

namespace mf::app {

class PlatformPump final : public Subsystem {
public:
    explicit PlatformPump(RewardedAds& ads) : ads_(ads) {}
    void input(World& world) override;

private:
    RewardedAds& ads_;
};

}  // namespace mf::app
