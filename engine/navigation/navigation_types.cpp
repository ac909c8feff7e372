/*
 * Hands both navigation component types to the reflection registry in one call, agent before
 * obstacle.
 */
#include "engine/navigation/navigation_types.hpp"

#include "engine/core/reflect.hpp"
#include "engine/navigation/nav_mesh_agent.hpp"
#include "engine/navigation/nav_mesh_obstacle.hpp"

namespace mf {

void register_navigation_types() {
    register_type<NavMeshAgent>();
    register_type<NavMeshObstacle>();
}

}  // namespace mf
