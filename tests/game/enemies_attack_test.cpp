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

}  // namespace
