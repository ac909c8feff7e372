// Console commands of the game: missions, kills and the cross-scene record.
#include "game/commands.hpp"

#include <algorithm>
#include <charconv>
#include <vector>

#include "engine/console/console.hpp"
#include "engine/base/log.hpp"
#include "engine/core/world.hpp"
#include "engine/math/format.hpp"
#include "engine/scene/template.hpp"
#include "game/autopilot/register.hpp"
#include "game/enemies/enemy_commands.hpp"
#include "game/menu/menu_start.hpp"
#include "game/menu/register.hpp"
#include "game/mission/AllMissionInfo.hpp"
#include "game/mission/GP_manager.hpp"
#include "game/mission/hud_commands.hpp"
#include "game/mission/leveleditor.hpp"
#include "game/mission/LevelStart.hpp"
#include "game/mission/LevelZombieInfo.hpp"
#include "game/mission/mission_commands.hpp"
#include "game/module.hpp"
#include "game/player/register.hpp"
#include "game/profile/PlayerPref.hpp"
#include "game/profile/Profile.hpp"
#include "game/weapons/weapon_commands.hpp"

namespace game {

namespace {

// The text must be an integer from end to end: 12 and -3 pass, while an empty string, 12x, +12 and
// values too large for int are refused.
bool parse_int(std::string_view s, int& out) {
    const auto r = std::from_chars(s.data(), s.data() + s.size(), out);
    return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

// Gives null both when the object is absent and when it lacks the component.
GP_manager* mission_manager() {
    mf::SceneObject* o = mf::find("GP_Manager");
    return o ? o->get<GP_manager>() : nullptr;
}

// Starts mission n exactly as a level button does, then runs until the
// mission scene is loaded and has had its first frame.
bool cmd_mission(mf::CommandContext& c) {
    int n = 0;
    if (c.args.size() != 1 || !parse_int(c.args[0], n) || n < 1) return c.fail("usage: mission N (N >= 1)");
    PlayerPref::LevelNo = PlayerPref::MissionNo = n;
    mf::log(std::to_string(n));
    PlayerPref::MissionName = "Mission" + std::to_string(n);
    // The task text comes from the mission data, as the level button's loader sets it.
    if (mf::SceneObject* o = c.world.find("AllMissionInfo"))
        if (const AllMissionInfo* info = o->get<AllMissionInfo>(); info && n <= static_cast<int>(info->MissionTask.size()))
            PlayerPref::MissionTask = info->task(n);
    menu_start::load_setting_mirrors(c.world);  // as the menu would have
    c.world.load_scene(2);
    PlayerPref::IsComeFromMenu = true;
    PlayerPref::IsReplayGame = false;
    const auto loads = c.world.scenes_loaded();
    for (int i = 0; i < 10 && c.world.scenes_loaded() == loads; ++i) c.console.step_frame();
    if (c.world.scenes_loaded() == loads || c.world.active_scene_index() != 2) return c.fail("the mission scene did not load");
    c.console.step_frame();  // its first frame
    return true;
}

// Counts kills as a dying enemy does, one per frame.
bool cmd_kill(mf::CommandContext& c) {
    int n = 1;
    // Each kill runs a frame; the bound keeps a mistyped count from hanging the script.
    constexpr int kMaxKills = 10000;
    if (c.args.size() > 1 || (c.args.size() == 1 && (!parse_int(c.args[0], n) || n < 1 || n > kMaxKills)))
        return c.fail("usage: kill [N] (1 <= N <= 10000)");
    for (int i = 0; i < n; ++i) {
        GP_manager* gm = mission_manager();
        if (!gm) return c.fail("no mission is running (no GP_Manager)");
        // Saturating: a tester may have set the count near the top of int range.
        PlayerPref::KillEnemy = profile::saturating_add(PlayerPref::KillEnemy, 1);
        gm->KillEnemy();
        c.console.step_frame();
    }
    return true;
}

// The name becomes part of a file path. Dots and slashes are refused, so it cannot point outside
// templates/levels/.
bool valid_level_name(std::string_view name) {
    if (name.empty() || name.size() > 64) return false;
    return std::all_of(name.begin(), name.end(), [](char ch) {
        return (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9') || ch == '_';
    });
}

// The level a tester brought in with `level`; replaced by the next one.
mf::Handle<mf::SceneObject> g_test_level;

// Instantiates a level template into the current scene and puts the player
// at its start point.
bool cmd_level(mf::CommandContext& c) {
    if (c.args.size() != 1 || !valid_level_name(c.args[0]))
        return c.fail("usage: level NAME (letters a-z, digits and _; a template in templates/levels/)");
    std::string err;
    const auto tpl = c.world.templates().load("templates/levels/" + c.args[0] + ".json", &err);
    if (!tpl) return c.fail(err);
    if (mf::SceneObject* old = g_test_level.get()) c.world.destroy(old);
    // The mission's own level makes way too.
    if (mf::SceneObject* gm = c.world.find("GP_Manager"))
        if (auto* info = gm->get<LevelZombieInfo>())
            if (mf::SceneObject* own = info->ObLevel.get()) c.world.destroy(own);
    mf::SceneObject* level = build_level(c.world, *tpl, &err);
    if (!level) return c.fail(err);
    g_test_level = mf::Handle<mf::SceneObject>(level);
    // A fresh level's spawners count the mission's enemies from none, up to
    // the count its leveleditor sets, as the mission's level set-up does.
    PlayerPref::Total_Enemy_Instantitale = 0;
    if (const leveleditor* ed = level->get<leveleditor>()) {
        GP_manager* gm = nullptr;
        if (mf::SceneObject* o = c.world.find("GP_Manager")) gm = o->get<GP_manager>();
        if (gm) gm->assigntotaleneimie(ed->TotalEnemies);
        else PlayerPref::TotalEnemy = ed->TotalEnemies;
    }
    c.out << level->path() << "\n";
    return true;
}

bool cmd_record(mf::CommandContext& c) {
    c.out << PlayerPref::to_json().dump() << "\n";
    return true;
}

// Ties one field to a console name through a getter and a setter. The conversion is picked at
// compile time: bool, int and float have their own branch and other types are handled as strings.
// The lambdas keep a reference to the field, so it must outlive the console; the static members
// passed below do.
template <class T>
void add_pref_static(mf::Console& console, const char* name, T& field) {
    console.add_static(
        std::string("PlayerPref.") + name,
        [&field]() -> std::string {
            if constexpr (std::is_same_v<T, bool>) return field ? "true" : "false";
            else if constexpr (std::is_same_v<T, float>) return mf::fmt_float(field);
            else if constexpr (std::is_same_v<T, int>) return std::to_string(field);
            else return field;
        },
        [&field](std::string_view text) {
            if constexpr (std::is_same_v<T, bool>) {
                // Only the exact words true and false are taken; 1 or True is refused and the
                // field keeps its value.
                if (text != "true" && text != "false") return false;
                field = text == "true";
                return true;
            } else if constexpr (std::is_same_v<T, int>) {
                return parse_int(text, field);
            } else if constexpr (std::is_same_v<T, float>) {
                // stof throws when the text does not start with a number or the number is out of
                // range. The catch turns that into a refusal and the field stays as it was.
                try {
                    field = std::stof(std::string(text));
                    return true;
                } catch (...) {
                    return false;
                }
            } else {
                field = std::string(text);
                return true;
            }
        });
}

}  // namespace

void register_game_commands(mf::Console& console) {
    register_menu_commands(console);
    console.add("mission", "N  start mission N as its level button does", cmd_mission);
    console.add("kill", "[N]  count N kills (one per frame) as dying enemies do", cmd_kill);
    console.add("level", "NAME  build the level template NAME here and move the player to its start", cmd_level);
    console.add("record", "  the cross-scene record as one line of JSON", cmd_record);
    register_player_commands(console);
    register_mover_commands(console);
    register_zone_commands(console);
    register_pickup_commands(console);
    register_enemy_commands(console);
    register_weapon_commands(console);
    register_hud_commands(console);
    register_mission_commands(console);
    register_autopilot_commands(console);
    using PP = PlayerPref;
#define MF_PREF(name) add_pref_static(console, #name, PP::name)
    MF_PREF(Fov); MF_PREF(Health); MF_PREF(TotalEnemy); MF_PREF(KillEnemy); MF_PREF(BulletLeft); MF_PREF(Ammo);
    MF_PREF(LevelNo); MF_PREF(MissionNo); MF_PREF(TotalDoller); MF_PREF(TotalMedal); MF_PREF(TotalGrenade);
    MF_PREF(TotalArmor); MF_PREF(TotalQuest); MF_PREF(DefuseBombTime); MF_PREF(ExtraTask_achivement);
    MF_PREF(TotalExtraTask); MF_PREF(TotalTimePlayed); MF_PREF(is_apply_chang); MF_PREF(IsGameOver);
    MF_PREF(IsGamePause); MF_PREF(isExtraItemPick); MF_PREF(IsComeFromMenu); MF_PREF(IsReplayGame);
    MF_PREF(CurrentWeaponName); MF_PREF(MissionName); MF_PREF(MissionTask); MF_PREF(primarygun);
    MF_PREF(secondarygun); MF_PREF(CurrentGunIndex); MF_PREF(IsSoundOn); MF_PREF(IsPickArmor); MF_PREF(IsStartArmor);
#undef MF_PREF
    console.add_static(
        "GP_manager.timer", [] { return mf::fmt_float(GP_manager::timer); }, {});
}

}  // namespace game
