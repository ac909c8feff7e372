/*
 * Bakes a navmesh from a small hand-built level and checks how agents, obstacles and direct path
 * queries behave on it. The fixture builds the geometry under one root object; a test then calls
 * bake(), spawns what it needs, and either reads the result at once or steps 60 Hz frames with
 * run(). Paths, snapping and enabling an obstacle are checked without a frame in between, while
 * walking and a moved obstacle are checked after stepping. The bake cache test stands apart: it
 * uses its own world, a level template written to disk, and a cache shared by the whole process.
 */
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/base/log.hpp"
#include "engine/core/world.hpp"
#include "engine/geometry/primitive.hpp"
#include "engine/navigation/nav_mesh_agent.hpp"
#include "engine/navigation/nav_mesh_obstacle.hpp"
#include "engine/navigation/navigation.hpp"
#include "engine/navigation/navigation_types.hpp"
#include "engine/scene/template.hpp"
#include "support/test_world.hpp"

namespace mf {
namespace {

constexpr double kFrame = 1.0 / 60.0;
constexpr float kDeg = 3.14159265f / 180.f;

// Height is left out, so small differences between mesh and floor height do not count as distance.
float horizontal_distance(Vec3 a, Vec3 b) { return std::hypot(a.x - b.x, a.z - b.z); }

// A 20 x 20 m floor (top at y = 0) with:
//  - a blocking wall along x = 0 from z = -10 to z = 2 (the way round is north of it),
//  - a 30 degree ramp (x -8..-4) and a 50 degree ramp (x 4..8), both rising from z = 2 to z = 8,
//  - a walkable block 3 m tall at (6, -6): its top is an island nobody can climb to.
class NavigationTest : public ::testing::Test {
protected:
    // All solids are parented to level_, because that root is what bake() hands to the navigation
    // system.
    NavigationTest() : world_(content_dir()) {
        register_geometry_types();
        register_navigation_types();
        level_ = &world_.create_object("Level");
        // The box is 1 m thick and centred at y = -0.5, which puts its top at 0.
        add_solid("Floor", PrimitiveShape::box, {20, 1, 20}, {0, -0.5f, 0}, true);
        // Non-walkable still means solid: the wall's 12 m length centred on z = -4 blocks z = -10
        // to 2.
        add_solid("Wall", PrimitiveShape::box, {0.5f, 3, 12}, {0, 1.5f, -4}, false);
        add_ramp("Ramp30", 30, -6);
        add_ramp("Ramp50", 50, 6);
        add_solid("Island", PrimitiveShape::box, {3, 3, 3}, {6, 1.5f, -6}, true);
    }

    static std::filesystem::path content_dir() { return std::filesystem::path(::testing::TempDir()) / "nav_content"; }

    void add_solid(std::string name, PrimitiveShape shape, Vec3 size, Vec3 pos, bool walkable) {
        SceneObject& o = world_.create_object(std::move(name), level_);
        o.transform().set_position(pos);
        auto* p = o.add_component<Primitive>();
        p->shape = shape;
        p->size = size;
        p->walkable = walkable;
    }
    void add_ramp(std::string name, float degrees, float x) {
        // The rise over a 6 m run, about 3.46 m at 30 degrees and 7.15 m at 50. Placing the centre
        // at h / 2 rests the base on the floor.
        const float h = 6.f * std::tan(degrees * kDeg);
        add_solid(std::move(name), PrimitiveShape::wedge, {4, h, 6}, {x, h / 2, 5}, true);
    }
    // Halfway along the run the surface is at half height, hence 3 m instead of 6: about 1.73 m
    // for the 30 degree ramp.
    static Vec3 ramp_middle(float degrees, float x) { return {x, 3.f * std::tan(degrees * kDeg), 5}; }

    Navigation& bake() {
        Navigation& nav = navigation();
        // EXPECT and not ASSERT, because a fatal assertion can only be used in a function
        // returning void.
        EXPECT_TRUE(nav.bake_level(*level_));
        return nav;
    }

    NavMeshAgent& spawn_agent(Vec3 at, std::string name = "Agent") {
        SceneObject& o = world_.create_object(std::move(name));
        // The position is set before the agent component is added, since the agent looks for the
        // mesh as soon as it exists. The other order would snap it from the object's default
        // position.
        o.transform().set_position(at);
        return *o.add_component<NavMeshAgent>();
    }

