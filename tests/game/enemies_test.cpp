// Zombies on small fixtures: watch, patrol, hearing and chase, sight through
// and behind a wall, body parts, death and the body's removal.
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/animation/animator.hpp"
#include "engine/base/log.hpp"
#include "engine/core/world.hpp"
#include "engine/physics/rigidbody.hpp"
#include "game/enemies/AI.hpp"
#include "game/enemies/CharacterDamage.hpp"
#include "game/enemies/LocationDamage.hpp"
#include "game/enemies/NPCAttack.hpp"
#include "game/enemies/NPCRegistry.hpp"
#include "game/enemies/RemoveBody.hpp"
#include "game/enemies/WaypointGroup.hpp"
#include "game/player/FPSPlayer.hpp"
#include "game/player/FPSRigidBodyWalker.hpp"
#include "game/profile/PlayerPref.hpp"
#include "game/weapons/WeaponBehavior.hpp"
#include "enemy_yard.hpp"

namespace {

using game::AI;
using test::EnemyYard;

float flat_distance(mf::Vec3 a, mf::Vec3 b) { return std::hypot(a.x - b.x, a.z - b.z); }

void watch_post(AI& ai) { ai.standWatch = true; }

// A player shot while the zombie faces away: heard within listenRange, unless
// silenced; never heard beyond it; without a shot the player behind it goes unseen.
TEST(NpcPerception, HearingTheShotTurnsAWatchIntoAChase) {
    struct Case {
        const char* name;
        float player_z;
        bool shoot;
        bool silent;
        bool heard;
    };
    const Case cases[] = {
        {"shot at 25 m", -5, true, false, true},
        {"silenced shot", -5, true, true, false},
        {"shot at 35 m", -15, true, false, false},
        {"no shot, behind it", -5, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EnemyYard yard;
        yard.rig().teleport({0, 1, c.player_z});
        AI& z = yard.spawn({0, 0, 20}, 0, watch_post);  // faces +Z, away from the player
        const mf::Vec3 post = z.object().transform().position();
        yard.step(1.5);  // past the first second, in which an NPC perceives nothing
        yard.weapon().silentShots = c.silent;
        if (c.shoot) yard.fire();
        yard.step(3);
        EXPECT_EQ(z.heardPlayer, c.heard);
        if (c.heard) {
            EXPECT_EQ(z.state_name(), "AttackTarget");
            EXPECT_LT(z.object().transform().position().z, post.z - 5) << "it runs toward the player";
        } else {
            EXPECT_EQ(z.state_name(), "StandWatch");
            EXPECT_LT(flat_distance(z.object().transform().position(), post), 0.5f);
        }
    }
}

// Standing within 2 m it turns, then strikes for 10 (to 10.5) at most once per 1.2 s.
TEST(NpcAttack, AZombieThatHeardAShotRunsUpAndStrikesThePlayer) {
    EnemyYard yard;
    yard.rig().teleport({0, 1, -5});
    AI& z = yard.spawn({0, 0, 15}, 0, watch_post);
    yard.step(1.5);
    yard.fire();
    game::FPSPlayer& player = yard.rig().vitals();
    std::vector<std::pair<double, float>> hits;  // (time, damage)
    float last = player.hitPoints;
    for (int i = 0; i < 60 * 16; ++i) {
        yard.rig().frames(1);
        if (player.hitPoints < last) hits.emplace_back(mf::now(), last - player.hitPoints);
        last = player.hitPoints;
    }
    EXPECT_LT(flat_distance(z.object().transform().position(), yard.rig().position()), 2.5f);
    ASSERT_GE(hits.size(), 3u);
    for (std::size_t i = 0; i < hits.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_GE(hits[i].second, 10.f);
        EXPECT_LE(hits[i].second, 10.5f);
        if (i > 0) EXPECT_GE(hits[i].first - hits[i - 1].first, 1.2 - 1e-6);
    }
}

// The sight ray stops at level geometry: behind the fixture's wall the same
// zombie at the same distance keeps its watch.
TEST(NpcPerception, AWallBetweenBlocksSight) {
    struct Case {
        const char* name;
        float zombie_z;
        bool seen;
    };
    const Case cases[] = {{"open ground", 23, true}, {"behind the wall", 28, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EnemyYard yard;
        yard.rig().teleport({0, 1, c.zombie_z - 13});
        AI& z = yard.spawn({0, 0, c.zombie_z}, 180, watch_post);  // facing the player
        yard.step(2.5);
        EXPECT_EQ(z.target.get(), &yard.rig().player()) << "the player is the nearest enemy in range";
        EXPECT_EQ(z.state_name(), c.seen ? "AttackTarget" : "StandWatch");
        if (!c.seen) {
            EXPECT_TRUE(z.sightBlocked);
            EXPECT_FALSE(z.targetVisible);
        }
    }
}

TEST(NpcBehaviour, APatrolWalksItsRouteBackAndForth) {
    EnemyYard yard;
    yard.rig().teleport({0, 1, -28});  // out of range
    mf::SceneObject& route = yard.route({{-8, 0, 10}, {8, 0, 10}});
    AI& z = yard.spawn({0, 0, 16}, 90, [&](AI& ai) {
        ai.waypointGroup = route.get<game::WaypointGroup>();
        ai.walkOnPatrol = false;
    });
    std::vector<std::string> visited;
    for (int i = 0; i < 60 * 22; ++i) {
        yard.rig().frames(1);
        const mf::SceneObject* wp = z.curWayPoint.get();
        const std::string name = wp ? wp->name() : "-";
        if (visited.empty() || visited.back() != name) visited.push_back(name);
    }
    ASSERT_GE(visited.size(), 4u);
    const std::vector<std::string> expected{"Waypoint 1", "Waypoint 2", "Waypoint 1", "Waypoint 2"};
    EXPECT_EQ(std::vector<std::string>(visited.begin(), visited.begin() + 4), expected);
    EXPECT_EQ(z.state_name(), "Patrol");
}

TEST(NpcBehaviour, APatrolOnceEndsStandingWatchAtTheLastWaypoint) {
    EnemyYard yard;
    yard.rig().teleport({0, 1, -28});
    mf::SceneObject& route = yard.route({{-8, 0, 10}, {0, 0, 14}, {8, 0, 10}});
    AI& z = yard.spawn({-8, 0, 12}, 90, [&](AI& ai) {
        ai.waypointGroup = route.get<game::WaypointGroup>();
        ai.walkOnPatrol = false;
        ai.patrolOnce = true;
    });
    yard.step(16);
    const mf::Vec3 last = route.child(2)->transform().position();
    EXPECT_EQ(z.state_name(), "StandWatch");
    EXPECT_EQ(z.startPosition, last);
    EXPECT_LT(flat_distance(z.object().transform().position(), last), z.pickNextDestDist + 0.1f);
    yard.step(3);
    EXPECT_LT(flat_distance(z.object().transform().position(), last), z.pickNextDestDist + 0.1f) << "it stays there";
}

// The route is the group's children even for an NPC enabled in the same build
// as its group, before the group's first frame.
TEST(NpcBehaviour, ANpcBuiltWithItsRouteFindsItAtOnce) {
    EnemyYard yard;
    mf::SceneObject& route = yard.route({{-8, 0, 10}, {8, 0, 10}});
    AI& z = yard.spawn({0, 0, 16}, 0, [&](AI& ai) { ai.waypointGroup = route.get<game::WaypointGroup>(); });
    EXPECT_EQ(z.state_name(), "Patrol");
    EXPECT_EQ(z.curWayPoint.get(), route.child(0));
}

// The part table lives in the template; every part scales the player's damage
// by its own multiplier, and the head is the one head-shot area.
TEST(NpcDamage, BodyPartsScaleThePlayersDamage) {
    EnemyYard yard;
    yard.rig().teleport({0, 1, -28});
    AI& z = yard.spawn({0, 0, 10}, 180, watch_post);
    yard.step(0.1);
    const auto parts = EnemyYard::parts_of(z);
    ASSERT_EQ(parts.size(), 11u);
    game::CharacterDamage& body = EnemyYard::damage_of(z);
    int head_shots = 0;
    for (game::LocationDamage* p : parts) {
        SCOPED_TRACE(p->object().name());
        EXPECT_EQ(p->object().layer(), 13);
        EXPECT_EQ(p->object().tag(), "Flesh");
        ASSERT_TRUE(p->thisRigidBody);
        EXPECT_TRUE(p->thisRigidBody->is_kinematic);
        EXPECT_EQ(p->AIComponent.get(), &z);
        if (p->ShotArea == "HeadShot") ++head_shots;
        const float before = body.hitPoints;
        p->ApplyDamage(10, {0, 0, 1}, {0, 1, 0}, yard.rig().player().handle(), true, false);
        EXPECT_NEAR(before - body.hitPoints, 10 * p->damageMultiplier, 1e-4f);
    }
    EXPECT_EQ(head_shots, 1);
    EXPECT_EQ(EnemyYard::part(z, "Head").ShotArea, "HeadShot");
    EXPECT_GT(EnemyYard::part(z, "Head").damageMultiplier, EnemyYard::part(z, "Chest").damageMultiplier);
    // Hits by other NPCs are not scaled.
    const float before = body.hitPoints;
    EnemyYard::part(z, "Head").ApplyDamage(1, {0, 0, 0}, {0, 1, 0}, {}, false, false);
    EXPECT_NEAR(before - body.hitPoints, 1.f, 1e-4f);
}

// A death is counted once however many hits follow; the corpse plays its
// death clip, leaves the registry, and is gone after its stay time.
TEST(NpcDamage, AKillCountsOnceAndTheBodyGoesAfterItsStayTime) {
    EnemyYard yard;
    yard.rig().teleport({0, 1, -28});
    AI& z = yard.spawn({0, 0, 10}, 180, [](AI& ai) {
        watch_post(ai);
        EnemyYard::die_by_animation(ai);
    });
    yard.step(0.2);
    game::NPCRegistry& reg = *mf::find("NPC Manager")->get<game::NPCRegistry>();
    ASSERT_EQ(reg.Npcs.size(), 1u);
    mf::Handle<mf::SceneObject> npc = z.object().handle();
    game::CharacterDamage& body = EnemyYard::damage_of(z);
    const int kills = game::PlayerPref::KillEnemy;
    game::LocationDamage& head = EnemyYard::part(z, "Head");
    const float lethal = body.hitPoints / head.damageMultiplier + 1;
    for (int i = 0; i < 3; ++i) head.ApplyDamage(lethal, {0, 0, 1}, {0, 1, 0}, yard.rig().player().handle(), true, false);
    EXPECT_EQ(body.hitPoints, 0.f);
    EXPECT_EQ(game::PlayerPref::KillEnemy, kills + 1);
    EXPECT_EQ(npc->name(), "Deadbody");
    EXPECT_TRUE(reg.Npcs.empty());
    const std::string clip = z.animator->current_state();
    EXPECT_TRUE(clip == "death_1" || clip == "death_2") << clip;
    EXPECT_FALSE(z.NPCAttackComponent->enabled());

    yard.step(body.bodyStayTime - 0.5);
    EXPECT_TRUE(npc) << "the body stays its time";
    yard.step(1.0);
    EXPECT_FALSE(npc) << "and then goes";
    EXPECT_EQ(game::PlayerPref::KillEnemy, kills + 1);
}

}  // namespace
