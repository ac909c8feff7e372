// Seeded console fuzz on the mission scene with the test level: every command
// with random arities and arguments drawn from a table of hostile values. After
// each line the console must have answered (no crash, no sanitizer report, no
// runaway frame loop), a refusal must say "error: ...", and the world must
// still be playable: the player stands somewhere finite and the ground is
// still under the start. A failure prints the seed and the recent lines.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <deque>
#include <sstream>
#include <string>
#include <vector>

#include "support/temp_dir.hpp"
#include "engine/console/console.hpp"
#include "engine/core/world.hpp"
#include "engine/math/rng.hpp"
#include "support/console_session.hpp"

namespace {

using nlohmann::json;

// Words that break parsers: non-finite and out-of-range numbers, signed
// zeros, counts that overflow, open quotes, separators inside quotes, path
// escapes, unicode, JSON fragments and names nothing carries.
const std::vector<std::string>& nasty_words() {
    static const std::vector<std::string> words = {
        "nan", "-nan", "NaN", "inf", "-inf", "infinity", "1e308", "-1e308", "1e38", "3.4e38", "-3.4e38", "1e30",
        "1e-45", "0", "-0", "0.0", "-0.0", "2147483647", "-2147483648", "2147483648", "9223372036854775807",
        "99999999999999999999", "4294967295", "-1", "-5", "-1e30", "0x10", "1.5.5", "1e", ".", "+",
        "\"\"", "\"", "\"open quote", "\"a;b\"", "\"x\\\"y\"", "\"\\\\\"", "\"; help\"", std::string(4096, 'w'),
        "no_such_thing", "..", "../", "../../../../etc/passwd", "/", "/etc/passwd", "$", "$/", "$/Child",
        "a/../b", "templates/../../CMakeLists.txt", "ünïcødé", "名前", "\xff\xfe", "=", "null", "[1,2", "{\"a\":",
        "[nan]", "[1e308,0,0]", "true", "\\", "#", "\t",
    };
    return words;
}

std::string pick(mf::Rng& rng, const std::vector<std::string>& from) {
    return from[static_cast<std::size_t>(rng.range(0, static_cast<int>(from.size())))];
}

// Plausible operands per kind, so lines get deep enough to reach the code
// behind the argument checks.
const std::vector<std::string> kNumbers = {"0", "1", "-3.5", "0.25", "12", "5", "-1", "0.5", "100", "1000"};
const std::vector<std::string> kCounts = {"0", "1", "2", "3"};
const std::vector<std::string> kSeconds = {"0", "0.02", "0.05", "0.1"};
const std::vector<std::string> kMasks = {"0", "-1", "1", "2", "4294967295", "2147483647", "255"};
const std::vector<std::string> kObjects = {"\"FPS Player\"", "GP_Manager", "\"Main Camera\"",
                                           "\"proving_ground/Ground/Ground West\"", "proving_ground", "Level",
                                           "\"proving_ground/Ground/../Ground\"", "FPS"};
const std::vector<std::string> kTypes = {"FPSPlayer", "FPSRigidBodyWalker", "Rigidbody", "CapsuleCollider",
                                         "GP_manager", "SmoothMouseLook", "CameraControl", "BoxCollider",
                                         "Transform", "Nope"};
// Objects with the component named next to them, so field paths get walked.
const std::vector<std::string> kTargets = {"\"FPS Player\" FPSPlayer", "\"FPS Player\" Rigidbody",
                                           "\"FPS Player\" CapsuleCollider", "\"FPS Player\" FPSRigidBodyWalker",
                                           "GP_Manager GP_manager", "\"Main Camera\" CameraControl",
                                           "\"proving_ground/Ground/Ground North\" BoxCollider"};
// Fields that exist, addressed in full, so values reach the codecs and the
// components behind them.
const std::vector<std::string> kFields = {
    "\"FPS Player\" Rigidbody mass", "\"FPS Player\" Rigidbody drag", "\"FPS Player\" Rigidbody angular_drag",
    "\"FPS Player\" Rigidbody max_angular_velocity", "\"FPS Player\" Rigidbody is_kinematic",
    "\"FPS Player\" Rigidbody use_gravity", "\"FPS Player\" CapsuleCollider radius",
    "\"FPS Player\" CapsuleCollider height", "\"FPS Player\" CapsuleCollider center",
    "\"FPS Player\" CapsuleCollider center.y", "\"FPS Player\" CapsuleCollider is_trigger",
    "\"FPS Player\" FPSPlayer hitPoints", "\"FPS Player\" FPSPlayer maximumHitPoints",
    // Not Ground West: the ground check below probes that one.
    "\"proving_ground/Ground/Ground North\" BoxCollider size",
    "\"proving_ground/Ground/Ground North\" BoxCollider center",
    "\"proving_ground/Ground/Ground North\" BoxCollider enabled"};
const std::vector<std::string> kFieldPaths = {"hitPoints", "maximumHitPoints", "enabled", "mass", "drag",
                                              "angular_drag", "max_angular_velocity", "is_kinematic", "center",
                                              "center.x", "radius", "height", "size", "material.static_friction",
                                              "a.b.c", "..", ".", "static"};
const std::vector<std::string> kValues = {"1", "0.5", "true", "[1,2,3]", "{}", "\"text\"", "word", "1e308",
                                          "-1e308", "[1e308,1e308,1e308]", "-0", "1e39", "-1", "0", "1e30",
                                          "-1e30", "[0,0,0]", "[1e39,0,0]", "[-1,-1,-1]", "3e38"};
const std::vector<std::string> kMethods = {"HealPlayer", "ApplyDamage", "Pause", "KillEnemy", "click", "nope"};
const std::vector<std::string> kControls = {"Jump", "Forward", "Crouch", "\"Joystick Move X\"", "Toggle", "Zoom",
                                            "Fire"};
const std::vector<std::string> kTemplates = {"templates/props/crate.json", "templates/test/walker.json",
                                             "templates/props/", "templates", "templates/levels/none.json",
                                             "../content/templates/props/crate.json",
                                             "templates/props/../props/crate.json", "/etc/passwd",
                                             "./templates/props/crate.json", "scenes/2.json"};
const std::vector<std::string> kPrefKeys = {"Fov", "\"Fov\"", "Fov = 60", "Fov = 1e308", "Fov = nan", "a = \"b",
                                            "= 1", "x = 2147483648"};
const std::vector<std::string> kLevels = {"proving_ground", "level_01", "../levels/level_01", "PROVING", ""};

enum class Kind {
    number, count, seconds, mask, object, type, target, field, path, value, method, control, tpl, pref, level, word
};

const std::vector<std::string>& plausible(Kind k) {
    switch (k) {
    case Kind::number: return kNumbers;
    case Kind::count: return kCounts;
    case Kind::seconds: return kSeconds;
    case Kind::mask: return kMasks;
    case Kind::object: return kObjects;
    case Kind::type: return kTypes;
    case Kind::target: return kTargets;
    case Kind::field: return kFields;
    case Kind::path: return kFieldPaths;
    case Kind::value: return kValues;
    case Kind::method: return kMethods;
    case Kind::control: return kControls;
    case Kind::tpl: return kTemplates;
    case Kind::pref: return kPrefKeys;
    case Kind::level: return kLevels;
    case Kind::word: break;
    }
    return nasty_words();
}

struct CommandShape {
    const char* name;
    std::vector<Kind> operands;  // the full form; lines drop or add some
    bool changes_scene = false;  // the test level is rebuilt after it
};

using K = Kind;
const std::vector<CommandShape> kCommands = {
    {"mission", {K::count}, true},
    {"level", {K::level}, true},
    {"scene", {K::count}, true},
    {"kill", {K::count}},
    {"frames", {K::count}},
    {"wait", {K::seconds}},
    {"get", {K::object, K::type, K::path}},
    {"get", {K::target, K::path}},
    {"set", {K::object, K::type, K::path, K::value}},
    {"set", {K::target, K::path, K::value}},
    {"get", {K::field}},
    {"set", {K::field, K::value}},
    {"set", {K::field, K::value}},
    {"call", {K::object, K::type, K::method, K::value}},
    {"call", {K::target, K::method, K::value}},
    {"press", {K::object}},
    {"active", {K::object}},
    {"pref", {K::pref}},
    {"record", {}},
    {"ray", {K::number, K::number, K::number, K::number, K::number, K::number, K::number, K::mask}},
    {"overlap", {K::number, K::number, K::number, K::number, K::mask}},
    {"path", {K::number, K::number, K::number, K::number, K::number, K::number}},
    {"spawn", {K::tpl, K::number, K::number, K::number, K::number}},
    {"player", {}},
    {"damage", {K::number}},
    {"heal", {K::number}},
    {"hold", {K::control, K::seconds}},
    {"axis", {K::control, K::number, K::seconds}},
    {"tap", {K::control}},
    {"look", {K::number, K::number}},
    {"teleport", {K::number, K::number, K::number}},
    {"timescale", {K::number}},
    {"screenshot", {K::word}},
    {"log", {K::count}},
    {"help", {}},
    {"get", {K::word, K::word}},  // `get static NAME` and friends
    {"no_such_command", {K::word}},
};

struct Line {
    std::string text;
    bool changes_scene = false;
};

// One random line: the command's full form, with operands dropped or extra
// ones added now and then; a few lines stay plausible throughout, the rest
// get one or two hostile operands so the checks behind the first one run too.
Line make_line(mf::Rng& rng) {
    const CommandShape& shape = kCommands[static_cast<std::size_t>(rng.range(0, static_cast<int>(kCommands.size())))];
    // Scene changes are slow; keep them rare.
    if (shape.changes_scene && rng.value01() > 0.15f) return make_line(rng);
    std::vector<Kind> ops = shape.operands;
    const float arity = rng.value01();
    if (arity < 0.15f && !ops.empty()) ops.resize(static_cast<std::size_t>(rng.range(0, static_cast<int>(ops.size()))));
    else if (arity > 0.9f) ops.push_back(K::word);
    std::vector<bool> hostile(ops.size(), false);
    if (!ops.empty() && rng.value01() > 0.3f) {
        const int n = rng.value01() < 0.7f ? 1 : 2;
        for (int i = 0; i < n; ++i) hostile[static_cast<std::size_t>(rng.range(0, static_cast<int>(ops.size())))] = true;
    }
    std::string text = shape.name;
    for (std::size_t i = 0; i < ops.size(); ++i) {
        text += ' ';
        text += hostile[i] ? pick(rng, nasty_words()) : pick(rng, plausible(ops[i]));
    }
    // Sometimes two commands share the line, as scripts do.
    if (rng.value01() < 0.05f) text += "; player";
    return {text, shape.changes_scene};
}

struct Reply {
    bool ok = false;
    std::string out, err;
};

bool finite3(const json& v) {
    if (!v.is_array() || v.size() != 3) return false;
    for (const json& c : v)
        if (!c.is_number() || !std::isfinite(c.get<double>())) return false;
    return true;
}

class ConsoleFuzz : public ::testing::Test {
protected:
    void SetUp() override { build_level(); }

