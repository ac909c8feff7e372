// Commands that move time forward: scene loads, frame counts, waits, time scale.
#include <algorithm>
#include <cmath>
#include <ostream>
#include <string>

#include "engine/console/command_groups.hpp"
#include "engine/console/command_text.hpp"
#include "engine/console/console.hpp"
#include "engine/core/world.hpp"
#include "engine/math/format.hpp"

namespace mf {

namespace {

// A deferred load happens at the end of a frame and the scene's first frame
// runs in the next one; anything much slower than that is a stuck load.
constexpr int kSceneFrameBudget = 10;
// One command never runs more than ten minutes of frames at 60 a second: a
// typo such as `frames 2147483647` must be refused, not hang the script.
constexpr int kMaxFrames = 36000;
constexpr double kMaxWaitSeconds = 600;
// Faster than this the per-frame delta swamps navigation and timers.
constexpr float kMaxTimeScale = 100;

// A build index or a name from the world's scene table.
int scene_index(const World& world, std::string_view text) {
    if (const auto i = console_text::parse_int(text)) return *i;
    return world.scene_index(text);
}

bool scene_command(CommandContext& ctx) {
    if (ctx.args.size() != 1) return ctx.fail("usage: scene N|NAME");
    const int index = scene_index(ctx.world, ctx.args[0]);
    if (index < 0 || index >= static_cast<int>(ctx.world.scene_names().size()))
        return ctx.fail("no scene '" + ctx.args[0] + "'");
    World& w = ctx.world;
    Console& c = ctx.console;
    int budget = kSceneFrameBudget;
    // A load the game already asked for goes first; ours would be ignored.
    while (w.scene_load_pending() && budget-- > 0 && !c.quit_requested()) c.step_frame();
    const int failures = w.load_failures();
    const auto loaded = w.scenes_loaded();
    w.load_scene(index);
    bool built = false;
    while (budget-- > 0 && !c.quit_requested()) {
        c.step_frame();
        if (w.load_failures() > failures) return ctx.fail("scene " + ctx.args[0] + " did not load (see log)");
        if (w.scenes_loaded() > loaded && !w.scene_load_pending()) {
            built = w.active_scene_index() == index;
            c.step_frame();  // the scene's first frame
            break;
        }
    }
    // The splash loads the menu in its first frame, as designed: that is the
    // scene working, not a failure.
    if (built && w.active_scene_index() != index && w.active_scene_index() >= 0) {
        const auto name = [&w](int i) { return w.scene_names()[static_cast<std::size_t>(i)]; };
        ctx.out << "scene " << index << " (" << name(index) << ") ran and passed on to scene " << w.active_scene_index()
                << " (" << name(w.active_scene_index()) << ")\n";
        return true;
    }
    if (w.scenes_loaded() == loaded || w.active_scene_index() != index)
        return ctx.fail("scene " + ctx.args[0] + " is not running after " + std::to_string(kSceneFrameBudget) +
                        " frames");
    return true;
}

bool frames_command(CommandContext& ctx) {
    const auto n = ctx.args.size() == 1 ? console_text::parse_int(ctx.args[0]) : std::nullopt;
    if (!n || *n < 0 || *n > kMaxFrames)
        return ctx.fail("usage: frames N (0 <= N <= " + std::to_string(kMaxFrames) + ")");
    ctx.console.step_frames(*n);
    return true;
}

bool wait_command(CommandContext& ctx) {
    const auto s = ctx.args.size() == 1 ? console_text::parse_float(ctx.args[0]) : std::nullopt;
    if (!s || !(*s >= 0) || !(*s <= kMaxWaitSeconds)) return ctx.fail("usage: wait SECONDS (0 <= SECONDS <= 600)");
    if (!(ctx.console.frame_dt() > 0)) return ctx.fail("wait needs a positive frame step");
    // The epsilon keeps "wait 1" at 60 frames of 1/60 despite rounding.
    const double frames = std::ceil(static_cast<double>(*s) / ctx.console.frame_dt() - 1e-9);
    if (frames > kMaxFrames)
        return ctx.fail("wait " + ctx.args[0] + " needs more than " + std::to_string(kMaxFrames) +
                        " frames at this frame step");
    ctx.console.step_frames(static_cast<int>(std::max(0.0, frames)));
    return true;
}

bool timescale_command(CommandContext& ctx) {
    if (ctx.args.empty()) {
        ctx.out << fmt_float(ctx.world.clock().time_scale) << '\n';
        return true;
    }
    const auto s = ctx.args.size() == 1 ? console_text::parse_float(ctx.args[0]) : std::nullopt;
    if (!s || !(*s >= 0) || !(*s <= kMaxTimeScale)) return ctx.fail("usage: timescale [X] (0 <= X <= 100)");
    ctx.world.set_time_scale(*s);
    return true;
}

}  // namespace

void add_frame_commands(Console& console) {
    console.add("scene", "N|NAME  load a scene and run until its first frame is done", scene_command);
    console.add("frames", "N  advance N frames", frames_command);
    console.add("wait", "SECONDS  advance frames covering that much real time", wait_command);
    console.add("timescale", "[X]  print or set the time scale", timescale_command);
}

}  // namespace mf
