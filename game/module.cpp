// The game module: its registrations, commands, scene table, level hooks,
// demo and window answers in one place.
#include "game/module.hpp"

#include "engine/core/world.hpp"
#include "engine/navigation/navigation.hpp"
#include "game/autopilot/Autopilot.hpp"
#include "game/autopilot/register.hpp"
#include "game/commands.hpp"
#include "game/demo.hpp"
#include "game/enemies/register.hpp"
#include "game/menu/MM_Animation.hpp"
#include "game/menu/menu_start.hpp"
#include "game/menu/register.hpp"
#include "game/mission/GP_manager.hpp"
#include "game/mission/LevelStart.hpp"
#include "game/mission/register.hpp"
#include "game/player/register.hpp"
#include "game/ui/register.hpp"
#include "game/weapons/register.hpp"

namespace game {

namespace {

constexpr int kMenuScene = 1;
constexpr int kMissionScene = 2;

void back_key(mf::World& world) {
    // The mission manager decides what it means (pause, close a window, ...);
    // in the menu the panels go back a step.
    if (mf::SceneObject* manager = world.find("GP_Manager"))
        if (GP_manager* gm = manager->get<GP_manager>()) gm->BackKey();
    if (world.active_scene_index() == kMenuScene)
        if (MM_Animation* anim = world.find_first<MM_Animation>()) anim->BackKey();
}

// Panels the player clicks through with the cursor, so the mouse must be free.
bool panel_open(const mf::World& world) {
    for (const char* path : {"HUD/Pause", "HUD/Gamecompleted", "HUD/GameOver", "HUD/health", "HUD/bullets",
                             "HUD/Lackofcash"}) {
        const mf::SceneObject* panel = world.find_path(path);
        if (panel && panel->active_in_hierarchy()) return true;
    }
    return false;
}

bool playing(const mf::World& world) {
    return world.active_scene_index() == kMissionScene && world.clock().time_scale > 0 && !panel_open(world);
}

// Only while the mission runs: a window or result panel that hid them keeps them hidden.
void show_touch_controls(mf::World& world) {
    if (!playing(world)) return;
    if (mf::SceneObject* canvas = world.find("TouchControls"); canvas && !canvas->active_self()) canvas->set_active(true);
}

Module make_module() {
    Module m;
    m.register_types = {register_mission_types, register_weapons_types, register_enemies_types,
                        register_menu_types,    register_ui_types,      register_player_types,
                        register_autopilot_types};
    m.add_commands = register_game_commands;
    m.scenes = {"splash", "menu", "mission"};
    m.main_camera = "Main Camera";
    m.level_built = {
        [](mf::World& world, mf::SceneObject& level) { place_player_at_start(world, level); },
        // A level brought in at run time gets its navmesh straight away.
        [](mf::World& world, mf::SceneObject& level) { world.require_subsystem<mf::Navigation>().bake_level(level); },
    };
    m.set_autopilot = [](bool on) { Autopilot::switchedOn = on; };
    m.launched = menu_start::on_launch;
    m.demo = run_demo;
    m.back_key = back_key;
    m.playing = playing;
    m.show_touch_controls = show_touch_controls;
    return m;
}

}  // namespace

const Module& module() {
    static const Module m = make_module();
    return m;
}

}  // namespace game
