// Console commands for testers and tests: read the player's state, hurt and
// heal it, drive the touch kit's named controls for a while, look, teleport,
// go to a marker of the world course.
#include <algorithm>
#include <cmath>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/console/command_text.hpp"
#include "engine/console/console.hpp"
#include "engine/core/object.hpp"
#include "engine/core/world.hpp"
#include "engine/input/touch_controls.hpp"
#include "engine/math/format.hpp"
#include "engine/physics/rigidbody.hpp"
#include "engine/physics/shapes.hpp"
#include "game/player/CameraControl.hpp"
#include "game/player/FPSPlayer.hpp"
#include "game/player/FPSRigidBodyWalker.hpp"
#include "game/player/register.hpp"
#include "game/player/SmoothMouseLook.hpp"

namespace game {

namespace {

using mf::CommandContext;
using nlohmann::json;

// Longest scripted hold: ten minutes of frames is plenty for any test.
constexpr double kMaxSeconds = 600;
// A mouse moves at most a few thousand counts a frame and a touch axis sits
// in [-1, 1]; far larger values only overflow the view angles to inf.
constexpr float kMaxAxisValue = 10000;

// Limits a value to plus or minus kMaxAxisValue, with 10000 itself accepted. The finite check has
// to stay: nan compares false with the limit and would otherwise get through.
std::optional<float> axis_value(std::string_view text) {
    const auto v = mf::console_text::parse_float(text);
    if (!v || !std::isfinite(*v) || std::abs(*v) > kMaxAxisValue) return std::nullopt;
    return v;
}

// Sign and range are left to the callers: vitals_command refuses negatives, while frames_for also
// refuses zero.
std::optional<float> finite_number(std::string_view text) {
    const auto v = mf::console_text::parse_float(text);
    if (!v || !std::isfinite(*v)) return std::nullopt;
    return v;
}

// Words [first, last) joined by blanks, so `tap Select Next Weapon` works
// without quotes.
std::string joined(const std::vector<std::string>& words, std::size_t first, std::size_t last) {
    // An empty range gives an empty string, which the commands treat as a missing name.
    std::string out;
    for (std::size_t i = first; i < last; ++i) {
        if (!out.empty()) out += ' ';
        out += words[i];
    }
    return out;
}

// Frames covering `seconds` at the console's frame step; at least one.
std::optional<int> frames_for(const CommandContext& c, std::string_view seconds_text) {
    const auto s = finite_number(seconds_text);
    const double step = c.console.frame_dt();
    // The step must be positive because it is the divisor below; written as a negated test, the
    // check also turns away nan.
    if (!s || !(*s > 0) || *s > kMaxSeconds || !(step > 0)) return std::nullopt;
    // Rounds to the nearest frame: with a 1/60 s step, 0.5 s gives 30 frames, while 0.001 s rounds
    // to 0 and is raised to 1.
    return std::max(1, static_cast<int>(std::lround(*s / step)));
}

// The console's own world's kit.
mf::TouchControls& kit_of(const CommandContext& c) { return c.world.require_subsystem<mf::TouchControls>(); }

json vec3(mf::Vec3 v) { return json::array({v.x, v.y, v.z}); }

// Pointers to pieces the scene holds, looked up afresh for each command. When player_parts
// succeeds, object and vitals are set; the other four may be null and need a test before use.
struct PlayerParts {
    mf::SceneObject* object = nullptr;
    FPSPlayer* vitals = nullptr;
    FPSRigidBodyWalker* walker = nullptr;
    SmoothMouseLook* look = nullptr;
    CameraControl* camera = nullptr;
    mf::Rigidbody* body = nullptr;
};

// Prefers the look component on the pivot the walker points to, so that another one in the scene
// is not picked by chance. A missing walker, pivot or component falls through to the first in the
// world, which may be null.
SmoothMouseLook* find_look(const mf::World& w, const FPSRigidBodyWalker* walker) {
    if (walker)
        if (mf::SceneObject* pivot = walker->CameraObj.get())
            if (auto* look = pivot->get<SmoothMouseLook>()) return look;
    return w.find_first<SmoothMouseLook>();
}

// The object named "Main Camera" comes first; the first camera control found elsewhere is the
// fallback, and the result may be null.
CameraControl* find_camera(const mf::World& w) {
    if (mf::SceneObject* cam = w.find("Main Camera"))
        if (auto* control = cam->get<CameraControl>()) return control;
    return w.find_first<CameraControl>();
}

// The player's pieces; prints the error and returns nothing when the player
// object or its vitals are missing.
std::optional<PlayerParts> player_parts(const CommandContext& c) {
    PlayerParts p;
    p.object = c.world.find("FPS Player");
    if (!p.object) {
        c.fail("no player: the scene has no object \"FPS Player\"");
        return std::nullopt;
    }
    p.vitals = p.object->get<FPSPlayer>();
    if (!p.vitals) {
        c.fail("\"FPS Player\" has no FPSPlayer component");
        return std::nullopt;
    }
    // From here on a missing piece is no error; commands that can do without it carry on.
    p.walker = p.object->get<FPSRigidBodyWalker>();
    p.look = find_look(c.world, p.walker);
    p.camera = find_camera(c.world);
    p.body = p.object->get<mf::Rigidbody>();
    return p;
}

// The walker's own capsule handle wins over a collider found on the player object. With neither,
// the height reads 0.
float capsule_height(const PlayerParts& p) {
    if (const mf::CapsuleCollider* cap = p.walker ? p.walker->capsule.get() : nullptr) return cap->height;
    if (const auto* cap = p.object->get<mf::CapsuleCollider>()) return cap->height;
    return 0.f;
}

bool cmd_player(CommandContext& c) {
    if (!c.args.empty()) return c.fail("usage: player");
    const auto p = player_parts(c);
    if (!p) return false;
    if (!p->walker) return c.fail("\"FPS Player\" has no FPSRigidBodyWalker component");
    const FPSRigidBodyWalker& wk = *p->walker;
    const FPSPlayer& v = *p->vitals;
    json j;
    j["position"] = vec3(p->object->transform().position());
    j["velocity"] = p->body ? vec3(p->body->velocity()) : json(nullptr);
    j["grounded"] = wk.grounded;
    j["crouched"] = wk.crouched;
    j["prone"] = wk.prone;
    j["sprinting"] = wk.is_sprinting();
    j["jumping"] = wk.jumping;
    j["climbing"] = wk.climbing;
    j["swimming"] = wk.swimming;
    j["capsule_height"] = capsule_height(*p);
    j["midPos"] = wk.midPos;
    j["hitPoints"] = v.hitPoints;
    j["maximumHitPoints"] = v.maximumHitPoints;
    j["zoomed"] = v.zoomed;
    j["camera"] = p->camera ? json(p->camera->thirdPersonActive ? "third" : "first") : json(nullptr);
    j["yaw"] = p->look ? json(p->look->rotationX) : json(nullptr);
    j["pitch"] = p->look ? json(p->look->rotationY) : json(nullptr);
    j["dead"] = v.hitPoints < 1;
    c.out << mf::console_text::tidy_floats(j).dump() << '\n';
    return true;
}

// damage N / heal N: both print the hit points after the change.
bool vitals_command(CommandContext& c, const char* usage, bool heal) {
    // A wrong number of arguments leaves n empty, so it ends in the same usage message as a bad
    // number. Zero is accepted.
    const auto n = c.args.size() == 1 ? finite_number(c.args[0]) : std::nullopt;
    if (!n || *n < 0) return c.fail(usage);
    const auto p = player_parts(c);
    if (!p) return false;
    if (heal) p->vitals->HealPlayer(*n, false);
    else p->vitals->ApplyDamage(*n, mf::Handle<mf::SceneObject>(), false);
    // Read back from the component after the call, not worked out from N.
    c.out << mf::fmt_float(p->vitals->hitPoints) << '\n';
    return true;
}

bool cmd_damage(CommandContext& c) { return vitals_command(c, "usage: damage N (N >= 0)", false); }
bool cmd_heal(CommandContext& c) { return vitals_command(c, "usage: heal N (N >= 0)", true); }

// A misspelt name would otherwise press nothing and the script would go on as if it had.
bool unknown_control(CommandContext& c, std::string_view kind, const std::string& name) {
    return c.fail(fmt::format("unknown {} '{}' (no key, pad, mouse or on-screen control has it)", kind, name));
}

bool cmd_hold(CommandContext& c) {
    constexpr const char* usage = "usage: hold NAME SECONDS (0 < SECONDS <= 600)";
    if (c.args.size() < 2) return c.fail(usage);
    const auto frames = frames_for(c, c.args.back());
    const std::string name = joined(c.args, 0, c.args.size() - 1);
    if (!frames || name.empty()) return c.fail(usage);
    if (!mf::TouchControls::knows_button(c.world, name)) return unknown_control(c, "button", name);
    kit_of(c).script_hold(name, *frames);
    c.console.step_frames(*frames);
    return true;
}

bool cmd_axis(CommandContext& c) {
    constexpr const char* usage = "usage: axis NAME VALUE SECONDS (|VALUE| <= 10000, 0 < SECONDS <= 600)";
    if (c.args.size() < 3) return c.fail(usage);
    const auto frames = frames_for(c, c.args.back());
    const auto value = axis_value(c.args[c.args.size() - 2]);
    const std::string name = joined(c.args, 0, c.args.size() - 2);
    if (!frames || !value || name.empty()) return c.fail(usage);
    if (!mf::TouchControls::knows_axis(c.world, name)) return unknown_control(c, "axis", name);
    kit_of(c).script_axis(name, *value, *frames);
    c.console.step_frames(*frames);
    return true;
}

bool cmd_tap(CommandContext& c) {
    const std::string name = joined(c.args, 0, c.args.size());
    if (name.empty()) return c.fail("usage: tap NAME");
    if (!mf::TouchControls::knows_button(c.world, name)) return unknown_control(c, "button", name);
    mf::TouchControls& kit = kit_of(c);
    // Still down from a tap or hold just before: let go for a frame first, so
    // `tap X; tap X` is two presses and not one two-frame hold.
    if (kit.held(name)) c.console.step_frame();
    kit.script_tap(name);
    c.console.step_frame();
    return true;
}

bool cmd_look(CommandContext& c) {
    // The count is tested before indexing, so a short command never reads past the end of the
    // arguments.
    const auto dx = c.args.size() == 2 ? axis_value(c.args[0]) : std::nullopt;
    const auto dy = c.args.size() == 2 ? axis_value(c.args[1]) : std::nullopt;
    if (!dx || !dy) return c.fail("usage: look DX DY (one frame of mouse motion, |DX|, |DY| <= 10000)");
    mf::TouchControls& kit = kit_of(c);
    kit.script_axis("Mouse X", *dx, 1);
    // Both axes are scripted before the one step, so a diagonal look happens within a single
    // frame.
    kit.script_axis("Mouse Y", *dy, 1);
    c.console.step_frame();
    return true;
}

// Puts the body at `at`, stopped; the view jumps with it instead of smoothing
// across the distance, and a fall in progress starts again from there.
void place_player(const CommandContext& c, const PlayerParts& p, mf::Vec3 at) {
    p.object->transform().set_position(at);
    if (p.body) p.body->set_velocity(mf::Vec3(0.f));
    if (p.walker && p.walker->falling) p.walker->fallStartLevel = at.y;
    const auto now = static_cast<float>(c.world.clock().now);
    if (p.camera) p.camera->movingTime = now;
    if (p.look) p.look->playerMovedTime = now;
}

bool cmd_teleport(CommandContext& c) {
    std::optional<float> xyz[3];
    if (c.args.size() == 3)
        for (int i = 0; i < 3; ++i) xyz[i] = mf::console_text::parse_coordinate(c.args[static_cast<std::size_t>(i)]);
    // Far-off spots would put the body where float steps are metres wide.
    if (!xyz[0] || !xyz[1] || !xyz[2])
        return c.fail("usage: teleport X Y Z (finite, within +-" + mf::fmt_float(mf::console_text::kMaxCoordinate) +
                      ")");
    const auto p = player_parts(c);
    if (!p) return false;
    place_player(c, *p, {*xyz[0], *xyz[1], *xyz[2]});
    return true;
}

// The course's markers: every object under a "Markers" child of a station
// under the level's "Course" (Course/<Station>/Markers/<name>).
std::vector<mf::SceneObject*> course_markers(const mf::World& w) {
    std::vector<mf::SceneObject*> out;
    const mf::SceneObject* course = w.find("Course");
    if (!course) return out;
    for (const mf::SceneObject* station : course->children())
        if (const mf::SceneObject* markers = station->find_path("Markers"))
            for (mf::SceneObject* m : markers->children()) out.push_back(m);
    return out;
}

bool cmd_goto(CommandContext& c) {
    const std::string name = joined(c.args, 0, c.args.size());
    const std::vector<mf::SceneObject*> markers = course_markers(c.world);
    mf::SceneObject* target = nullptr;
    for (mf::SceneObject* m : markers)
        if (m->name() == name) target = m;
    if (!target) {
        json names = json::array();
        for (const mf::SceneObject* m : markers) names.push_back(m->name());
        if (name.empty()) return c.fail("usage: goto MARKER, one of " + names.dump());
        return c.fail(fmt::format("unknown marker '{}'; the course's markers: {}", name, names.dump()));
    }
    const auto p = player_parts(c);
    if (!p) return false;
    place_player(c, *p, target->transform().position());
    if (p->look) {
        // The marker's forward is the view: yaw from its ground direction, pitch from its rise.
        constexpr float kDegPerRad = 57.29577951f;
        const mf::Vec3 f = target->transform().forward();
        const float flat = std::sqrt(f.x * f.x + f.z * f.z);
        p->look->rotationX = std::atan2(f.x, f.z) * kDegPerRad;
        p->look->rotationY = std::clamp(std::atan2(f.y, flat) * kDegPerRad, p->look->minimumY, p->look->maximumY);
        p->look->recoilX = p->look->recoilY = 0;
    }
    // One frame so the view stands where the marker looks.
    c.console.step_frame();
    return true;
}

}  // namespace

void register_player_commands(mf::Console& console) {
    console.add("player", "  the player's movement, vitals and view as one line of JSON", cmd_player);
    console.add("damage", "N  hurt the player as an attack without an attacker does; prints the hit points",
                cmd_damage);
    console.add("heal", "N  heal the player; prints the hit points", cmd_heal);
    console.add("hold", "NAME SECONDS  hold a touch-kit button while that many seconds of frames run", cmd_hold);
    console.add("axis", "NAME VALUE SECONDS  drive a touch-kit axis while that many seconds of frames run", cmd_axis);
    console.add("tap", "NAME  press a touch-kit button for one frame", cmd_tap);
    console.add("look", "DX DY  one frame of mouse look (Mouse X / Mouse Y)", cmd_look);
    console.add("teleport", "X Y Z  move the player's body there and stop it", cmd_teleport);
    console.add("goto", "MARKER  put the player at a course marker, facing its forward (unknown: lists them)",
                cmd_goto);
}

}  // namespace game
