// A seeded monkey plays the test level: random runs of every control the
// player has, teleports onto the level's awkward spots and time-scale
// changes, with the player's invariants checked after each step. A failure
// prints the seed and the last steps so the run can be replayed by hand.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <deque>
#include <iostream>
#include <map>
#include <sstream>
#include <string>

#include "engine/console/console.hpp"
#include "engine/core/world.hpp"
#include "engine/math/rng.hpp"
#include "game/mission/GP_manager.hpp"
#include "game/profile/PlayerPref.hpp"
#include "support/console_session.hpp"

namespace {

using nlohmann::json;

// Spots on the test level where movement code tends to go wrong.
struct Spot {
    const char* name;
    float x, y, z;
};
constexpr Spot kSpots[] = {
    {"open ground", -15, 1, -5},
    {"shallow ramp", -20, 2.6f, 7},
    {"steep ramp", -12, 3.4f, 7.5f},
    {"stairs top", -4, 2.7f, 11.2f},
    {"ledge edge", 5.8f, 2.3f, 10},
    {"under the low ceiling", 8, 1, -10},
    {"low ceiling entrance", 8, 1, -13.2f},
    {"water", -20, 1, -15},
    {"ladder", -28.7f, 1.2f, -5},
    {"over the pit", 17, 3, 0},
    {"pit rim", 13.6f, 1, 0},
    {"pit floor", 17, -9, 0},
    {"static box", 0, 2.1f, -6},
    {"dynamic box", 2, 2.1f, -6},
    {"moving platform", -8, 1.6f, -20},
    {"wall corner", -29.3f, 1, 29.3f},
    {"high in the air", -15, 25, -5},
    {"high over the pit", 17, 40, 0},
};

constexpr const char* kButtons[] = {"Forward", "Back", "Left", "Right", "Lean Left", "Lean Right", "Zoom", "Jump",
                                    "Crouch", "Prone"};
constexpr const char* kTaps[] = {"Jump", "Crouch", "Prone", "Toggle Camera", "Pause", "Bullet Time", "Zoom",
                                 "Toggle Camera"};
constexpr const char* kAxes[] = {"Joystick Move X", "Joystick Move Y", "Joystick Look X", "Joystick Look Y"};
constexpr float kTimeScales[] = {0, 0.1f, 0.5f, 1, 1, 2};
// Counted for the run's summary line.
constexpr const char* kStatesSeen[] = {"crouched", "prone", "sprinting", "jumping", "climbing", "swimming", "zoomed"};

// The posture heights of the player rig's capsule.
constexpr float kStanding = 2.0f;
constexpr float kCrouching = 1.25f;
constexpr float kProne = 1.25f / 1.15f;
constexpr float kPitchLimit = 85;
constexpr float kHealCeiling = 100;
constexpr float kRiseLimit = 9.5f;  // the walker caps upward speed at 9 m/s
constexpr float kRunLimit = 12;     // sprinting is 9 m/s
constexpr float kSlabHalf = 0.5f;
constexpr float kPhysicsStep = 0.02f;

bool finite3(const json& v) {
    if (!v.is_array() || v.size() != 3) return false;
    for (const json& c : v)
        if (!c.is_number() || !std::isfinite(c.get<float>())) return false;
    return true;
}

bool in_pit(float x, float z) { return x > 13.8f && x < 20.2f && z > -3.2f && z < 3.2f; }

struct SoakCase {
    uint64_t seed;
    double game_seconds;
    bool killed_half_way;  // so the dead player's checks run whatever the dice say
};

void PrintTo(const SoakCase& c, std::ostream* os) {
    *os << "seed " << c.seed << ", " << c.game_seconds << " s" << (c.killed_half_way ? ", killed half-way" : "");
}

class PlayerSoakTest : public ::testing::TestWithParam<SoakCase> {
protected:
    void SetUp() override {
        mf::seed_all(GetParam().seed);
        game_.run("mission 1; level proving_ground; wait 1");
        mf::SceneObject* manager = game_.world().find("GP_Manager");
        ASSERT_NE(manager, nullptr);
        panel_ = manager->get<game::GP_manager>()->GPGameOver.GameOver.get();
        ASSERT_NE(panel_, nullptr);
        camera_ = game_.world().find("Main Camera");
        ASSERT_NE(camera_, nullptr);
    }

