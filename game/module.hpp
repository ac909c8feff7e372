#pragma once
// The game as the app sees it: one value that says which component types to
// register, which console commands to add, which scenes there are, what
// happens when a level is built, what the headless demo is and what the
// window's keys and cursor mean in this game. The app calls nothing else of
// the game.
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace mf {
class Console;
class SceneObject;
class World;
}  // namespace mf

namespace game {

// Run with the world and the level's root once a level has been built in place.
using LevelBuiltHook = std::function<void(mf::World&, mf::SceneObject&)>;

struct Module {
    // One per game folder, lower folders first.
    std::vector<void (*)()> register_types;
    void (*add_commands)(mf::Console& console) = nullptr;
    // Scene names by build index (content/scenes/<name>.json).
    std::vector<std::string> scenes;
    // The object whose camera is the main one (the view, the listener, the ray of the look).
    std::string main_camera;
    std::vector<LevelBuiltHook> level_built;
    // Every mission plays itself (--autopilot); a session sets it at start.
    void (*set_autopilot)(bool on) = nullptr;
    // Once per launch, when the world is built and before the first scene loads.
    void (*launched)(mf::World& world) = nullptr;
    // The headless demo; returns the exit status.
    int (*demo)(mf::Console& console, std::ostream& out, std::ostream& err) = nullptr;

    // The window's questions.
    // The phone's back key (Escape on a desktop).
    void (*back_key)(mf::World& world) = nullptr;
    // A mission is being played: the desktop captures the mouse for the look.
    bool (*playing)(const mf::World& world) = nullptr;
    // With the phone layout on a desktop: show the on-screen controls if the scene has them.
    void (*show_touch_controls)(mf::World& world) = nullptr;

    // Every folder's component types; safe to call again.
    void register_all_types() const {
        for (auto* fn : register_types) fn();
    }
};

const Module& module();

}  // namespace game
