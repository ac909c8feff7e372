// Console commands of the mission objectives: what the mission asks for and
// how far it is (`objectives`), and the intro's skip button (`skip`).
#include "game/mission/mission_commands.hpp"

#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/console/console.hpp"
#include "engine/core/world.hpp"
#include "engine/ui/button.hpp"
#include "game/mission/GP_manager.hpp"
#include "game/mission/LevelZombieInfo.hpp"
#include "game/mission/leveleditor.hpp"
#include "game/objectives/ComputerDestroy.hpp"
#include "game/objectives/MineLight.hpp"
#include "game/objectives/MonsterTrigger.hpp"
#include "game/objectives/Target.hpp"
#include "game/objectives/TimeBomb.hpp"
#include "game/profile/PlayerPref.hpp"

namespace game {

namespace {

using nlohmann::json;
using PP = PlayerPref;

// Null both when the object is absent and when it lacks the component; the caller reports the two
// cases alike.
LevelZombieInfo* level_info(mf::World& w) {
    mf::SceneObject* o = w.find("GP_Manager");
    return o ? o->get<LevelZombieInfo>() : nullptr;
}

// Only GP_manager is required. The level data, the level root and the Target may each be absent,
// and the values read from them then fall back to false, 0 or null.
bool cmd_objectives(mf::CommandContext& c) {
    mf::SceneObject* gm_obj = c.world.find("GP_Manager");
    GP_manager* gm = gm_obj ? gm_obj->get<GP_manager>() : nullptr;
    if (!gm) return c.fail("no mission is running (no GP_Manager)");
    LevelZombieInfo* info = gm_obj->get<LevelZombieInfo>();
    const leveleditor* ed = info ? info->editor() : nullptr;
    mf::SceneObject* level = info ? info->ObLevel.get() : nullptr;
    const Target* target = gm_obj->get<Target>();

    // Kills are part of every mission; the other kinds are appended in a fixed order. A timed boss
    // level with bombs gives kills, boss, timed, bombs.
    json kinds = json::array({"kills"});
    if (ed && ed->bosslevel) kinds.push_back("boss");
    if (PP::isExtraItemPick) kinds.push_back("timed");
    // These kinds come from searching the level's objects on each call, not from a setting, so
    // they follow what the level holds at that moment.
    if (level) {
        if (!level->all_in_children<TimeBomb>(true).empty()) kinds.push_back("bombs");
        if (!level->all_in_children<ComputerDestroy>(true).empty()) kinds.push_back("computers");
        // Either component is enough, and a level with both still lists ambush once.
        if (!level->all_in_children<MonsterTrigger>(true).empty() || !level->all_in_children<MonsterItemTrap>(true).empty())
            kinds.push_back("ambush");
        if (!level->all_in_children<MineLight>(true).empty()) kinds.push_back("mines");
    }
    if (target) kinds.push_back("areas");

    json j;
    j["kinds"] = kinds;
    j["kills"] = PP::KillEnemy;
    j["killsNeeded"] = PP::TotalEnemy;
    j["tasks"] = PP::ExtraTask_achivement;
    j["tasksNeeded"] = PP::isExtraItemPick ? PP::TotalExtraTask : 0;
    // Rounded to hundredths: 83.456 becomes 8345.6, rounds to 8346 and prints as 83.46. An untimed
    // mission gives null, which keeps it apart from a clock that has reached 0.
    j["timeLeft"] = PP::isExtraItemPick ? json(std::round(static_cast<double>(gm->tempt) * 100.0) / 100.0) : json(nullptr);
    j["area"] = target ? json(target->currentArea) : json(nullptr);
    j["areas"] = target ? target->TotalArea : 0;
    j["bossSpawned"] = info && info->is_last_zombie_instantiate;
    j["introActive"] = info && info->intro_active();
    c.out << j.dump() << "\n";
    return true;
}

// The skip button as a tap reaches it: only while it shows.
bool cmd_skip(mf::CommandContext& c) {
    LevelZombieInfo* info = level_info(c.world);
    if (!info) return c.fail("no mission is running (no GP_Manager)");
    mf::SceneObject* button = c.world.find("SkipButton");
    mf::Button* b = button ? button->get<mf::Button>() : nullptr;
    // The order matters: b is null whenever button is, so the first test keeps button from being
    // dereferenced when it was not found.
    if (!b || !button->active_in_hierarchy()) {
        // A hidden or absent button is a normal answer and not a failure, so a script can send
        // skip without knowing whether an intro plays.
        c.out << "no intro to skip\n";
        return true;
    }
    b->click();
    // Steps a frame before answering, so the next command sees the world after the click has had a
    // frame to take effect. The button is not touched again after the click.
    c.console.step_frame();
    c.out << "skipped\n";
    return true;
}

}  // namespace

void register_mission_commands(mf::Console& console) {
    console.add("objectives", "  the mission's objectives and progress as one line of JSON", cmd_objectives);
    console.add("skip", "  press the intro's skip button (while it shows)", cmd_skip);
}

}  // namespace game