    std::string run(const std::string& script) {
        history_.push_back(script);
        if (history_.size() > 12) history_.pop_front();
        return game_.run(script);
    }
    json player() { return json::parse(game_.run("player"), nullptr, false); }
    float time_scale() { return std::stof(game_.run("timescale")); }

    std::string trail() const {
        std::ostringstream s;
        s << "seed " << GetParam().seed << ", step " << steps_ << ", last steps:";
        for (const std::string& h : history_) s << "\n  " << h;
        return s.str();
    }

    static std::string num(float v) {
        std::ostringstream s;
        s << v;
        return s.str();
    }

    // One random step a tester's thumbs could make (and a tester's console).
    std::string random_step(bool alive) {
        const auto seconds = [&] { return num(rng_.range(0.05f, 1.f)); };
        const auto pick = [&](auto& table) {
            return table[rng_.range(0, static_cast<int>(std::size(table)))];
        };
        int kind = rng_.range(0, 100);
        if (!alive && kind >= 70 && kind < 84) kind = 50;  // no teleports or time scales for the dead
        if (kind < 15) return std::string("hold ") + pick(kButtons) + " " + seconds();
        if (kind < 30) {
            // A full-length stick sprints; now and then hold it long enough to run out of breath.
            const float v = rng_.range(0, 3) == 0 ? 1.f : rng_.range(-1.f, 1.f);
            const std::string length = rng_.range(0, 8) == 0 ? "6" : seconds();
            return std::string("axis \"") + pick(kAxes) + "\" " + num(v) + " " + length;
        }
        if (kind < 42) {
            const float big = rng_.range(0, 4) == 0 ? 5000.f : 40.f;
            return "look " + num(rng_.range(-big, big)) + " " + num(rng_.range(-big, big));
        }
        if (kind < 55) return std::string("tap ") + pick(kTaps);
        if (kind < 62) return "frames " + std::to_string(rng_.range(1, 20));
        if (kind < 70) return "wait " + seconds();
        if (kind < 78) {
            const Spot& s = pick(kSpots);
            return "teleport " + num(s.x) + " " + num(s.y) + " " + num(s.z);
        }
        if (kind < 84) return "timescale " + num(pick(kTimeScales));
        if (kind < 90) return "damage " + num(rng_.range(0, 6) == 0 ? rng_.range(0.f, 60.f) : rng_.range(0.f, 8.f));
        return "heal " + num(rng_.range(0.f, 150.f));
    }

