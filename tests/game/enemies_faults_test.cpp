// NPC edge cases where the literal behaviour would break: the missing capsule,
// re-entered start-up, turning along an axis, spawner-made NPCs and the
// spawn chance, a scene without the registry, corpses as targets, backstabs
// by others, NPCs destroyed without dying, and pushes without a direction.
#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "engine/base/log.hpp"
#include "engine/core/scheduler.hpp"
#include "engine/core/world.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/rigidbody.hpp"
#include "game/enemies/AI.hpp"
#include "game/enemies/CharacterDamage.hpp"
#include "game/enemies/FacingtoCanera.hpp"
#include "game/enemies/NPCAttack.hpp"
#include "game/enemies/NPCRegistry.hpp"
#include "game/player/FPSRigidBodyWalker.hpp"
#include "game/profile/PlayerPref.hpp"
#include "game/weapons/WeaponBehavior.hpp"
#include "enemy_yard.hpp"

namespace {

using game::AI;
using test::EnemyYard;

void watch_post(AI& ai) { ai.standWatch = true; }

bool finite(mf::Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

TEST(NpcFaults, AHunterStartedBeforeThePlayersCapsuleAimsAtHalfAMetreUntilItExists) {
    EnemyYard yard;
    yard.rig().teleport({0, 1, -10});
    game::FPSRigidBodyWalker& walker = yard.rig().walker();
    const mf::Handle<mf::CapsuleCollider> capsule = walker.capsule;
    walker.capsule = {};
    AI& z = yard.spawn({0, 0, 10}, 180, [](AI& ai) { ai.huntPlayer = true; });
    EXPECT_EQ(z.target.get(), &yard.rig().player());
    EXPECT_FLOAT_EQ(z.targetEyeHeight, 0.5f);
    walker.capsule = capsule;
    yard.step(1.5);
    EXPECT_FLOAT_EQ(z.targetEyeHeight, 0.25f * capsule->height);
}

// Turning to hunt restarts the behaviour; footsteps and yaw must not run twice.
TEST(NpcFaults, StartingToHuntAtRunTimeKeepsOneFootstepAndYawRoutine) {
    EnemyYard yard;
    yard.rig().teleport({-20, 1, -28});
    AI& z = yard.spawn({20, 0, 20}, 0, watch_post);
    yard.step(1.5);
    mf::Scheduler& s = yard.world().scheduler();
    const std::size_t before = s.running_routines();
    z.huntPlayer = true;
    yard.step(0.7);
    EXPECT_EQ(z.state_name(), "AttackTarget");
    EXPECT_FALSE(s.is_running(z, "StandWatch"));
    EXPECT_TRUE(s.is_running(z, "PlayFootSteps"));
    EXPECT_EQ(s.running_routines(), before) << "StandWatch made way for AttackTarget; nothing else was added";
}

// A target straight along a world axis is turned to like any other.
TEST(NpcFaults, RotateTowardsTurnsToTargetsAlongTheWorldAxes) {
    const mf::Vec3 offsets[] = {{0, 0, -5}, {-5, 0, 0}, {0, 0, 5}, {3, 0, 4}};
    for (const mf::Vec3 off : offsets) {
        SCOPED_TRACE(::testing::Message() << off.x << " " << off.z);
        EnemyYard yard;
        yard.rig().teleport({-20, 1, -28});
        AI& z = yard.spawn({20, 0, 20}, 90, watch_post);  // facing +X
        yard.step(0.1);
        const mf::Vec3 p = z.object().transform().position();
        mf::start(z, "RotateTowards", z.RotateTowards(p + off, 20, 2, false));
        yard.step(2.2);
        EXPECT_LT(mf::angle_deg(z.object().transform().forward(), off), z.shootAngle);
        EXPECT_FALSE(z.turning);
    }
}

// A spawner counted its NPC already: only placed NPCs take the spawn chance.
TEST(NpcFaults, OnlyPlacedNpcsDrawTheSpawnChance) {
    for (const bool spawned : {false, true}) {
        SCOPED_TRACE(spawned ? "spawned" : "placed");
        EnemyYard yard;
        AI& z = yard.spawn({10, 0, 10}, 0, [&](AI& ai) {
            ai.randomSpawnChance = 0;
            ai.spawned = spawned;
        });
        const mf::Handle<mf::SceneObject> npc = z.object().handle();
        yard.step(0.1);
        EXPECT_EQ(static_cast<bool>(npc), spawned);
        EXPECT_EQ(mf::find("NPC Manager")->get<game::NPCRegistry>()->Npcs.size(), spawned ? 1u : 0u);
    }
}

// Without the registry NPCs pick no targets, but still go for a player they hear.
TEST(NpcFaults, WithoutTheRegistryNpcsSayItOnceAndStillHearThePlayer) {
    mf::Log::instance().reset_once_keys();
    mf::LogCapture cap;
    EnemyYard yard(EnemyYard::Options{"fixture_flat", false});
    yard.rig().teleport({0, 1, 10});
    AI& a = yard.spawn({0, 0, 23}, 0, watch_post);
    AI& b = yard.spawn({3, 0, 23}, 0, watch_post);
    yard.step(1.5);
    yard.fire();
    yard.step(1.0);
    EXPECT_EQ(cap.count("with an NPCRegistry"), 1u);
    for (AI* z : {&a, &b}) {
        EXPECT_EQ(z->target.get(), &yard.rig().player());
        EXPECT_EQ(z->state_name(), "AttackTarget");
    }
}

// At death the attack ends and is switched off, and an NPC fighting the dead
// one lets go of it although the corpse's AI stays enabled.
TEST(NpcFaults, ACorpseNeitherAttacksNorStaysATarget) {
    EnemyYard yard;
    yard.rig().teleport({0, 1, -28});
    AI& ally = yard.spawn({0, 0, 10}, 0, [](AI& ai) {
        ai.factionNum = 1;
        ai.standWatch = true;
    });
    AI& z = yard.spawn({0, 0, 16}, 180, [](AI& ai) {
        watch_post(ai);
        EnemyYard::die_by_animation(ai);
    });
    yard.step(1.8);
    ASSERT_EQ(ally.target.get(), &z.object());
    game::NPCAttack& attack = z.NPCAttackComponent.ref();
    attack.doneShooting = false;  // mid-burst
    game::CharacterDamage& body = EnemyYard::damage_of(z);
    body.ApplyDamage(body.hitPoints + 1, {0, 0, 1}, ally.object().transform().position(), ally.object().handle(),
                     false, false);
    EXPECT_EQ(body.hitPoints, 0.f);
    EXPECT_TRUE(z.enabled()) << "the death animation keeps the AI enabled";
    EXPECT_TRUE(attack.doneShooting);
    EXPECT_FALSE(attack.enabled());
    yard.step(1.0);
    EXPECT_FALSE(ally.target);
    EXPECT_FALSE(ally.TargetAIComponent);
    game::NPCRegistry& reg = *mf::find("NPC Manager")->get<game::NPCRegistry>();
    reg.FindClosestTarget(&ally.object(), ally, ally.object().transform().position(), 30, 1);
    EXPECT_FALSE(ally.target) << "a corpse is never chosen again";
}

// Only the player's own melee swing behind an unalerted NPC is a backstab.
TEST(NpcFaults, OnlyThePlayersMeleeFromBehindIsABackstab) {
    struct Case {
        const char* name;
        bool isPlayer;
        bool isExplosion;
        float expected_left;
    };
    const Case cases[] = {
        {"player melee", true, false, 100 - 32 * 2},
        {"npc hit", false, false, 98},
        {"blast", false, true, 98},
        {"player's blast", true, true, 98},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EnemyYard yard;
        yard.rig().teleport({0, 1, 0});
        AI& z = yard.spawn({0, 0, 10}, 0, watch_post);  // facing away from the player
        yard.step(2.0);
        ASSERT_TRUE(z.playerIsBehind);
        yard.weapon().meleeActive = true;
        game::CharacterDamage& body = EnemyYard::damage_of(z);
        body.sloMoBackstab = false;
        body.ApplyDamage(2, {0, 0, 1}, {0, 1, 0}, yard.rig().player().handle(), c.isPlayer, c.isExplosion);
        EXPECT_FLOAT_EQ(body.hitPoints, c.expected_left);
    }
}

// An NPC destroyed without dying leaves the registry and is no mission kill.
TEST(NpcFaults, ADestroyedNpcLeavesTheRegistryWithoutAKill) {
    EnemyYard yard;
    yard.rig().teleport({0, 1, -28});
    AI& a = yard.spawn({-5, 0, 10}, 0, watch_post);
    AI& b = yard.spawn({5, 0, 10}, 0, [](AI& ai) {
        ai.factionNum = 1;
        ai.standWatch = true;
    });
    yard.step(0.5);
    game::NPCRegistry& reg = *mf::find("NPC Manager")->get<game::NPCRegistry>();
    ASSERT_EQ(reg.Npcs.size(), 2u);
    const int kills = game::PlayerPref::KillEnemy;
    mf::destroy(&b.object());
    yard.step(0.1);
    EXPECT_EQ(reg.Npcs.size(), 1u);
    EXPECT_EQ(game::PlayerPref::KillEnemy, kills);
    reg.FindClosestTarget(&a.object(), a, a.object().transform().position(), 30, a.factionNum);
    EXPECT_FALSE(a.TargetAIComponent);
    yard.step(1.0);
    EXPECT_EQ(a.state_name(), "StandWatch");
}

// NPC blows carry no direction and a blast can sit on the body: no push then,
// never a NaN one.
TEST(NpcFaults, ARagdollDeathWithoutADirectionStaysFinite) {
    for (const bool explosion : {false, true}) {
        SCOPED_TRACE(explosion ? "blast on the body" : "npc blow");
        EnemyYard yard;
        yard.rig().teleport({0, 1, -28});
        AI& z = yard.spawn({0, 0, 10}, 0, [](AI& ai) {
            ai.standWatch = true;
            EnemyYard::damage_of(ai).IsUseRandomAnimation = false;
            EnemyYard::damage_of(ai).DoNotUsetRegdoll = false;
        });
        yard.step(0.2);
        game::CharacterDamage& body = EnemyYard::damage_of(z);
        const mf::Vec3 at = z.object().transform().position() + mf::Vec3{0, explosion ? 2.5f : 0.f, 0};
        body.ApplyDamage(500, {0, 0, 0}, at, {}, false, explosion);
        EXPECT_TRUE(body.ragdollActive);
        yard.step(0.5);
        for (const auto& b : body.bodies) {
            ASSERT_TRUE(b);
            EXPECT_TRUE(finite(b->velocity()));
            EXPECT_TRUE(finite(b->object().transform().position()));
        }
    }
}

}  // namespace

namespace {

game::FacingtoCanera* add_health_bar(mf::World& w, AI& ai) {
    mf::SceneObject& powerbar = w.create_object("powerbar", &ai.object());
    return w.create_object("redbar", &powerbar).add_component<game::FacingtoCanera>();
}

// The bar shows the share of hit points left; an NPC authored with none shows
// an empty bar instead of a NaN-scaled one.
TEST(NpcFaults, TheHealthBarFollowsTheHitPointsAndStaysFiniteWithoutAny) {
    EnemyYard yard;
    yard.rig().teleport({0, 1, -28});
    game::FacingtoCanera* bar = nullptr;
    AI& z = yard.spawn({0, 0, 10}, 0, [&](AI& ai) {
        watch_post(ai);
        bar = add_health_bar(yard.world(), ai);
    });
    game::FacingtoCanera* empty = nullptr;
    yard.spawn({6, 0, 10}, 0, [&](AI& ai) {
        watch_post(ai);
        ai.object().get<game::CharacterDamage>()->hitPoints = 0;
        empty = add_health_bar(yard.world(), ai);
    });
    yard.step(0.1);
    EXPECT_FLOAT_EQ(bar->TotalPoint, 100);
    EXPECT_FLOAT_EQ(bar->power, 1);
    EnemyYard::damage_of(z).ApplyDamage(25, {0, 0, 1}, {0, 1, 0}, {}, false, false);
    EXPECT_FLOAT_EQ(bar->power, 0.75f);
    yard.step(0.1);
    EXPECT_FLOAT_EQ(bar->object().transform().local_scale().z, 0.75f);

    EXPECT_EQ(empty->power, 0.f);
    EXPECT_TRUE(finite(empty->object().transform().local_scale()));
}

}  // namespace
