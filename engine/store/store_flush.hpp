#pragma once
// A scene change is a save point: once the old scene is gone (its on_destroy
// writes included), writes the store refused are retried before the new
// scene is built.
#include "engine/core/subsystem.hpp"

namespace mf {

class StoreFlush final : public Subsystem {
public:
    void scene_unloaded(World& world) override;
};

}  // namespace mf