    void build_level() {
        const Reply r = exec("mission 1; level proving_ground; timescale 1; heal 1000; frames 2");
        ASSERT_TRUE(r.ok) << r.err;
    }

    Reply exec(std::string_view script) {
        Reply r;
        std::ostringstream out, err;
        r.ok = game_.session().console().execute_script(script, out, err);
        r.out = out.str();
        r.err = err.str();
        return r;
    }

    // Checks the world after one fuzz line; returns a description of what broke.
    std::string broken_after(const Reply& r) {
        const bool said_error = r.err.find("error: ") != std::string::npos;
        if (!r.ok && !said_error) return "refused without an error line: " + r.err;
        if (r.ok && said_error) return "reported success but printed an error: " + r.err;
        const Reply p = exec("player");
        if (!p.ok) return "player: " + p.err;
        const json j = json::parse(p.out, nullptr, false);
        if (j.is_discarded() || !finite3(j["position"])) return "player position is not finite: " + p.out;
        if (!finite3(j["velocity"])) return "player velocity is not finite: " + p.out;
        for (const char* angle : {"yaw", "pitch"})
            if (!j[angle].is_number() || !std::isfinite(j[angle].get<double>()))
                return std::string("player ") + angle + " is not finite: " + p.out;
        const Reply g = exec("ray 2 5 0 0 -1 0");
        if (!g.ok || g.out.rfind("proving_ground/Ground/", 0) != 0) return "the ground is gone: " + g.out + g.err;
        return {};
    }

