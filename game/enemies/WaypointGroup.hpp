#pragma once
// WaypointGroup: a patrol route, the group object's children in child order.
// The route is read from the children on first use, so an NPC that asks for
// its first waypoint while the level is still being enabled finds it.
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/handle.hpp"
#include "engine/core/object.hpp"

namespace game {

class WaypointGroup : public mf::Component {
public:
    static constexpr const char* type_name = "WaypointGroup";
    static void reflect(mf::TypeBuilder<WaypointGroup>& t);

    bool drawWaypoints = true;  // editor drawing only
    std::vector<mf::Handle<mf::SceneObject>> wayPoints;

    const std::vector<mf::Handle<mf::SceneObject>>& route();
    int count() { return static_cast<int>(route().size()); }
    // 0-based; nullptr outside the route.
    mf::SceneObject* waypoint(int index);
    // -1 when `wp` is not on the route.
    int index_of(const mf::SceneObject* wp);

private:
    bool built_ = false;
};

}  // namespace game
