#pragma once
// Mission data: one entry per mission (name and task text), in mission order.
#include <string>
#include <vector>

#include "engine/core/component.hpp"

namespace game {

struct MissionEntry {
    static constexpr const char* type_name = "MissionEntry";
    std::string name;
    std::string task;
    static void reflect(mf::RecordBuilder<MissionEntry>& r) {
        r.field("name", &MissionEntry::name).field("task", &MissionEntry::task);
    }
};

class AllMissionInfo : public mf::Component {
public:
    static constexpr const char* type_name = "AllMissionInfo";
    static void reflect(mf::TypeBuilder<AllMissionInfo>& t) { t.field("missions", &AllMissionInfo::missions); }

    std::vector<MissionEntry> missions;
};

}  // namespace game