    void check_state(const json& p) {
        ASSERT_FALSE(p.is_discarded()) << trail();
        ASSERT_TRUE(finite3(p["position"])) << p.dump() << "\n" << trail();
        ASSERT_TRUE(finite3(p["velocity"])) << p.dump() << "\n" << trail();
        const mf::Vec3 cam = camera_->transform().position();
        ASSERT_TRUE(std::isfinite(cam.x) && std::isfinite(cam.y) && std::isfinite(cam.z)) << trail();

        const float x = p["position"][0].get<float>(), y = p["position"][1].get<float>(),
                    z = p["position"][2].get<float>();
        const float height = p["capsule_height"].get<float>();
        const float bottom = y - height / 2;
        const float floor = in_pit(x, z) ? -10.f : 0.f;
        // The floors are 1 m slabs: a body whose feet pass the middle of one
        // is pushed out below it. Short of that the feet may dip for a moment,
        // while a roof squeezes a body ducking under it or in the physics step
        // a fast landing first touches, and the settled check below is strict.
        const float landing_step = std::max(0.f, -p["velocity"][1].get<float>()) * kPhysicsStep;
        EXPECT_GT(bottom, floor - kSlabHalf - landing_step) << "fell through the floor: " << p.dump() << "\n"
                                                            << trail();
        EXPECT_LT(std::fabs(x), 30.f) << "left the walls: " << p.dump() << "\n" << trail();
        EXPECT_LT(std::fabs(z), 30.f) << "left the walls: " << p.dump() << "\n" << trail();
        // Nothing launches the body: rises are capped, and no run beats a sprint by much.
        const json& v = p["velocity"];
        const float vx = v[0].get<float>(), vy = v[1].get<float>(), vz = v[2].get<float>();
        EXPECT_LT(vy, kRiseLimit) << p.dump() << "\n" << trail();
        EXPECT_LT(std::sqrt(vx * vx + vz * vz), kRunLimit) << p.dump() << "\n" << trail();

        // Healing stops at a fixed 100 below the 200 maximum; only the killing
        // hit may leave the hit points below zero.
        const float hp = p["hitPoints"].get<float>();
        EXPECT_LE(hp, std::min(kHealCeiling, p["maximumHitPoints"].get<float>())) << p.dump() << "\n" << trail();
        EXPECT_EQ(hp < 1, p["dead"].get<bool>()) << p.dump() << "\n" << trail();
        if (!p["dead"].get<bool>()) {
            EXPECT_GE(hp, 0.f) << p.dump() << "\n" << trail();
        }

        const float pitch = p["pitch"].get<float>();
        EXPECT_GE(pitch, -kPitchLimit) << p.dump() << "\n" << trail();
        EXPECT_LE(pitch, kPitchLimit) << p.dump() << "\n" << trail();
        EXPECT_TRUE(std::isfinite(p["yaw"].get<float>())) << p.dump() << "\n" << trail();

        // Between postures the capsule grows and shrinks, never past them.
        EXPECT_GE(height, kProne - 1e-3f) << p.dump() << "\n" << trail();
        EXPECT_LE(height, kStanding + 1e-3f) << p.dump() << "\n" << trail();
    }

    // With no control held for a while, the capsule has the posture's height.
    void check_settled_posture() {
        if (!(time_scale() > 0)) return;
        run("wait 1.5");
        json before = player();
        run("wait 0.5");
        json p = player();
        // A long drop may still be under way, or the floor still pushing the
        // feet back out after a hard landing.
        for (int i = 0; i < 4 && !at_rest(before, p); ++i) {
            before = p;
            run("wait 0.5");
            p = player();
        }
        check_state(p);
        if (!at_rest(before, p)) return;  // swimming, climbing or carried
        const float x = p["position"][0].get<float>(), z = p["position"][2].get<float>();
        const float height = p["capsule_height"].get<float>();
        const float bottom = p["position"][1].get<float>() - height / 2;
        EXPECT_GT(bottom, (in_pit(x, z) ? -10.f : 0.f) - 0.05f) << "sunk into the floor: " << p.dump() << "\n" << trail();
        const bool dead = p["dead"].get<bool>();
        const float want = (dead || p["prone"].get<bool>()) ? kProne : p["crouched"].get<bool>() ? kCrouching : kStanding;
        EXPECT_NEAR(height, want, 1e-3f) << p.dump() << "\n" << trail();
    }

    // Grounded and still over half a second.
    static bool at_rest(const json& before, const json& p) {
        const json& v = p["velocity"];
        const float speed = std::sqrt(v[0].get<float>() * v[0].get<float>() + v[1].get<float>() * v[1].get<float>() +
                                      v[2].get<float>() * v[2].get<float>());
        float moved = 0;
        for (int i = 0; i < 3; ++i)
            moved = std::max(moved, std::fabs(p["position"][i].get<float>() - before["position"][i].get<float>()));
        return p["grounded"].get<bool>() && speed < 0.1f && moved < 0.005f;
    }

    int panel_shows() {
        const bool shown = panel_->active_self();
        if (shown && !panel_was_shown_) ++panel_shows_;
        panel_was_shown_ = shown;
        return panel_shows_;
    }

