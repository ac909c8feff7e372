#pragma once

namespace mf {

// Registers NavMeshAgent and NavMeshObstacle for scene data.
void register_navigation_types();

}  // namespace mf
