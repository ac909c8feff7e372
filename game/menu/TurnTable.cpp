/*
 * Adds a small turn to the object's local rotation on each frame, in proportion to real time: 25
 * degrees per second over 0.02 seconds is half a degree.
 */
#include "game/menu/TurnTable.hpp"

#include <cmath>

#include "engine/core/reflect.hpp"
#include "engine/core/world.hpp"

namespace game {

void TurnTable::reflect(mf::TypeBuilder<TurnTable>& t) {
    t.field("degrees_per_second", &TurnTable::degrees_per_second);
}

void TurnTable::on_frame() {
    // A NaN or infinite speed would spoil the stored rotation for good, since each step builds on
    // the previous one.
    if (!std::isfinite(degrees_per_second)) return;
    const float step = degrees_per_second * static_cast<float>(mf::world().clock().real_dt);
    mf::Transform& tr = object().transform();
    tr.set_local_rotation(mf::quat_from_euler({0.f, step, 0.f}) * tr.local_rotation());
}

}  // namespace game
