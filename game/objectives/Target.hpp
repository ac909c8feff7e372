#pragma once
// Clear-area objective: enemies come area by area; a kill counts in the open
// area, and clearing it wakes the next one. Kills after the last area count
// in none.
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/types.hpp"

namespace game {

struct GP_TargetArea {
    static constexpr const char* type_name = "GP_TargetArea";
    std::vector<mf::Handle<mf::SceneObject>> Enemyies;
    int killEnemy = 0;
    static void reflect(mf::RecordBuilder<GP_TargetArea>& r) {
        r.field("Enemyies", &GP_TargetArea::Enemyies).field("killEnemy", &GP_TargetArea::killEnemy);
    }
};

class Target : public mf::Component {
public:
    static constexpr const char* type_name = "Target";
    static void reflect(mf::TypeBuilder<Target>& t);

    std::vector<GP_TargetArea> GPTargetArea;
    int TotalArea = 0;
    int currentArea = 0;

    void on_first_frame() override;
    // One kill, from the mission manager.
    void checkClearArea();
    bool all_cleared() const { return currentArea >= TotalArea; }

private:
    void wake_area(int area, bool on);
};

}  // namespace game