    mf::test::ConsoleSession game_;
    mf::Rng rng_{GetParam().seed};
    mf::SceneObject* panel_ = nullptr;
    mf::SceneObject* camera_ = nullptr;
    std::deque<std::string> history_;
    int steps_ = 0;
    int panel_shows_ = 0;
    bool panel_was_shown_ = false;
};

TEST_P(PlayerSoakTest, RandomPlayKeepsThePlayerSound) {
    const double dt = game_.session().console().frame_dt();
    const int frame_budget = static_cast<int>(GetParam().game_seconds / dt);
    const int start_frame = static_cast<int>(game_.world().clock().frame_count);
    bool died = false;
    json at_death;
    std::map<std::string, int> seen;
    int dollars_after_panel = 0;

    int frames_left = frame_budget;
    int last_frame = start_frame;
    while (frames_left > 0) {
        ++steps_;
        const bool frozen = !(time_scale() > 0);
        const json before = player();
        std::string step = !died && GetParam().killed_half_way && frames_left < frame_budget / 2
                               ? std::string("damage 500")
                               : random_step(!died);
        run(step);
        const int frame = static_cast<int>(game_.world().clock().frame_count);
        frames_left -= frame - last_frame;
        last_frame = frame;
        json p = player();
        check_state(p);
        if (HasFatalFailure()) return;
        if (frozen && !(time_scale() > 0) && step.rfind("teleport", 0) != 0) {
            // While the game is frozen no control moves or turns the player.
            EXPECT_EQ(p["position"], before["position"]) << p.dump() << "\n" << trail();
            EXPECT_EQ(p["yaw"], before["yaw"]) << p.dump() << "\n" << trail();
            EXPECT_EQ(p["pitch"], before["pitch"]) << p.dump() << "\n" << trail();
            ++seen["frozen"];
        }
        for (const char* state : kStatesSeen)
            if (p[state] == true) ++seen[state];
        if (p["camera"] == "third") ++seen["third person"];

        if (!died && p["dead"].get<bool>()) {
            // Death: the failure panel follows a second later, once the game runs.
            died = true;
            if (!panel_->active_self()) {
                // Frozen by the pause key or the console: run the game on.
                if (!(time_scale() > 0)) run("tap Pause");
                if (!(time_scale() > 0)) run("timescale 1");
                run("wait 1.2");
            }
            ASSERT_TRUE(panel_->active_self()) << trail();
            at_death = player();
            dollars_after_panel = game::PlayerPref::TotalDoller;
            // A quarter of a minute of pressing buttons on the panel is enough.
            frames_left = std::min(frames_left, static_cast<int>(15 / dt));
            last_frame = static_cast<int>(game_.world().clock().frame_count);
            continue;
        }
        if (died) {
            // Nothing a dead player does moves it, turns it or runs the game on.
            EXPECT_EQ(p["position"], at_death["position"]) << p.dump() << "\n" << trail();
            EXPECT_EQ(p["yaw"], at_death["yaw"]) << p.dump() << "\n" << trail();
            EXPECT_EQ(p["pitch"], at_death["pitch"]) << p.dump() << "\n" << trail();
            EXPECT_EQ(time_scale(), 0.f) << trail();
            EXPECT_TRUE(p["dead"].get<bool>()) << trail();
        }
        EXPECT_LE(panel_shows(), 1) << trail();
        if (!died && rng_.range(0, 10) == 0) check_settled_posture();
        if (HasFailure()) return;
    }
    if (died) {
        EXPECT_EQ(game::PlayerPref::TotalDoller, dollars_after_panel) << "paid twice\n" << trail();
        EXPECT_TRUE(panel_->active_self()) << trail();
    }
    const int frames = static_cast<int>(game_.world().clock().frame_count) - start_frame;
    std::cout << "seed " << GetParam().seed << ": " << steps_ << " steps, " << frames << " frames"
              << (died ? ", died" : "") << "; steps seen";
    for (const auto& [state, n] : seen) std::cout << ' ' << state << ' ' << n;
    std::cout << '\n';
}

// Four seeds of a minute of play each; two are killed half-way (others may
// die of their own accord) and go on pressing buttons on the failure panel.
INSTANTIATE_TEST_SUITE_P(Seeds, PlayerSoakTest,
                         ::testing::Values(SoakCase{1, 60, false}, SoakCase{7, 60, true}, SoakCase{42, 60, false},
                                           SoakCase{1234, 60, true}),
                         [](const auto& info) { return "seed_" + std::to_string(info.param.seed); });

}  // namespace