    NavMeshObstacle& spawn_obstacle(Vec3 at, Vec3 size, float yaw = 0, bool enabled = true) {
        SceneObject& o = world_.create_object("Obstacle");
        o.transform().set_position(at);
        o.transform().set_euler({0, yaw, 0});
        auto* ob = o.add_component<NavMeshObstacle>();
        // Switched off while the size is set, so that carving begins with the final box and not
        // the default one.
        ob->set_enabled(false);
        ob->size = size;
        ob->set_enabled(enabled);
        return *ob;
    }

    void run(double seconds) {
        // The cast drops a partial frame, so a run may be slightly shorter than asked for.
        for (int i = 0; i < static_cast<int>(seconds / kFrame); ++i) world_.step_frame(kFrame);
    }

    test::TestWorld world_;
    SceneObject* level_ = nullptr;
};

TEST_F(NavigationTest, WalkableSurfacesFollowSlopeAndFlags) {
    const Navigation& nav = bake();
    struct Case {
        const char* what;
        Vec3 point;
        bool walkable;
    };
    const Case cases[] = {
        {"open floor", {-5, 0, -5}, true},
        {"30 degree ramp", ramp_middle(30, -6), true},
        {"50 degree ramp", ramp_middle(50, 6), false},
        {"top of the non-walkable wall", {0, 3, -4}, false},
        {"top of the walkable block", {6, 3, -6}, true},
        {"floor right next to the wall (agent radius)", {-0.3f, 0, -4}, false},
    };
    for (const Case& c : cases) {
        // The small search range keeps a neighbouring surface from answering for the point asked
        // about, such as the floor under a ramp.
        const std::optional<NavPoint> p = nav.snap(c.point, 0.1f, 0.3f);
        EXPECT_EQ(p.has_value(), c.walkable) << c.what;
        // Positions come back in our coordinates, not mirrored.
        if (p) {
            EXPECT_LT(horizontal_distance(p->position, c.point), 0.11f) << c.what;
        }
    }
}

TEST_F(NavigationTest, AgentSnapsOntoMeshOnlyWithinTolerance) {
    bake();
    struct Case {
        Vec3 spawn;
        bool on_mesh;
    };
    const Case cases[] = {
        {{-5, 0.5f, -5}, true},    // just above the floor
        {{-5, 1.9f, -5}, true},    // inside 2 m vertically
        {{-5, 2.5f, -5}, false},   // too high
        {{-10.4f, 0, -5}, true},   // past the floor edge, within 1 m of the mesh
        {{-11.2f, 0, -5}, false},  // too far out
    };
    for (const Case& c : cases) {
        NavMeshAgent& a = spawn_agent(c.spawn);
        EXPECT_EQ(a.is_on_navmesh(), c.on_mesh) << c.spawn.x << "," << c.spawn.y;
        if (c.on_mesh) {
            EXPECT_NEAR(a.object().transform().position().y, 0.f, 0.05f) << "snapped onto the floor";
        } else {
            // Exact comparison, because a failed snap must not write the position at all.
            EXPECT_EQ(a.object().transform().position(), c.spawn) << "an off-mesh agent stays put";
        }
    }
}

TEST_F(NavigationTest, NoNavmeshMeansOffMesh) {
    // Spawned before any bake on purpose, to cover agents that are enabled before their level has
    // a mesh.
    NavMeshAgent& a = spawn_agent({-5, 0, -5});
    EXPECT_FALSE(a.is_on_navmesh());
    // A mesh arriving later picks up the agents already enabled.
    bake();
    EXPECT_TRUE(a.is_on_navmesh());
}

TEST_F(NavigationTest, DestinationGivesPathAtOnce) {
    bake();
    NavMeshAgent& a = spawn_agent({-5, 0, -5});

    // No frame is stepped before the checks below, so the path must be ready when this returns.
    ASSERT_TRUE(a.set_destination({3, 0, -5}));
    EXPECT_TRUE(a.has_path());
    EXPECT_FALSE(a.path_partial());
    const std::vector<Vec3> corners = a.path_corners();
    ASSERT_GE(corners.size(), 3u) << "the wall forces a turn";
    // The straight line is 8 m. Going by the wall's end at (0, 2) is about 8.6 + 7.6 = 16.2 m, so
    // 15 tells the two routes apart.
    EXPECT_GT(a.remaining_distance(), 15.f) << "round the north end of the wall, not through it";
    for (const Vec3& c : corners) {
        if (std::abs(c.x) < 0.4f) {
            EXPECT_GT(c.z, 2.f) << "crosses x = 0 only past the wall";
        }
    }

    // The island is unreachable: the path ends as near to it as the floor allows.
    ASSERT_TRUE(a.set_destination({6, 3, -6}));
    EXPECT_TRUE(a.has_path());
    EXPECT_TRUE(a.path_partial());
    // The destination read back is the reachable floor point, not the requested one 3 m up.
    EXPECT_NEAR(a.destination().y, 0.f, 0.15f);

    // A refused destination also drops the path from the call before, unlike a failed warp, which
    // keeps it.
    EXPECT_FALSE(a.set_destination({40, 0, 40})) << "nowhere near the mesh";
    EXPECT_FALSE(a.has_path());
}

TEST_F(NavigationTest, AgentArrivesWithinTenCentimetres) {
    bake();
    NavMeshAgent& a = spawn_agent({-5, 0, -5});
    const Vec3 goal{-2, 0, -1};
    ASSERT_TRUE(a.set_destination(goal));
    world_.step_frame(kFrame);
    // One frame is enough to start moving; the speed is checked here because it is back to exactly
    // zero after arrival.
    EXPECT_GT(length(a.velocity()), 0.f);
    run(5);
    const Vec3 at = a.object().transform().position();
    EXPECT_LT(horizontal_distance(at, goal), 0.1f);
    EXPECT_NEAR(at.y, goal.y, 0.1f);
    EXPECT_NEAR(a.remaining_distance(), 0.f, 0.1f);
    EXPECT_EQ(a.velocity(), Vec3(0.f));
    // The goal is 3 m along +X and 4 m along +Z, a heading of about 37 degrees.
    EXPECT_GT(a.object().transform().euler().y, 0.f) << "turned toward +X while walking";
}

TEST_F(NavigationTest, StoppingDistanceEndsShort) {
    bake();
    NavMeshAgent& a = spawn_agent({-5, 0, -5});
    a.stopping_distance = 2;
    const Vec3 goal{-5, 0, 1};
    ASSERT_TRUE(a.set_destination(goal));
    run(5);
    const float d = horizontal_distance(a.object().transform().position(), goal);
    // The walk is 6 m and should end about 2 m short. The lower limit catches an agent that
    // ignores the setting, the upper one an agent that stops too early.
    EXPECT_GT(d, 1.5f);
    EXPECT_LT(d, 2.2f);
}

TEST_F(NavigationTest, AgentsWalkingHeadOnPassEachOther) {
    bake();
    NavMeshAgent& a = spawn_agent({-5, 0, -8}, "A");
    NavMeshAgent& b = spawn_agent({-5, 0, 0}, "B");
    ASSERT_TRUE(a.set_destination({-5, 0, 0}));
    ASSERT_TRUE(b.set_destination({-5, 0, -8}));
    float closest = 1e9f;
    // Steps frame by frame instead of using run(), because the closest approach happens midway and
    // would be missed at the end.
    for (int i = 0; i < 8 * 60; ++i) {
        world_.step_frame(kFrame);
        closest = std::min(closest, horizontal_distance(a.object().transform().position(),
                                                        b.object().transform().position()));
    }
    EXPECT_GT(closest, 0.5f) << "two 0.4 m agents never walk through each other";
    EXPECT_LT(horizontal_distance(a.object().transform().position(), {-5, 0, 0}), 0.1f);
    EXPECT_LT(horizontal_distance(b.object().transform().position(), {-5, 0, -8}), 0.1f);
}

TEST_F(NavigationTest, StopHoldsAndResumeContinues) {
    bake();
    NavMeshAgent& a = spawn_agent({-5, 0, -5});
    const Vec3 goal{-5, 0, 1};
    ASSERT_TRUE(a.set_destination(goal));
    run(0.5);
    a.stop();
    EXPECT_TRUE(a.is_stopped());
    EXPECT_TRUE(a.has_path()) << "stopping keeps the path";
    const Vec3 held = a.object().transform().position();
    run(1);
    // Allows a centimetre of settling after the stop.
    EXPECT_LT(distance(a.object().transform().position(), held), 0.01f);
    a.resume();
    EXPECT_FALSE(a.is_stopped());
    run(4);
    EXPECT_LT(horizontal_distance(a.object().transform().position(), goal), 0.1f);
}

TEST_F(NavigationTest, TimeScaleZeroFreezesAgents) {
    bake();
    NavMeshAgent& a = spawn_agent({-5, 0, -5});
    ASSERT_TRUE(a.set_destination({-5, 0, 1}));
    run(0.25);
    world_.set_time_scale(0);
    world_.step_frame(kFrame);  // the new scale applies from this frame
    // Sampled after the extra frame, so movement from before the new scale took hold is not
    // counted. From here the position must match exactly.
    const Vec3 frozen = a.object().transform().position();
    run(1);
    EXPECT_EQ(a.object().transform().position(), frozen);
    world_.set_time_scale(1);
    run(0.25);
    EXPECT_GT(distance(a.object().transform().position(), frozen), 0.1f);
}

TEST_F(NavigationTest, CallsOnDisabledOrOffMeshAgentsAreSilent) {
    bake();
    // 6 m above the floor is well beyond the 2 m vertical snap range.
    NavMeshAgent& off = spawn_agent({-5, 6, -5}, "OffMesh");
    NavMeshAgent& disabled = spawn_agent({5, 0, 5}, "Disabled");
    disabled.set_enabled(false);
    ASSERT_FALSE(off.is_on_navmesh());
    ASSERT_FALSE(disabled.is_on_navmesh());

    // Capture starts after the setup, so only output from the calls under test is counted.
    LogCapture log;
    for (NavMeshAgent* a : {&off, &disabled}) {
        const Vec3 before = a->object().transform().position();
        EXPECT_FALSE(a->set_destination({-2, 0, -1}));
        a->stop();
        a->resume();
        EXPECT_FALSE(a->has_path());
        // stop() on such an agent must not be remembered, or it would stand still once it joined
        // the mesh.
        EXPECT_FALSE(a->is_stopped());
        EXPECT_EQ(a->remaining_distance(), 0.f);
        EXPECT_EQ(a->velocity(), Vec3(0.f));
        EXPECT_TRUE(a->path_corners().empty());
        run(0.5);
        EXPECT_EQ(a->object().transform().position(), before);
    }
    // The target is a good mesh point, so the refusal comes from the agent being disabled.
    EXPECT_FALSE(disabled.warp({-5, 0, -5}));
    EXPECT_FALSE(disabled.is_on_navmesh());
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(NavigationTest, DisablingLeavesCrowdAndReenablingSnapsAgain) {
    Navigation& nav = bake();
    NavMeshAgent& a = spawn_agent({-5, 0, -5});
    ASSERT_TRUE(a.set_destination({-5, 0, 1}));
    EXPECT_EQ(nav.crowd_agent_count(), 1);

    a.set_enabled(false);
    EXPECT_EQ(nav.crowd_agent_count(), 0);
    EXPECT_FALSE(a.has_path());

    // Moved while disabled to 1.2 m above the floor, so enabling has to snap from the new place
    // rather than restore the old one.
    a.object().transform().set_position({3, 1.2f, 3});
    a.set_enabled(true);
    EXPECT_TRUE(a.is_on_navmesh());
    EXPECT_NEAR(a.object().transform().position().y, 0.f, 0.15f);
    EXPECT_EQ(nav.crowd_agent_count(), 1);

    a.object().set_active(false);
    EXPECT_EQ(nav.crowd_agent_count(), 0);
    a.object().set_active(true);
    EXPECT_EQ(nav.crowd_agent_count(), 1);

    world_.destroy(&a.object());
    // The object itself goes at the end of the frame, but other agents must stop avoiding it right
    // away. After the next step the reference is dead and only the count may be read.
    EXPECT_EQ(nav.crowd_agent_count(), 0) << "leaves as soon as the destroy is requested";
    world_.step_frame(kFrame);
    EXPECT_EQ(nav.crowd_agent_count(), 0);
}

TEST_F(NavigationTest, WarpMovesOntoMeshAndDropsPath) {
    bake();
    NavMeshAgent& a = spawn_agent({-5, 0, -5});
    ASSERT_TRUE(a.set_destination({-5, 0, 1}));
    // A failed warp changes nothing, so the path survives; a successful one clears it, since it
    // started from the old place.
    EXPECT_FALSE(a.warp({-5, 6, -5})) << "no mesh there";
    EXPECT_TRUE(a.has_path());
    EXPECT_TRUE(a.warp({3, 0, 3}));
    EXPECT_FALSE(a.has_path());
    EXPECT_LT(horizontal_distance(a.object().transform().position(), {3, 0, 3}), 0.01f);
}

TEST_F(NavigationTest, ObstacleCarvesWhileLive) {
    Navigation& nav = bake();
    const Vec3 from{-5, 0, -8}, to{-5, 0, 0};
    const std::optional<NavPath> open = nav.find_path(from, to);
    ASSERT_TRUE(open);
    EXPECT_NEAR(open->length, 8.f, 0.2f);

    // The box covers x = -8 to -2 and leaves a way round on both sides. Passing an end means 3 m
    // sideways and 4 m along for each half, so at least 2 * 5 = 10 m instead of 8.
    NavMeshObstacle& block = spawn_obstacle({-5, 1, -4}, {6, 2, 0.5f}, 0, false);
    EXPECT_FALSE(block.carving());
    block.set_enabled(true);  // at run time
    EXPECT_TRUE(block.carving());
    // Queried without stepping a frame, so enabling must carve at once.
    const std::optional<NavPath> around = nav.find_path(from, to);
    ASSERT_TRUE(around);
    EXPECT_GT(around->length, open->length + 0.5f);
    EXPECT_FALSE(nav.snap({-5, 0, -4}, 0.1f, 0.3f)) << "the box's footprint is gone";

    // An agent walking the same way goes round too, and still gets there.
    NavMeshAgent& a = spawn_agent(from);
    ASSERT_TRUE(a.set_destination(to));
    EXPECT_GT(a.remaining_distance(), open->length + 0.5f);
    run(6);
    EXPECT_LT(horizontal_distance(a.object().transform().position(), to), 0.1f);

    block.set_enabled(false);
    const std::optional<NavPath> again = nav.find_path(from, to);
    ASSERT_TRUE(again);
    EXPECT_NEAR(again->length, open->length, 0.05f);

    // Moving it carves the new place and gives the old one back.
    block.set_enabled(true);
    // Confirms that the second spot is open beforehand; otherwise the later check there would
    // prove nothing.
    EXPECT_TRUE(nav.snap({5, 0, -1}, 0.1f, 0.3f));
    block.object().transform().set_position({5, 1, -1});
    // The move is picked up during a frame, so the mesh is only queried after one.
    world_.step_frame(kFrame);
    EXPECT_TRUE(nav.snap({-5, 0, -4}, 0.1f, 0.3f));
    EXPECT_FALSE(nav.snap({5, 0, -1}, 0.1f, 0.3f));

    world_.destroy(&block.object());
    world_.step_frame(kFrame);
    EXPECT_NEAR(nav.find_path(from, to)->length, open->length, 0.05f) << "a destroyed obstacle stops carving";
}

TEST_F(NavigationTest, ObstacleYawTurnsTheCarvedBox) {
    const Navigation& nav = bake();
    // A long thin box turned 30 degrees: its +X end swings toward -Z.
    spawn_obstacle({-5, 1, -4}, {8, 2, 0.4f}, 30);
    // At 30 degrees this is about (0.87, 0, -0.5), so the probe 3 m out is near (-2.4, 0, -5.5).
    // The mirrored probe near (-2.4, 0, -2.5) must stay open, which catches a yaw applied with the
    // wrong sign.
    const Vec3 along{std::cos(30 * kDeg), 0, -std::sin(30 * kDeg)};
    const Vec3 mirrored{along.x, 0, -along.z};
    EXPECT_FALSE(nav.snap(Vec3{-5, 0, -4} + 3.f * along, 0.1f, 0.3f));
    EXPECT_TRUE(nav.snap(Vec3{-5, 0, -4} + 3.f * mirrored, 0.1f, 0.3f));
}

TEST_F(NavigationTest, FindPathNeedsBothEndsNearTheMesh) {
    Navigation& nav = bake();
    EXPECT_FALSE(nav.find_path({-5, 6, -5}, {-2, 0, -1}));
    EXPECT_FALSE(nav.find_path({-5, 0, -5}, {40, 0, 0}));
    const std::optional<NavPath> p = nav.find_path({-5, 0, -5}, {-2, 0, -1});
    ASSERT_TRUE(p);
    // 3 m across and 4 m along give a straight 5 m path, whose corners are just its two ends.
    EXPECT_NEAR(p->length, 5.f, 0.2f);
    EXPECT_EQ(p->corners.size(), 2u);
}

TEST(NavigationBakeCache, TemplateInstancesReuseTheBake) {
    const auto dir = std::filesystem::path(::testing::TempDir()) / "nav_cache_content";
    // The folder has to exist first, because opening an output file does not create directories.
    std::filesystem::create_directories(dir / "levels");
    // The stream is a temporary that closes at the end of this statement, so the file is complete
    // before the template is loaded.
    std::ofstream(dir / "levels" / "nav_cache.json") << R"({"root": {"name": "CacheLevel", "children": [
        {"name": "Floor", "transform": {"position": [0, -0.5, 0]},
         "components": [{"type": "Primitive", "shape": "Box", "size": [10, 1, 10]}]}]}})";
    test::TestWorld w{dir};
    register_geometry_types();
    register_navigation_types();
    // Other tests in the same process may have filled the cache, which would upset both the first
    // from_cache() check and the final count.
    clear_navmesh_cache();

    auto tpl = w.templates().load("levels/nav_cache.json");
    ASSERT_TRUE(tpl);
    SceneObject* first = w.instantiate(*tpl);
    ASSERT_TRUE(first);
    auto baked = bake_navmesh(w, *first);
    ASSERT_TRUE(baked);
    EXPECT_FALSE(baked->from_cache());

    // Same template and same placement as the first, so the bake can be shared although the
    // objects are different.
    SceneObject* second = w.instantiate(*tpl);
    auto reused = bake_navmesh(w, *second);
    ASSERT_TRUE(reused);
    EXPECT_TRUE(reused->from_cache());

    second->transform().set_position({30, 0, 0});
    auto moved = bake_navmesh(w, *second);
    ASSERT_TRUE(moved);
    EXPECT_FALSE(moved->from_cache()) << "a level placed elsewhere bakes anew";
    // One entry for the level at the origin and one for the moved copy; the reused bake added
    // none.
    EXPECT_EQ(navmesh_cache_size(), 2u);
}

}  // namespace
}  // namespace mf

