// The clear-area objective.
#include "game/objectives/Target.hpp"

#include <string>

#include "engine/base/log.hpp"
#include "engine/core/object.hpp"

namespace game {

void Target::reflect(mf::TypeBuilder<Target>& t) {
    t.field("GPTargetArea", &Target::GPTargetArea)
        .field("TotalArea", &Target::TotalArea)
        .field("currentArea", &Target::currentArea)
        .method("checkClearArea", &Target::checkClearArea, mf::expose_message);
}

void Target::wake_area(int area, bool on) {
    // An index past the end is a normal call: after the last area is cleared, checkClearArea
    // passes currentArea equal to the list size.
    if (area < 0 || area >= static_cast<int>(GPTargetArea.size())) return;
    for (const auto& e : GPTargetArea[static_cast<std::size_t>(area)].Enemyies)
        if (mf::SceneObject* o = e.get()) o->set_active(on);
}

void Target::on_first_frame() {
    // Counted from the list, so a TotalArea set through reflection is overwritten.
    TotalArea = static_cast<int>(GPTargetArea.size());
    currentArea = 0;
    for (int i = 1; i < TotalArea; ++i) wake_area(i, false);
    wake_area(0, true);
}

void Target::checkClearArea() {
    // Also keeps the index below in range, since currentArea is then less than TotalArea.
    if (all_cleared()) return;
    GP_TargetArea& area = GPTargetArea[static_cast<std::size_t>(currentArea)];
    area.killEnemy += 1;
    mf::log("kill enemy  = " + std::to_string(area.killEnemy));
    // With three enemies, kills one and two stop here and the third opens the next area.
    if (area.killEnemy < static_cast<int>(area.Enemyies.size())) return;
    currentArea += 1;
    mf::log("currentArea  = " + std::to_string(currentArea));
    wake_area(currentArea, true);
}

}  // namespace game
