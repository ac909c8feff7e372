// The test level as testers reach it through the console: rays, overlaps,
// paths, a dropped crate and a walking agent.
#include <gtest/gtest.h>

#include "engine/core/world.hpp"
#include "engine/navigation/nav_mesh_agent.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/rigidbody.hpp"
#include "support/console_session.hpp"

namespace {

class ProvingGroundTest : public ::testing::Test {
protected:
    void SetUp() override { run("mission 1; level proving_ground; frames 2"); }

    std::string run(std::string_view script) { return game_.run(script); }
    mf::World& world() { return game_.world(); }

    mf::test::ConsoleSession game_;
};

TEST_F(ProvingGroundTest, ConsoleQueriesAnswerOnTheLevel) {
    struct Case {
        const char* command;
        const char* expected;
    } cases[] = {
        {"ray 2 5 0 0 -1 0", "proving_ground/Ground/Ground West point 2 0 0 distance 5 normal 0 1 0"},
        {"ray 0 5 0 0 -1 0", "FPS Player point 0 2 0 distance 3 normal 0 1 0"},  // the player stands at the start
        // Starting inside the player's capsule, the ray skips it.
        {"ray 0 1 0 0 0 1", "proving_ground/Walls/Wall North point 0 1 30 distance 30 normal 0 0 -1"},
        {"ray 0 1 0 0 0 1 10", "none"},  // out of reach
        {"ray 0 1 0 0 0 0", "none"},     // no direction
        {"overlap 2 -0.2 0 0.5", "proving_ground/Ground/Ground West"},
        {"path 17 -10 0 0 0.1 0", "none"},  // nothing climbs out of the pit
    };
    for (const Case& c : cases) EXPECT_EQ(run(c.command), c.expected) << c.command;
    const std::string path = run("path 0 0.1 0 5 0.1 -20");
    EXPECT_EQ(path.rfind("ok ", 0), 0u) << path;
}

TEST_F(ProvingGroundTest, DroppedCrateComesToRestOnTheGround) {
    const std::string name = run("spawn templates/props/crate.json 4 3 -2");
    mf::SceneObject* crate = world().find(name);
    ASSERT_NE(crate, nullptr);
    run("wait 4");
    const mf::Vec3 p = crate->transform().position();
    EXPECT_NEAR(p.y, 0.5f, 0.05f);
    EXPECT_NEAR(p.x, 4.f, 0.1f);
    EXPECT_LT(mf::length(crate->get<mf::Rigidbody>()->velocity()), 0.05f);
}

TEST_F(ProvingGroundTest, AgentWalksToItsDestination) {
    const std::string name = run("spawn templates/test/walker.json 0 0 5");
    mf::SceneObject* walker = world().find(name);
    ASSERT_NE(walker, nullptr);
    run("frames 1");
    auto* agent = walker->get<mf::NavMeshAgent>();
    ASSERT_TRUE(agent->is_on_navmesh());
    const mf::Vec3 goal{5, 0, -20};
    ASSERT_TRUE(agent->set_destination(goal));
    EXPECT_TRUE(agent->has_path());
    run("wait 15");
    const mf::Vec3 p = walker->transform().position();
    EXPECT_LT(mf::distance({p.x, 0, p.z}, {goal.x, 0, goal.z}), 0.1f);
}

}  // namespace

// A process may run one session after another (benchmarks, tools): the level
// built in the second one gets its navmesh from the second world.
TEST(ProvingGroundSessions, ALaterSessionBuildsTheLevelToo) {
    {
        mf::test::ConsoleSession first;
        first.run("mission 1; level proving_ground");
    }
    mf::test::ConsoleSession second;
    second.run("mission 1; level proving_ground; frames 1");
    EXPECT_EQ(second.run("path 0 0.1 0 5 0.1 -20").rfind("ok ", 0), 0u);
}
