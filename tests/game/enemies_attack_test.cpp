// NPC attacks: the shot takes the nearest thing on its ray, bursts fire
// their count once per frame within the fire rate, and a shot that meets
// another NPC hurts it whatever its faction.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/world.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/shapes.hpp"
#include "game/enemies/AI.hpp"
#include "game/enemies/CharacterDamage.hpp"
#include "game/enemies/NPCAttack.hpp"
#include "game/player/FPSPlayer.hpp"
#include "enemy_yard.hpp"

namespace {

using game::AI;
using test::EnemyYard;

void watch_post(AI& ai) { ai.standWatch = true; }

mf::SceneObject& wall(mf::World& w, mf::Vec3 at) {
    mf::SceneObject& o = w.create_object("Wall");
    o.transform().set_position(at);
    o.add_component<mf::BoxCollider>()->size = {6, 4, 0.3f};
    return o;
}

// The NPC believes the player stands 2 m behind where it really is, so its
// ray passes the player and goes on: the nearest hit decides. A wall in front
// of the player takes the shot; one behind the player does not.
TEST(NpcAttack, AShotTakesTheNearestHitAWallInFrontBlocksOneBehindDoesNot) {
    struct Case {
        const char* name;
        float wall_z;  // the player stands at z 0, the NPC at z -10
        bool hurts;
    };
    for (const Case& c : {Case{"wall in front", -3.f, false}, Case{"wall behind", 1.f, true}}) {
        SCOPED_TRACE(c.name);
        EnemyYard yard;
        yard.rig().teleport({0, 1, 0});
        AI& z = yard.spawn({0, 0, -10}, 0, watch_post);
        wall(yard.world(), {0, 1, c.wall_z});
        yard.step(0.3);
        game::FPSPlayer& player = yard.rig().vitals();
        const float before = player.hitPoints;
        z.target = yard.rig().player().handle();
        z.TargetAIComponent = {};
        z.targetEyeHeight = 0.5f;
        z.lastVisibleTargetPosition = yard.rig().player().transform().position() + mf::Vec3{0, 0, 2};
        z.object().get<game::NPCAttack>()->FireOneShot();
        if (c.hurts) {
            EXPECT_LT(player.hitPoints, before);
        } else {
            EXPECT_EQ(player.hitPoints, before);
        }
    }
}

struct Shot {
    double time;
    float damage;  // to the player; 0 for a miss
};

// Groups of shots closer together than `gap` seconds: one attack each.
std::vector<std::vector<Shot>> attacks_of(const std::vector<Shot>& shots, double gap) {
    std::vector<std::vector<Shot>> out;
    for (const Shot& s : shots) {
        if (out.empty() || s.time - out.back().back().time > gap) out.emplace_back();
        out.back().push_back(s);
    }
    return out;
}

// One attack fires 1 + burstShots + R shots (R drawn per attack below
// randomShots), one check per frame, each at least fireRate after the last;
// each flashes the muzzle for a moment and hurts the player for its damage.
TEST(NpcAttack, ARangedAttackFiresItsBurst) {
    struct Case {
        const char* name;
        int burst, random;
        int least, most;
    };
    const Case cases[] = {{"single", 0, 0, 1, 1}, {"burst of two more", 2, 0, 3, 3}, {"random extras", 1, 3, 2, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EnemyYard yard;
        yard.rig().teleport({0, 1, 0});
        AI& gunman = yard.spawn({0, 0, 10}, 180, [&](AI& ai) {
            watch_post(ai);
            game::NPCAttack& a = *ai.object().get<game::NPCAttack>();
            a.burstShots = c.burst;
            a.randomShots = c.random;
        }, "templates/npcs/gunman.json");
        game::NPCAttack& attack = *gunman.object().get<game::NPCAttack>();
        mf::SceneObject& flash = attack.muzzleFlash.ref();
        game::FPSPlayer& player = yard.rig().vitals();
        player.hitPoints = 1e6f;  // the test outlasts any burst
        yard.step(1.2);
        std::vector<Shot> shots;
        int seen = attack.shots_total();
        float hp = player.hitPoints;
        bool flashed = false;
        for (int i = 0; i < 60 * 6; ++i) {
            yard.rig().frames(1);
            if (attack.shots_total() > seen) {
                ASSERT_EQ(attack.shots_total(), seen + 1) << "one shot a frame at most";
                shots.push_back({mf::now(), hp - player.hitPoints});
                flashed = flashed || flash.active_self();
            }
            seen = attack.shots_total();
            hp = player.hitPoints;
        }
        EXPECT_TRUE(flashed);
        EXPECT_FALSE(flash.active_self()) << "the flash is gone between shots";
        const auto attacks = attacks_of(shots, 0.6);
        ASSERT_GE(attacks.size(), 2u);
        for (const auto& a : attacks) {
            EXPECT_GE(static_cast<int>(a.size()), c.least);
            EXPECT_LE(static_cast<int>(a.size()), c.most);
            for (std::size_t i = 1; i < a.size(); ++i) EXPECT_GE(a[i].time - a[i - 1].time, attack.fireRate - 1e-6);
            for (const Shot& s : a) {
                if (s.damage > 0) {
                    EXPECT_TRUE(s.damage >= 5 && s.damage <= 5.5f) << s.damage;
                }
            }
        }
        int hits = 0;
        for (const Shot& s : shots) hits += s.damage > 0;
        EXPECT_GT(hits, 0);
    }
}

// A shot meant for the player that meets another NPC on the way hurts that
// NPC, friend or not; only an NPC of another faction turns on the shooter.
TEST(NpcAttack, FriendlyFireHurtsWhoeverStandsInTheWay) {
    struct Case {
        const char* name;
        const char* tpl;
        bool retaliates;
    };
    for (const Case& c : {Case{"zombie of the same faction", "templates/npcs/zombie.json", false},
                          Case{"ally", "templates/npcs/ally.json", true}}) {
        SCOPED_TRACE(c.name);
        EnemyYard yard;
        yard.rig().teleport({0, 1, 0});
        AI& gunman = yard.spawn({0, 0, -10}, 0, [](AI& ai) {
            watch_post(ai);
            ai.object().get<game::NPCAttack>()->inaccuracy = 0;
        }, "templates/npcs/gunman.json");
        AI& between = yard.spawn({0, 0, -5}, 0, watch_post, c.tpl);
        yard.step(0.3);
        game::CharacterDamage& hurt = EnemyYard::damage_of(between);
        hurt.hitPoints = 0.6f * hurt.initialHitPoints;  // wounded enough to strike back
        const float before = hurt.hitPoints;
        game::FPSPlayer& player = yard.rig().vitals();
        const float player_before = player.hitPoints;
        gunman.target = yard.rig().player().handle();
        gunman.TargetAIComponent = {};
        gunman.targetEyeHeight = 0.5f;
        gunman.lastVisibleTargetPosition = yard.rig().player().transform().position();
        gunman.object().get<game::NPCAttack>()->FireOneShot();
        EXPECT_GE(before - hurt.hitPoints, 5.f);
        EXPECT_LE(before - hurt.hitPoints, 5.5f);
        EXPECT_EQ(player.hitPoints, player_before) << "the NPC in the way took the shot";
        EXPECT_EQ(between.target.get() == &gunman.object(), c.retaliates);
        EXPECT_EQ(between.damaged, c.retaliates);
    }
}

}  // namespace
