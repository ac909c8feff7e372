#pragma once
// Delivers the rewarded-video reports on the main thread, in the input phase,
// and lets the desktop stand-in's timer run on unscaled time.
#include "engine/core/subsystem.hpp"

namespace mf {

class AdsPump final : public Subsystem {
public:
    void input(World& world) override;
};

}  // namespace mf
