/*
 * Registers the obstacle with Navigation while it is enabled and supplies the world-space box that
 * Navigation carves and later compares against.
 */
#include "engine/navigation/nav_mesh_obstacle.hpp"

#include "engine/core/object.hpp"
#include "engine/core/world.hpp"
#include "engine/navigation/navigation.hpp"

namespace mf {

void NavMeshObstacle::reflect(TypeBuilder<NavMeshObstacle>& t) {
    t.field("size", &NavMeshObstacle::size);
    t.field("center", &NavMeshObstacle::center);
    t.field("carve", &NavMeshObstacle::carve);
}

NavMeshObstacle::Box NavMeshObstacle::world_box() const {
    const Transform& t = object().transform();
    // The absolute value keeps half extents positive under mirrored scale: size 2 at scale -3
    // gives 3.
    return Box{t.transform_point(center), glm::abs(size * t.lossy_scale() * 0.5f), t.euler().y};
}

void NavMeshObstacle::on_enable() { navigation().obstacle_enabled(*this); }

void NavMeshObstacle::on_disable() {
    if (Navigation* n = object().world().subsystem<Navigation>()) n->obstacle_disabled(*this);
}

}  // namespace mf