    mf::test::ConsoleSession game_;
};

// Hundreds of hostile lines per seed; each seed is its own stream.
TEST_F(ConsoleFuzz, HostileLinesNeverBreakTheConsoleOrTheWorld) {
    constexpr std::uint64_t kSeeds[] = {1, 7, 1234, 99991};
    constexpr int kLinesPerSeed = 400;
    for (const std::uint64_t seed : kSeeds) {
        mf::Rng rng(seed);
        std::deque<std::string> recent;
        for (int i = 0; i < kLinesPerSeed; ++i) {
            const Line line = make_line(rng);
            recent.push_back(line.text.size() > 200 ? line.text.substr(0, 200) + "..." : line.text);
            if (recent.size() > 8) recent.pop_front();
            const Reply r = exec(line.text);
            if (line.changes_scene || game_.world().find("FPS Player") == nullptr) build_level();
            const std::string broken = broken_after(r);
            if (!broken.empty()) {
                std::string trail;
                for (const std::string& s : recent) trail += "  " + s + "\n";
                FAIL() << "seed " << seed << " line " << i << ": " << broken << "\nlast lines:\n" << trail;
            }
        }
    }
}

// Values no command may accept: each must be refused with an error line and
// leave the player where it was.
TEST_F(ConsoleFuzz, OutOfRangeOperandsAreRefused) {
    const char* lines[] = {
        "frames 2147483647",
        "frames 99999999",
        "wait 1e30",
        "wait 3.4e38",
        "wait inf",
        "kill 2147483647",
        "timescale nan",
        "timescale -1",
        "timescale 1e30",
        "teleport nan 0 0",
        "teleport 0 inf 0",
        "teleport 1e30 0 0",
        "teleport 0 -3.4e38 0",
        "spawn templates/props/crate.json nan 1 1",
        "spawn templates/props/crate.json 1 1e30 1",
        "spawn templates/props/crate.json 1 1 1 inf",
        "ray nan 5 0 0 -1 0",
        "ray 2 5 0 0 -1 0 nan",
        "ray 2 5 0 inf -1 0",
        "ray 2 5 0 0 -1 0 10 99999999999",
        "overlap 0 0 0 nan",
        "overlap 0 0 0 -1",
        "overlap 0 0 0 1e30",
        "overlap inf 0 0 1",
        "path nan 0 0 5 0 5",
        "path 0 0.1 0 1e30 0 0",
        "damage inf",
        "heal nan",
        "look nan 0",
        "hold Jump 1e30",
        "axis \"Joystick Move X\" nan 0.1",
    };
    const std::string before = exec("player").out;
    for (const char* line : lines) {
        const Reply r = exec(line);
        EXPECT_FALSE(r.ok) << line << " was accepted";
        EXPECT_NE(r.err.find("error: "), std::string::npos) << line << ": " << r.err;
    }
    const json was = json::parse(before), now = json::parse(exec("player").out);
    EXPECT_EQ(was["position"], now["position"]);
}

// Every spelling of "all layers" is a mask; a bad one is named.
TEST_F(ConsoleFuzz, MasksOfAllBitsAreAcceptedAndBadOnesNamed) {
    const std::string all = exec("ray 2 5 0 0 -1 0 10 -1").out;
    EXPECT_EQ(all.rfind("proving_ground/Ground/Ground West", 0), 0u) << all;
    EXPECT_EQ(exec("ray 2 5 0 0 -1 0 10 4294967295").out, all);
    EXPECT_EQ(exec("ray 2 5 0 0 -1 0 10 0").out, "none\n");
    const Reply bad = exec("overlap 2 -0.2 0 0.5 4294967296");
    EXPECT_FALSE(bad.ok);
    EXPECT_NE(bad.err.find("MASK '4294967296'"), std::string::npos) << bad.err;
}

// spawn reads templates from the content directory only: a template written
// next to it is out of reach however the path is spelled.
TEST_F(ConsoleFuzz, SpawnNeverReadsOutsideTheContentDirectory) {
    const mf::test::TempDir outside("console_fuzz");
    outside.write("evil.json", R"({"root": {"name": "Evil"}})");
    const std::string abs = outside.path().string() + "/evil.json";
    const std::string up = "../../../../../../../../../.." + abs;
    const std::string lines[] = {
        "spawn " + abs + " 0 1 0",
        "spawn \"" + up + "\" 0 1 0",
        "spawn templates/" + up + " 0 1 0",
        "spawn templates/props/../../../" + outside.path().filename().string() + "/evil.json 0 1 0",
    };
    for (const std::string& line : lines) {
        const Reply r = exec(line);
        EXPECT_FALSE(r.ok) << line;
        EXPECT_NE(r.err.find("error: "), std::string::npos) << line;
    }
    EXPECT_EQ(game_.world().find("Evil"), nullptr);
}

}  // namespace
