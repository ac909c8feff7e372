#pragma once
// The per-level data on a level template's root: how many kills the mission
// needs, whether a boss and the fly-through intro come with it, which
// environment it is played in, its spawner, and, for a timed mission, its
// clock and extra tasks and its clear-area order.
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/types.hpp"
#include "game/mission/GP_records.hpp"
#include "game/objectives/Target.hpp"

namespace game {

class leveleditor : public mf::Component {
public:
    static constexpr const char* type_name = "leveleditor";
    static void reflect(mf::TypeBuilder<leveleditor>& t) {
        t.field("TotalEnemies", &leveleditor::TotalEnemies)
            .field("bosslevel", &leveleditor::bosslevel)
            .field("environmentvalue", &leveleditor::environmentvalue)
            .field("wavemanager", &leveleditor::wavemanager)
            .field("GPMissionInfo", &leveleditor::GPMissionInfo)
            .field("GPTargetArea", &leveleditor::GPTargetArea);
    }

    int TotalEnemies = 10;
    bool bosslevel = false;
    int environmentvalue = 0;
    mf::Handle<mf::SceneObject> wavemanager;
    // A timed level hands these to the mission manager before it starts.
    GP_MissionInfo GPMissionInfo;
    // A clear-area level's areas, in the order they open; the level set-up
    // gives them to a Target on the mission manager's object.
    std::vector<GP_TargetArea> GPTargetArea;
};

}  // namespace game
