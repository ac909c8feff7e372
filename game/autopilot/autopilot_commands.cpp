// The `autopilot` console command: switch it on or off, ask how the mission
// stands, or play the mission out headless and print the result line.
#include <algorithm>
#include <cmath>
#include <optional>
#include <ostream>

#include <nlohmann/json.hpp>

#include "engine/console/command_text.hpp"
#include "engine/console/console.hpp"
#include "engine/core/world.hpp"
#include "engine/input/touch_controls.hpp"
#include "game/autopilot/Autopilot.hpp"
#include "game/autopilot/register.hpp"
#include "game/mission/GP_manager.hpp"
#include "game/profile/PlayerPref.hpp"

namespace game {

namespace {

using mf::CommandContext;

// An untimed mission gets this long before a run counts as not won.
constexpr float kUntimedLimit = 20 * 60;
// A timed mission fails a moment after its clock runs out; leave room for that.
constexpr float kTimedGrace = 5;
constexpr float kMaxLimit = 3600;

nlohmann::json report_json(const Autopilot& a) {
    const AutopilotReport r = a.report();
    nlohmann::json j;
    j["on"] = Autopilot::switchedOn;
    j["result"] = r.result;
    j["mode"] = a.mode_name();
    j["time"] = std::round(r.time * 100.f) / 100.f;
    j["kills"] = r.kills;
    j["killsNeeded"] = r.killsNeeded;
    j["health"] = r.health;
    j["shots"] = r.shots;
    j["hits"] = r.hits;
    j["accuracy"] = std::round(r.accuracy * 1000.f) / 1000.f;
    return mf::console_text::tidy_floats(j);
}

float mission_limit() {
    if (PlayerPref::isExtraItemPick) return static_cast<float>(PlayerPref::DefuseBombTime) * 60.f + kTimedGrace;
    return kUntimedLimit;
}

// Plays on until a result panel shows, the mission's time is up or, when
// given, `more` seconds more of mission time have passed.
bool play_out(CommandContext& c, Autopilot& a, std::optional<float> more) {
    float limit = mission_limit();
    if (more) limit = std::min(limit, GP_manager::timer + *more);
    Autopilot::switchedOn = true;
    // Frames are the guard too: a mission stuck at time scale 0 must not hang the script.
    const double dt = c.console.frame_dt() > 0 ? c.console.frame_dt() : 1.0 / 60.0;
    const auto max_frames = static_cast<long>(std::ceil(limit / dt * 1.5)) + 600;
    for (long i = 0; i < max_frames && !c.console.quit_requested(); ++i) {
        if (a.report().result != "running" || GP_manager::timer >= limit) break;
        c.console.step_frame();
    }
    c.out << report_json(a).dump() << "\n";
    return true;
}

bool cmd_autopilot(CommandContext& c) {
    constexpr const char* usage = "usage: autopilot [on|off|run [SECONDS]]";
    if (c.args.size() > 2) return c.fail(usage);
    const std::string verb = c.args.empty() ? "" : c.args[0];
    if (verb == "on" || verb == "off") {
        if (c.args.size() != 1) return c.fail(usage);
        const bool was = Autopilot::switchedOn;
        Autopilot::switchedOn = verb == "on";
        // Whatever it was holding lets go with it.
        if (was && !Autopilot::switchedOn) mf::touch_controls().clear_script();
        c.out << "autopilot " << verb << "\n";
        return true;
    }
    if (!verb.empty() && verb != "run") return c.fail(usage);
    std::optional<float> more;
    if (c.args.size() == 2) {
        more = mf::console_text::parse_float(c.args[1]);
        if (!more || !(*more > 0) || !(*more <= kMaxLimit)) return c.fail("usage: autopilot run [SECONDS] (0 < SECONDS <= 3600)");
    }
    Autopilot* a = c.world.find_first<Autopilot>();
    if (!a) return c.fail("no mission is running (no player with an autopilot)");
    if (verb == "run") return play_out(c, *a, more);
    c.out << report_json(*a).dump() << "\n";
    return true;
}

}  // namespace

void register_autopilot_commands(mf::Console& console) {
    console.add("autopilot",
                "[on|off|run [SECONDS]]  switch the autopilot, print how the mission stands, or play it out "
                "(to a result or the mission's time) and print the result line",
                cmd_autopilot);
}

}  // namespace game
