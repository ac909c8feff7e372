#pragma once
// The subsystems every world is built with, in their fixed order. A game
// builds its world with these (and may add its own after them).
#include <vector>

#include "engine/core/services.hpp"

namespace mf {

// The engine's subsystems in the order a world makes them: the scene source
// and the store's save point, ad delivery, the live lists of primitives,
// canvases and minimap markers, the UI screen, then UI, physics, navigation,
// animation, particles, the touch kit, the render state and audio. The frame
// loop sorts them by phase order; equal orders keep this order.
std::vector<SubsystemFactory> engine_subsystems();

}  // namespace mf
