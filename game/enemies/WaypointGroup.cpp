// WaypointGroup: the route is the group's children.
#include "game/enemies/WaypointGroup.hpp"

#include "engine/core/reflect.hpp"

namespace game {

// Turns the group's child objects into a list of handles, once, and answers lookups by index or by
// object from that list. Both lookups go through route(), so either may be the first call.
void WaypointGroup::reflect(mf::TypeBuilder<WaypointGroup>& t) {
    t.field("drawWaypoints", &WaypointGroup::drawWaypoints).field("wayPoints", &WaypointGroup::wayPoints);
}

const std::vector<mf::Handle<mf::SceneObject>>& WaypointGroup::route() {
    if (!built_) {
        // Nothing in this file clears the flag again, so children added after the first read do
        // not join the route.
        built_ = true;
        // The field is reflected, so whatever it already holds gives way to the children.
        wayPoints.clear();
        for (mf::SceneObject* c : object().children()) wayPoints.emplace_back(c);
    }
    return wayPoints;
}

mf::SceneObject* WaypointGroup::waypoint(int index) {
    const auto& r = route();
    return index >= 0 && index < static_cast<int>(r.size()) ? r[index].get() : nullptr;
}

int WaypointGroup::index_of(const mf::SceneObject* wp) {
    const auto& r = route();
    for (std::size_t i = 0; i < r.size(); ++i)
        if (r[i].get() == wp) return static_cast<int>(i);
    return -1;
}

}  // namespace game
