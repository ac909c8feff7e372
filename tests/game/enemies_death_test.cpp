// Death styles: the NPC's own ragdoll (joined bones pushed by the hit), a dead
// replacement with the same bones in its pose, a death model that falls by
// animation; the gun a falling gunman drops; what runs once at any death.
#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "engine/animation/animator.hpp"
#include "engine/core/world.hpp"
#include "engine/physics/joint.hpp"
#include "engine/physics/rigidbody.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/minimap.hpp"
#include "game/enemies/AI.hpp"
#include "game/enemies/CharacterDamage.hpp"
#include "game/enemies/EnemyDeath.hpp"
#include "game/enemies/LocationDamage.hpp"
#include "game/enemies/RemoveBody.hpp"
#include "game/profile/PlayerPref.hpp"
#include "enemy_yard.hpp"

namespace {

using game::AI;
using game::CharacterDamage;
using test::EnemyYard;

void watch_post(AI& ai) { ai.standWatch = true; }

mf::Rigidbody* body_named(mf::SceneObject& root, const std::string& name) {
    for (mf::Rigidbody* rb : root.all_in_children<mf::Rigidbody>(true))
        if (rb->object().name() == name) return rb;
    return nullptr;
}

// The body's momentum along `dir`: what a push gave it, shared over the joined bones.
float momentum_along(mf::SceneObject& root, mf::Vec3 dir) {
    float p = 0;
    for (mf::Rigidbody* rb : root.all_in_children<mf::Rigidbody>(true))
        p += rb->effective_mass() * mf::dot(rb->velocity(), dir);
    return p;
}

// The player's shot along `dir` into the head, from a metre before it.
void head_shot(EnemyYard& yard, AI& ai, mf::Vec3 dir, float damage) {
    game::LocationDamage& head = EnemyYard::part(ai, "Head");
    const mf::Vec3 at = head.object().transform().position();
    head.ApplyDamage(damage, dir, at - dir, yard.rig().player().handle(), true, false);
}

// The zombie falls as its own ragdoll: the animation lets go, the bones turn
// dynamic and stay joined, the head takes the shot's push, the body lies down.
TEST(NpcDeath, AsItsOwnRagdollTheBonesStayJoinedAndTakeTheShot) {
    EnemyYard yard;
    yard.rig().teleport({0, 1, -28});
    AI& z = yard.spawn({0, 0, 10}, 180, [](AI& ai) {
        watch_post(ai);
        EnemyYard::damage_of(ai).IsUseRandomAnimation = false;
    });
    yard.step(0.5);
    CharacterDamage& body = EnemyYard::damage_of(z);
    const int kills = game::PlayerPref::KillEnemy;
    head_shot(yard, z, {0, 0, 1}, 500);
    EXPECT_EQ(game::PlayerPref::KillEnemy, kills + 1);
    EXPECT_TRUE(body.ragdollActive);
    EXPECT_FALSE(z.enabled());
    yard.step(0.1);
    mf::Rigidbody* head = body_named(z.object(), "Head");
    mf::Rigidbody* chest = body_named(z.object(), "Chest");
    ASSERT_TRUE(head && chest);
    EXPECT_FALSE(z.animator->enabled());
    for (const auto& b : body.bodies) EXPECT_FALSE(b->is_kinematic) << b->object().name();
    EXPECT_TRUE(head->object().get<mf::Joint>()->simulated());
    EXPECT_GT(momentum_along(z.object(), {0, 0, 1}), 0.5f * body.attackForce) << "pushed along the shot";
    yard.step(3);
    EXPECT_NEAR(mf::distance(head->object().transform().position(), chest->object().transform().position()), 0.3f,
                0.05f)
        << "the neck holds";
    EXPECT_LT(chest->object().transform().position().y, 0.8f) << "the body lies down";
    EXPECT_EQ(game::PlayerPref::KillEnemy, kills + 1);
}

// The ally is replaced at death by a ragdoll with the same bones, in the
// pose it had; the hit bone takes the push and the NPC itself goes.
TEST(NpcDeath, ADeadReplacementTakesThePoseAndThePush) {
    EnemyYard yard;
    yard.rig().teleport({0, 1, -28});
    AI& ally = yard.spawn({0, 0, 10}, 180, watch_post, "templates/npcs/ally.json");
    yard.step(0.5);
    const mf::Handle<mf::SceneObject> npc = ally.object().handle();
    const mf::Vec3 head_at = EnemyYard::part(ally, "Head").object().transform().position();
    const mf::Vec3 dir = mf::normalized(mf::Vec3{0.3f, 0, 1});
    CharacterDamage& body = EnemyYard::damage_of(ally);
    const int kills = game::PlayerPref::KillEnemy;
    head_shot(yard, ally, dir, 500);
    ASSERT_TRUE(body.dead);
    mf::SceneObject& dead = body.dead.ref();
    mf::Rigidbody* head = body_named(dead, "Head");
    ASSERT_NE(head, nullptr);
    EXPECT_LT(mf::distance(head->object().transform().position(), head_at), 1e-4f) << "the pose is copied";
    EXPECT_EQ(game::PlayerPref::KillEnemy, kills + 1);
    const mf::Handle<mf::SceneObject> replacement = body.dead;
    const float stay = body.bodyStayTime;
    yard.step(0.05);
    EXPECT_FALSE(npc) << "the NPC gives way to its replacement";
    EXPECT_GT(momentum_along(dead, dir), 8.f) << "the hit bone is pushed along the shot (10 N s)";
    EXPECT_TRUE(head->object().get<mf::Joint>()->simulated());
    ASSERT_NE(dead.get<game::RemoveBody>(), nullptr);
    EXPECT_TRUE(dead.get<game::RemoveBody>()->enabled()) << "the replacement is the body that goes";
    yard.step(stay + 0.5);
    EXPECT_FALSE(replacement);
}

// The boss's replacement is a death model: it falls forward or backwards by animation.
TEST(NpcDeath, ADeathModelFallsByAnimation) {
    EnemyYard yard;
    yard.rig().teleport({0, 1, -28});
    AI& boss = yard.spawn({0, 0, 10}, 180, watch_post, "templates/npcs/boss.json");
    boss.huntPlayer = false;
    yard.step(0.5);
    CharacterDamage& body = EnemyYard::damage_of(boss);
    EXPECT_EQ(body.hitPoints, 1000);
    head_shot(yard, boss, {0, 0, 1}, 5000);
    ASSERT_TRUE(body.dead);
    mf::SceneObject& dead = body.dead.ref();
    yard.step(0.1);
    const game::EnemyDeath* fall = dead.get<game::EnemyDeath>();
    ASSERT_TRUE(fall && fall->anim);
    const std::string state = fall->anim->current_state();
    EXPECT_TRUE(state == "Die forward" || state == "Die backwards") << state;
    EXPECT_FLOAT_EQ(dead.transform().lossy_scale().y, 1.5f) << "as large as the boss";
}

// A gunman that falls drops its gun as a pickup; the gun in its hand goes.
TEST(NpcDeath, AFallingGunmanDropsItsGun) {
    EnemyYard yard;
    yard.rig().teleport({0, 1, -28});
    AI& gunman = yard.spawn({0, 0, 10}, 180, watch_post, "templates/npcs/gunman.json");
    yard.step(0.5);
    CharacterDamage& body = EnemyYard::damage_of(gunman);
    ASSERT_TRUE(body.gunObj);
    EXPECT_TRUE(body.gunObj->active_self());
    head_shot(yard, gunman, {0, 0, 1}, 500);
    yard.step(0.1);
    EXPECT_FALSE(body.gunObj->active_self());
    ASSERT_TRUE(body.gunInst);
    EXPECT_EQ(body.gunInst->tag(), "Usable");
    const float y = body.gunInst->transform().position().y;
    yard.step(2);
    EXPECT_LT(body.gunInst->transform().position().y, y) << "it falls";
}

// Whatever the style: the death's listeners run once, the map marker is
// taken off, the guarded hostage hears of it.
TEST(NpcDeath, ListenersRunOnceAndTheMarkerComesOff) {
    EnemyYard yard;
    yard.rig().teleport({0, 1, -28});
    mf::World& w = yard.world();
    mf::Image* listener = w.create_object("Listener").add_component<mf::Image>();
    listener->set_fill_amount(0);
    mf::MinimapMarker* marker = nullptr;
    AI& z = yard.spawn({0, 0, 10}, 180, [&](AI& ai) {
        watch_post(ai);
        EnemyYard::die_by_animation(ai);
        CharacterDamage& d = EnemyYard::damage_of(ai);
        mf::EventEntry e;
        e.target = listener->object().handle();
        e.component = "Image";
        e.method = "set_fill_amount";
        e.arg_kind = mf::ArgKind::float_;
        e.arg_float = 0.5f;
        d.onDie.push_back(e);
        marker = w.create_object("Marker", &ai.object()).add_component<mf::MinimapMarker>();
        d.MMIcon = marker;
    });
    yard.step(0.5);
    head_shot(yard, z, {0, 0, 1}, 500);
    EXPECT_FLOAT_EQ(listener->fill_amount(), 0.5f);
    EXPECT_FALSE(marker->registered());
    listener->set_fill_amount(0);
    head_shot(yard, z, {0, 0, 1}, 500);
    EXPECT_FLOAT_EQ(listener->fill_amount(), 0.f) << "a dead NPC dies once";
    const mf::Handle<mf::SceneObject> icon = marker->object().handle();
    yard.step(1.1);
    EXPECT_FALSE(icon) << "the marker's object goes a second later";
}

}  // namespace
