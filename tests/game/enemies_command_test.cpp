// Friendly NPCs on the player's word: follow and stay on use (once per half
// second, a joke after many quick uses), the order to a point for followers
// only, and escort triggers that lead an NPC step by step.
#include <string>

#include <gtest/gtest.h>

#include "engine/core/world.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/shapes.hpp"
#include "game/enemies/AI.hpp"
#include "game/enemies/MoveTrigger.hpp"
#include "game/enemies/NPCRegistry.hpp"
#include "enemy_yard.hpp"

namespace {

using game::AI;
using test::EnemyYard;

constexpr const char* kAlly = "templates/npcs/ally.json";

void watch_post(AI& ai) { ai.standWatch = true; }

float flat_distance(mf::Vec3 a, mf::Vec3 b) { return std::hypot(a.x - b.x, a.z - b.z); }

bool starts_with(const std::string& s, const std::string& prefix) { return s.rfind(prefix, 0) == 0; }

// Used once the ally follows; used again it stays where it stands, whatever
// the player does. A second use within half a second changes nothing.
TEST(NpcCommand, AnAllyFollowsOnUseAndStaysOnTheNext) {
    EnemyYard yard;
    yard.rig().teleport({0, 1, 0});
    AI& ally = yard.spawn({0, 0, 10}, 180, watch_post, kAlly);
    yard.step(1);
    ally.CommandNPC();
    EXPECT_TRUE(ally.followPlayer);
    EXPECT_TRUE(starts_with(ally.last_line(), "ally_follow_")) << ally.last_line();
    ally.CommandNPC();
    EXPECT_TRUE(ally.followPlayer) << "twice within 0.5 s toggles once";

    yard.rig().teleport({12, 1, -6});
    yard.step(8);
    EXPECT_LT(flat_distance(ally.object().transform().position(), yard.rig().position()), ally.pickNextDestDist + 0.6f);

    ally.CommandNPC();
    EXPECT_FALSE(ally.followPlayer);
    EXPECT_TRUE(starts_with(ally.last_line(), "ally_stay_")) << ally.last_line();
    const mf::Vec3 post = ally.object().transform().position();
    yard.rig().teleport({-15, 1, -15});
    yard.step(5);
    EXPECT_LT(flat_distance(ally.object().transform().position(), post), 0.6f) << "it stays put";

    // Neither an enemy nor a friend that does not follow on use takes the word.
    AI& zombie = yard.spawn({8, 0, 10}, 0, [](AI& ai) {
        watch_post(ai);
        ai.followOnUse = true;
    });
    AI& guard = yard.spawn({-8, 0, 10}, 0, [](AI& ai) {
        watch_post(ai);
        ai.followOnUse = false;
    }, kAlly);
    yard.step(1);
    zombie.CommandNPC();
    guard.CommandNPC();
    EXPECT_FALSE(zombie.followPlayer);
    EXPECT_FALSE(guard.followPlayer);
}

// More than `jokeActivate` uses, each within half a second of the last, tell the joke.
TEST(NpcCommand, ManyQuickUsesTellAJoke) {
    EnemyYard yard;
    yard.rig().teleport({0, 1, 0});
    AI& ally = yard.spawn({0, 0, 10}, 180, [](AI& ai) {
        watch_post(ai);
        ai.jokeFx = {"ally_move_2"};
        ai.jokeActivate = 5;
    }, kAlly);
    yard.step(1);
    for (int i = 0; i < 5; ++i) {
        ally.CommandNPC();
        yard.step(0.3);
    }
    EXPECT_NE(ally.last_line(), "ally_move_2");
    ally.CommandNPC();
    EXPECT_EQ(ally.last_line(), "ally_move_2") << "the sixth quick use";
    EXPECT_EQ(ally.jokeCount, 0);
}

// The order to a point reaches followers of faction 1 only (and NPCs already
// on such a move); one of them answers; they run there.
TEST(NpcCommand, TheOrderToAPointMovesOnlyFriendlyFollowers) {
    EnemyYard yard;
    yard.rig().teleport({0, 1, 0});
    AI& first = yard.spawn({-3, 0, 6}, 180, watch_post, kAlly);
    AI& second = yard.spawn({3, 0, 6}, 180, watch_post, kAlly);
    AI& idle = yard.spawn({-10, 0, 6}, 180, watch_post, kAlly);
    AI& zombie = yard.spawn({-25, 0, -25}, 180, [](AI& ai) {  // beyond the allies' range
        watch_post(ai);
        ai.followPlayer = true;
    });
    yard.step(1);
    first.followPlayer = second.followPlayer = true;
    const mf::Vec3 goal{15, 0, 15};
    mf::find("NPC Manager")->get<game::NPCRegistry>()->MoveFolowingNpcs(goal);
    for (AI* ai : {&first, &second}) {
        EXPECT_TRUE(ai->orderedMove);
        EXPECT_FALSE(ai->followPlayer);
        EXPECT_EQ(ai->startPosition, goal);
    }
    EXPECT_FALSE(idle.orderedMove);
    EXPECT_FALSE(zombie.orderedMove);
    EXPECT_TRUE(zombie.followPlayer);
    EXPECT_NE(first.last_line().empty(), second.last_line().empty()) << "exactly one answers";
    yard.step(8);
    EXPECT_LT(flat_distance(first.object().transform().position(), goal), first.pickNextDestDist + 0.6f);
    EXPECT_LT(flat_distance(second.object().transform().position(), goal), second.pickNextDestDist + 0.6f);
}

mf::SceneObject& trigger_volume(mf::World& w, const char* name, mf::Vec3 at) {
    mf::SceneObject& o = w.create_object(name);
    o.set_layer(2);
    o.transform().set_position(at);
    mf::BoxCollider* box = o.add_component<mf::BoxCollider>();
    box->size = {4, 3, 4};
    box->is_trigger = true;
    return o;
}

// An escort chain: the player in the first volume sends the NPC to its point
// and wakes the second; on arrival the NPC turns to the player and the first
// volume switches off. The NPC leads and no longer takes the player's word.
TEST(NpcCommand, EscortTriggersLeadTheNpcStepByStep) {
    EnemyYard yard;
    yard.rig().teleport({0, 1, -27});
    mf::World& w = yard.world();
    AI& ally = yard.spawn({0, 0, -14}, 180, watch_post, kAlly);
    mf::SceneObject& goal = w.create_object("Goal");
    goal.transform().set_position({10, 0, 5});
    mf::SceneObject& first = trigger_volume(w, "Step 1", {0, 1, -20});
    mf::SceneObject& second = trigger_volume(w, "Step 2", {10, 1, 10});
    auto* step1 = first.add_component<game::MoveTrigger>();
    auto* step2 = second.add_component<game::MoveTrigger>();
    step1->npcToMove = &ally;
    step1->movePosition = goal.handle();
    step1->runToGoal = true;
    step1->isStartingTrigger = true;
    step1->nextMoveTrigger = step2;
    step2->npcToMove = &ally;
    step2->movePosition = goal.handle();
    yard.step(0.2);
    EXPECT_TRUE(ally.leadPlayer);
    EXPECT_FALSE(ally.followOnUse);
    EXPECT_FALSE(second.active_self()) << "later steps wait";
    EXPECT_FALSE(step1->moved);
    yard.rig().teleport({0, 1, -20});
    yard.step(0.3);
    EXPECT_TRUE(step1->moved);
    EXPECT_TRUE(ally.orderedMove);
    EXPECT_TRUE(ally.followed);
    EXPECT_TRUE(second.active_self());

    mf::find("NPC Manager")->get<game::NPCRegistry>()->MoveFolowingNpcs({-10, 0, -10});
    EXPECT_EQ(ally.startPosition, goal.transform().position()) << "a leading NPC ignores the order to a point";

    yard.step(10);
    EXPECT_LT(flat_distance(ally.object().transform().position(), goal.transform().position()), ally.pickNextDestDist);
    EXPECT_TRUE(step1->rotated);
    EXPECT_FALSE(ally.followed);
    EXPECT_FALSE(first.active_self());
}

}  // namespace
