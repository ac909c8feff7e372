#pragma once
// Mission data: names, tasks, dates, locations and kill counts, element i
// belonging to mission i + 1. The menu shows the names; the level set-up
// hands the task of the mission being played to the task panel.
#include <string>
#include <vector>

#include "engine/core/component.hpp"

namespace game {

class AllMissionInfo : public mf::Component {
public:
    static constexpr const char* type_name = "AllMissionInfo";
    static void reflect(mf::TypeBuilder<AllMissionInfo>& t) {
        t.field("MissionName", &AllMissionInfo::MissionName)
            .field("MissionTask", &AllMissionInfo::MissionTask)
            .field("MissionDate", &AllMissionInfo::MissionDate)
            .field("MissionLocation", &AllMissionInfo::MissionLocation)
            .field("TotalKillInMission", &AllMissionInfo::TotalKillInMission);
    }

    std::vector<std::string> MissionName;
    std::vector<std::string> MissionTask;
    std::vector<std::string> MissionDate;
    std::vector<std::string> MissionLocation;
    std::vector<int> TotalKillInMission;

    // By 1-based mission number; empty (0) for a mission the data does not reach.
    std::string name(int mission) const { return at(MissionName, mission); }
    std::string task(int mission) const { return at(MissionTask, mission); }
    std::string date(int mission) const { return at(MissionDate, mission); }
    std::string location(int mission) const { return at(MissionLocation, mission); }
    int kills(int mission) const { return at(TotalKillInMission, mission); }
    int count() const { return static_cast<int>(MissionName.size()); }

private:
    template <class T>
    static T at(const std::vector<T>& v, int mission) {
        return mission >= 1 && mission <= static_cast<int>(v.size()) ? v[static_cast<std::size_t>(mission - 1)] : T{};
    }
};

}  // namespace game