namespace mf {
namespace {

// Queries from scripts and the console may carry NaN or far-off points; they
// find nothing instead of handing Detour values it cannot bound.
TEST_F(NavigationTest, NonFiniteAndFarPointsFindNoPath) {
    Navigation& nav = bake();
    const float nan = std::nanf("");
    const float inf = INFINITY;
    const Vec3 good{-5, 0, -5};
    // The large finite values matter as much as NaN and infinity: they pass an isfinite check, but
    // squaring 1e30 already overflows float.
    const Vec3 bad[] = {{nan, 0, 0}, {0, nan, 0}, {0, 0, inf}, {-inf, 0, 0}, {3e38f, 0, 0}, {0, -3e38f, 3e38f},
                        {1e30f, 1e30f, 1e30f}};
    for (const Vec3& p : bad) {
        SCOPED_TRACE(testing::Message() << p.x << " " << p.y << " " << p.z);
        EXPECT_FALSE(nav.snap(p).has_value());
        // Both directions are tried, because the start and the end of a path are each looked up on
        // the mesh.
        EXPECT_FALSE(nav.find_path(p, good).has_value());
        EXPECT_FALSE(nav.find_path(good, p).has_value());
    }
    NavMeshAgent& a = spawn_agent(good);
    run(0.1);
    ASSERT_TRUE(a.is_on_navmesh());
    // The agent is on the mesh by now, so each refusal is due to the point and not to the agent's
    // state.
    for (const Vec3& p : bad) EXPECT_FALSE(a.set_destination(p));
    run(0.5);
    const Vec3 at = a.object().transform().position();
    // A single bad value reaching the crowd could spread into the position through later updates,
    // so the agent is run for a while before this check.
    EXPECT_TRUE(std::isfinite(at.x) && std::isfinite(at.y) && std::isfinite(at.z));
    EXPECT_LT(horizontal_distance(at, good), 0.5f);
}

}  // namespace
}  // namespace mf
