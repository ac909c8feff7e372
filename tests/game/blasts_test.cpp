// Explosives, mines, breakables, apples and arrows on a small yard: which prop
// each source reaches first, falloff and sight, chains, the player's armour,
// both ways a mine goes off, breaking, the grenade's pool round and arrows.
#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/audio/audio_source.hpp"
#include "engine/base/log.hpp"
#include "engine/core/world.hpp"
#include "engine/particles/particle_system.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/rigidbody.hpp"
#include "engine/physics/shapes.hpp"
#include "game/enemies/AI.hpp"
#include "game/enemies/CharacterDamage.hpp"
#include "game/player/FPSPlayer.hpp"
#include "game/profile/PlayerPref.hpp"
#include "game/profile/ProfileKeys.hpp"
#include "game/weapons/AppleFall.hpp"
#include "game/weapons/ArrowObject.hpp"
#include "game/weapons/BreakableObject.hpp"
#include "game/weapons/ExplosiveObject.hpp"
#include "game/weapons/GrenadeObject.hpp"
#include "game/weapons/ImpactPool.hpp"
#include "game/weapons/MineExplosion.hpp"
#include "game/weapons/WeaponBehavior.hpp"
#include "game/weapons/WeaponEffects.hpp"
#include "game/weapons/blast_damage.hpp"
#include "enemy_yard.hpp"
#include "weapon_range.hpp"

namespace {

using game::PlayerPref;
using mf::Vec3;

// Props built in code, the way the course's templates build them.
struct Yard {
    // Held by reference, so the yard or range that owns the world has to outlive this helper.
    mf::World& w;

    // The position is the centre of the box, so a prop stands on ground at y 0 when its y is half
    // its height, such as 0.45 for a barrel or crate 0.9 high.
    mf::SceneObject& solid(const std::string& name, Vec3 at, Vec3 size, int layer = mf::layer::level) {
        mf::SceneObject& o = w.create_object(name);
        o.set_layer(layer);
        o.transform().set_position(at);
        o.add_component<mf::BoxCollider>()->size = size;
        return o;
    }
    // With its sound, so it stays (hidden) until the sound has played.
    game::ExplosiveObject& barrel(const std::string& name, Vec3 at, bool sound = true) {
        mf::SceneObject& o = solid(name, at, {0.6f, 0.9f, 0.6f});
        if (sound) o.add_component<mf::AudioSource>()->set_clip({"explosion"});
        return *o.add_component<game::ExplosiveObject>();
    }
    game::BreakableObject& crate(const std::string& name, Vec3 at, int layer = mf::layer::level) {
        return *solid(name, at, {0.9f, 0.9f, 0.9f}, layer).add_component<game::BreakableObject>();
    }
    game::MineExplosion& mine(const std::string& name, Vec3 at) {
        // A mine is two objects. The parent has the box, the sound and the main MineExplosion; a
        // child has the trigger sphere and a second MineExplosion marked isRadiusCollider. The
        // reference returned is the parent's component, the one whose state the tests read.
        mf::SceneObject& m = solid(name, at, {0.4f, 0.12f, 0.4f});
        m.get<mf::BoxCollider>()->center = {0, 0.05f, 0};
        m.add_component<mf::AudioSource>();
        auto* mine = m.add_component<game::MineExplosion>();
        mine->explosionFX = {"explosion"};
        mine->beepFx = {"mine_beep"};
        mf::SceneObject& part = w.create_object("Trigger", &m);
        part.set_layer(mf::layer::no_cast);
        part.transform().set_local_position({0, 0, 0});
        auto* sphere = part.add_component<mf::SphereCollider>();
        // Anything closer than 1.2 to the mine's centre is inside the trigger, such as the zombie
        // that MineTest spawns 0.4 away.
        sphere->radius = 1.2f;
        sphere->is_trigger = true;
        part.add_component<game::MineExplosion>()->isRadiusCollider = true;
        return *mine;
    }
    // A prop that carries two kinds at once (what the loader warns about).
    mf::SceneObject& pair(const std::string& name, Vec3 at, game::PropKind a, game::PropKind b) {
        mf::SceneObject& o = solid(name, at, {0.8f, 0.8f, 0.8f});
        // The components are added in the order given.
        for (game::PropKind k : {a, b}) add(o, k);
        return o;
    }
    void add(mf::SceneObject& o, game::PropKind k) {
        switch (k) {
            case game::PropKind::breakable: o.add_component<game::BreakableObject>(); break;
            case game::PropKind::explosive: o.add_component<game::ExplosiveObject>(); break;
            case game::PropKind::mine: o.add_component<game::MineExplosion>(); break;
            // The apple is a child with a body of its own. Being kinematic, it hangs still instead
            // of dropping under gravity.
            case game::PropKind::apple: {
                o.add_component<game::AppleFall>();
                mf::SceneObject& apple = w.create_object("Apple", &o);
                apple.transform().set_local_position({0, 0.6f, 0});
                auto* body = apple.add_component<mf::Rigidbody>();
                body->is_kinematic = true;
                apple.add_component<mf::SphereCollider>()->radius = 0.08f;
                break;
            }
        }
    }
};

// Which props of an object took the hit.
std::set<game::PropKind> hurt(const mf::SceneObject& o) {
    // Breakables and explosives are judged by lost hit points, mines and apples by a flag. The 150
    // is the number of points a crate starts with in these tests, so a change to that default has
    // to be made here as well.
    std::set<game::PropKind> out;
    if (const auto* b = o.get<game::BreakableObject>(); b && b->hitPoints < 150) out.insert(game::PropKind::breakable);
    if (const auto* e = o.get<game::ExplosiveObject>(); e && e->hitPoints < e->initialHitPoints)
        out.insert(game::PropKind::explosive);
    if (const auto* m = o.get<game::MineExplosion>(); m && m->detonated) out.insert(game::PropKind::mine);
    if (const auto* a = o.get<game::AppleFall>(); a && a->fallen) out.insert(game::PropKind::apple);
    return out;
}

// Looks in the blast that is back places before the latest one, where 0 is the latest. Null means
// either that there is no such record or that the object is not in it, so tests assert on it
// before reading a field they depend on.
const game::BlastHit* recorded(const std::string& object, int back = 0) {
    const game::BlastRecord* r = game::blast_log().recent(back);
    if (!r) return nullptr;
    // The first entry with that name wins, even if the object was recorded more than once.
    for (int i = 0; i < r->hit_count; ++i)
        if (object == r->hits[static_cast<std::size_t>(i)].object.data()) return &r->hits[static_cast<std::size_t>(i)];
    return nullptr;
}

using game::PropKind;
constexpr PropKind kB = PropKind::breakable, kA = PropKind::apple, kE = PropKind::explosive, kM = PropKind::mine;

// Each source has its own order of prop kinds, and the first kind it finds takes the hit. A prop
// with an apple and an explosive loses its apple to a blast but has its explosive set off by a
// mine. The order in which components were added does not count: apple is added before breakable,
// yet a blast breaks the breakable.
TEST(BlastDispatchTest, EachSourceReachesThePropsOfItsOwnTableByLayer) {
    enum class Source { blast, mine, arrow, shot };
    struct Case {
        const char* name;
        Source source;
        std::vector<PropKind> carries;
        int layer;
        std::set<PropKind> want;
    } cases[] = {
        // A barrel's blast: breakable, apple, explosive, mine.
        {"blast apple+breakable", Source::blast, {kA, kB}, mf::layer::level, {kB}},
        {"blast apple+explosive", Source::blast, {kA, kE}, mf::layer::level, {kA}},
        {"blast explosive+mine", Source::blast, {kE, kM}, mf::layer::level, {kE}},
        {"blast pane on breakables", Source::blast, {kB}, mf::layer::breakables, {}},
        // A mine: breakable, explosive, mine, apple.
        {"mine apple+explosive", Source::mine, {kA, kE}, mf::layer::level, {kE}},
        {"mine apple+mine", Source::mine, {kA, kM}, mf::layer::level, {kM}},
        {"mine pane on breakables", Source::mine, {kB}, mf::layer::breakables, {}},
        // An arrow: apple, breakable, explosive, mine; breakables on layer 1.
        {"arrow apple+breakable", Source::arrow, {kA, kB}, mf::layer::level, {kA}},
        {"arrow breakable+explosive", Source::arrow, {kB, kE}, mf::layer::level, {kB}},
        {"arrow pane on breakables", Source::arrow, {kB}, mf::layer::breakables, {kB}},
        // A shot: the apple always, then breakable, explosive, mine.
        {"shot apple+breakable", Source::shot, {kA, kB}, mf::layer::level, {kA, kB}},
        {"shot apple+mine", Source::shot, {kA, kM}, mf::layer::level, {kA, kM}},
        {"shot explosive+mine", Source::shot, {kE, kM}, mf::layer::level, {kE}},
        {"shot pane on breakables", Source::shot, {kB}, mf::layer::breakables, {kB}},
        {"shot explosive on breakables", Source::shot, {kE}, mf::layer::breakables, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::EnemyYard yard;
        Yard y{yard.world()};
        const Vec3 at{0, 0.45f, 12};
        mf::SceneObject& target = y.solid("Target", at, {0.8f, 0.8f, 0.8f}, c.layer);
        // The kinds go on after the collider that solid() made, and the step that follows gives
        // them time to start before they are hit.
        for (PropKind k : c.carries) y.add(target, k);
        yard.step(0.1);
        switch (c.source) {
            // A hundred points are just enough to set a barrel off, as the lone-barrel test shows
            // with 99 and 1.
            case Source::blast: y.barrel("Barrel", at + Vec3{2, 0, 0}).ApplyDamage(100); break;
            // The offset of -0.45 takes the target's centre height back to 0, which puts the mine
            // on the ground beside it.
            case Source::mine: y.mine("Mine", at + Vec3{1.2f, -0.45f, 0}).ApplyDamage(1); break;
            // Applies a shot's result directly, with no aiming or ray involved.
            case Source::shot: yard.weapon().hit_as_shot(target, 30); break;
            case Source::arrow: {
                mf::SceneObject& a = yard.world().create_object("Arrow");
                // The arrow is built by hand 2 short of the target and without gravity, so it does
                // not drop during the short step before the hit is handed to it.
                a.transform().set_position(at + Vec3{0, 0, -2});
                a.add_component<mf::Rigidbody>()->use_gravity = false;
                a.add_component<mf::BoxCollider>()->size = {0.05f, 0.05f, 0.8f};
                auto* arrow = a.add_component<game::ArrowObject>();
                yard.step(0.05);
                mf::RaycastHit hit;
                hit.collider = target.get<mf::Collider>();
                hit.object = &target;
                // The target is 0.8 deep, so 0.4 in front of its centre is the near face, and the
                // normal points back towards the arrow.
                hit.point = at + Vec3{0, 0, -0.4f};
                hit.normal = {0, 0, -1};
                arrow->HitTarget(hit);
                break;
            }
        }
        // Long enough for the blast delay: the lone barrel below does its damage between 0.1 and
        // 0.25 s after it is set off.
        yard.step(0.35);
        EXPECT_EQ(hurt(target), c.want);
    }
}

TEST(BlastTest, FalloffSightAndPushFromALoneBarrel) {
    test::EnemyYard yard;
    Yard y{yard.world()};
    const Vec3 at{0, 0.45f, 15};
    game::ExplosiveObject& barrel = y.barrel("Lone", at, false);
    // The falloff is linear. At 3.5, half of a radius of 7, the crate takes 200 * (1 - 3.5 / 7) =
    // 100 of its 150 points, which leaves the 50 checked below.
    game::BreakableObject& near = y.crate("Near", at + Vec3{3.5f, 0, 0});
    near.object().add_component<mf::Rigidbody>()->mass = 4;
    // Just inside the radius of 7: its share would be 200 * (1 - 6.97 / 7), or about 0.86. The
    // blast counts that as lost to falloff, so there is neither damage nor a push.
    game::BreakableObject& far = y.crate("Far", at + Vec3{-6.97f, 0, 0});
    mf::Rigidbody& far_body = *far.object().add_component<mf::Rigidbody>();
    // The wall reaches 1.5 to each side of the barrel's line, so it cuts off Hidden straight
    // behind it but leaves Near and Far, which lie out along x, in plain view.
    y.solid("Wall", at + Vec3{0, 0.5f, 2}, {3, 2, 0.3f});
    game::BreakableObject& hidden = y.crate("Hidden", at + Vec3{0, 0, 4});
    game::AI& zombie = yard.spawn(at + Vec3{0, -0.45f, -3}, 0, [](game::AI& ai) { ai.standWatch = true; });
    yard.step(0.5);

    barrel.ApplyDamage(99);
    yard.step(0.3);
    EXPECT_FALSE(barrel.detonated) << "99 of 100 leaves it standing";
    barrel.ApplyDamage(1);
    // This also checks that a second hit does not start a second blast; the log size compared at
    // the end would show one.
    barrel.ApplyDamage(50);  // after detonating: only its points go down
    yard.step(0.1);
    EXPECT_STREQ(barrel.state(), "detonated");
    // Read during the delay, when the barrel is set off but its blast is not yet in the log.
    const int blasts_before = game::blast_log().size();
    EXPECT_EQ(near.hitPoints, 150) << "nothing before the delay";
    // Together with the 0.1 s before it this makes 0.25 s since the barrel was set off, which is
    // past its delay.
    yard.step(0.15);
    EXPECT_NEAR(near.hitPoints, 50, 0.01f) << "half the damage at half the radius";
    EXPECT_EQ(far.hitPoints, 150);
    EXPECT_EQ(hidden.hitPoints, 150);
    ASSERT_NE(recorded("Far"), nullptr);
    EXPECT_EQ(recorded("Far")->skipped, game::BlastSkip::falloff);
    EXPECT_FALSE(recorded("Far")->pushed);
    EXPECT_NEAR(mf::length(far_body.velocity()), 0, 1e-4f);
    EXPECT_TRUE(recorded("Near")->pushed);
    EXPECT_EQ(recorded("Hidden")->skipped, game::BlastSkip::sight);
    // A character takes the blast once per body collider in range.
    int parts = 0;
    float dealt = 0;
    const game::BlastRecord& r = *game::blast_log().recent(0);
    // A record also keeps the targets it skipped, as Far and Hidden show, so an entry counts here
    // only if it is on the npc layer and did damage.
    for (int i = 0; i < r.hit_count; ++i)
        if (r.hits[static_cast<std::size_t>(i)].layer == mf::layer::npc && r.hits[static_cast<std::size_t>(i)].damage > 0) {
            ++parts;
            dealt += r.hits[static_cast<std::size_t>(i)].damage;
        }
    EXPECT_GE(parts, 2);
    EXPECT_LE(test::EnemyYard::damage_of(zombie).hitPoints, 0.f) << dealt;
    // The log holds at most kCapacity records and is shared by all tests, so once it is full one
    // more blast leaves its size unchanged.
    EXPECT_EQ(game::blast_log().size(), std::min(blasts_before + 1, game::BlastLog::kCapacity)) << "one blast";
    // Without a sound to wait for, a placed barrel is gone at once.
    EXPECT_EQ(yard.world().find("Lone"), nullptr);
}

TEST(BlastTest, ChainsGoOffEachAfterItsOwnDelayAndTriggersNeverShield) {
    test::EnemyYard yard;
    Yard y{yard.world()};
    game::ExplosiveObject& a = y.barrel("A", {0, 0.45f, 15});
    // One unit from A, so A's blast sets it off. Its own delay starts only then, which is why it
    // lags a full delay behind.
    game::ExplosiveObject& b = y.barrel("B", {1, 0.45f, 15});
    // A mine's sphere and a water volume between a barrel and its crates.
    game::MineExplosion& mine = y.mine("Mine", {-3, 0, 15});
    // The volume fills z 16.75 to 17.25, right on the line from barrel A at z 15 to the crate at z
    // 18.5.
    mf::SceneObject& water = y.solid("Water", {0, 0.45f, 17}, {3, 1, 0.5f});
    water.get<mf::BoxCollider>()->is_trigger = true;
    game::BreakableObject& behind_water = y.crate("Behind Water", {0, 0.45f, 18.5f});
    yard.step(0.5);
    a.ApplyDamage(100);
    // At 0.25 s A has blown and B is still waiting; the same time again takes B past its own
    // delay.
    yard.step(0.25);
    EXPECT_STREQ(a.state(), "exploded");
    EXPECT_STREQ(b.state(), "detonated") << "set off, waiting its own delay";
    EXPECT_TRUE(mine.detonated) << "the mine's own sphere does not shield it";
    EXPECT_LT(behind_water.hitPoints, 150) << "nor does a water volume";
    yard.step(0.25);
    EXPECT_STREQ(b.state(), "exploded");
}

TEST(BlastTest, ABarrelTakesTheArmourChargeNeverHitPointsAndAMineHurts) {
    test::EnemyYard yard;
    Yard y{yard.world()};
    game::FPSPlayer& vitals = yard.rig().vitals();
    const Vec3 p = yard.rig().position();
    game::ExplosiveObject& barrel = y.barrel("Barrel", p + Vec3{0, 0, 2.5f});
    // These flags are static and outlive the world, so they are set here explicitly and cleared
    // again at the end of the test.
    PlayerPref::IsPickArmor = true;
    PlayerPref::IsStartArmor = true;
    yard.step(0.2);
    // Taken after the yard has settled, so what is compared is the effect of the blasts alone.
    const float before = vitals.hitPoints;
    barrel.ApplyDamage(100);
    yard.step(0.3);
    EXPECT_EQ(vitals.hitPoints, before);
    EXPECT_FALSE(PlayerPref::IsPickArmor) << "the charge in use is lost";
    EXPECT_FALSE(PlayerPref::IsStartArmor) << "and its countdown with it";
    // Without a charge the barrel still does nothing to the player; a mine does.
    game::ExplosiveObject& second = y.barrel("Second", p + Vec3{0, 0, 2.5f});
    yard.step(0.1);
    second.ApplyDamage(100);
    yard.step(0.3);
    EXPECT_EQ(vitals.hitPoints, before);
    // The blasts pushed the player (it has a body): the mine goes where it stands now.
    game::MineExplosion& mine = y.mine("Mine", yard.rig().position() + Vec3{1.5f, -0.5f, 0});
    // A round figure for the check below: the player has to lose at least the whole 30, though the
    // mine lies 1.5 to the side.
    mine.explosionDamage = 30;
    yard.step(0.1);
    mine.ApplyDamage(1);
    yard.step(0.3);
    EXPECT_LE(vitals.hitPoints, before - 30);
    PlayerPref::IsPickArmor = PlayerPref::IsStartArmor = false;
}

TEST(MineTest, SteppedOnItBeepsThenBlowsAndDamagesTogether) {
    test::EnemyYard yard;
    Yard y{yard.world()};
    // Created half a unit up on purpose: the mine has to find the ground by itself and report
    // inPosition before anything steps on it.
    game::MineExplosion& mine = y.mine("Mine", {0, 0.5f, 15});
    yard.step(0.2);
    EXPECT_TRUE(mine.inPosition);
    EXPECT_NEAR(mine.object().transform().position().y, 0, 0.02f) << "put down on the ground";
    // Spawned only after the mine is in position and already inside its trigger sphere, so the
    // mine goes off without the zombie having to walk.
    game::AI& zombie = yard.spawn({0.4f, 0, 15}, 0, [](game::AI& ai) { ai.standWatch = true; });
    yard.step(0.05);
    EXPECT_STREQ(mine.state(), "triggered");
    const mf::AudioSource& src = *mine.object().get<mf::AudioSource>();
    EXPECT_EQ(src.clip().name, "mine_beep");
    // The beep comes first: 0.05 s after the zombie appears the mine is triggered, but it has not
    // blown up yet.
    EXPECT_FALSE(mine.exploded());
    yard.step(0.2);
    EXPECT_TRUE(mine.exploded());
    EXPECT_TRUE(mine.damage_done()) << "its damage in the same step as its explosion";
    EXPECT_LE(test::EnemyYard::damage_of(zombie).hitPoints, 0.f);
    // The box is switched off some time after the explosion, while the object itself stays until
    // its sound has ended.
    yard.step(0.25);
    EXPECT_FALSE(mine.object().get<mf::BoxCollider>()->enabled());
    yard.step(3);
    EXPECT_EQ(yard.world().find("Mine"), nullptr) << "cleaned up once its sound ends, stepped on as well";
}

// A shot mine splits what a stepped-on one does together: the explosion shows in the same call,
// while the damage waits for a delay. The steps sample 0 s, 0.1 s with the crate still whole, and
// 0.22 s with the damage done and the box off.
TEST(MineTest, ShotItBlowsAtOnceDamagesLaterVanishesAndGoesWithItsSound) {
    test::EnemyYard yard;
    Yard y{yard.world()};
    game::MineExplosion& mine = y.mine("Mine", {0, 0.1f, 15});
    game::BreakableObject& crate = y.crate("Crate", {1.2f, 0.45f, 15});
    yard.step(0.2);
    // Something stuck in the mine: a mark from the pool would go back; here an arrow.
    mf::SceneObject& arrow_obj = yard.world().create_object("Arrow", &mine.object());
    // As a child of the mine the arrow would be destroyed along with it, unless it is released
    // first. It is kinematic, as a stuck arrow is.
    arrow_obj.add_component<mf::Rigidbody>()->is_kinematic = true;
    arrow_obj.add_component<mf::BoxCollider>()->is_trigger = true;
    game::ArrowObject& arrow = *arrow_obj.add_component<game::ArrowObject>();
    // These fields put the arrow into the state it would have after striking the mine just now,
    // without flying it there.
    arrow.hit = true;
    arrow.hitTime = static_cast<float>(yard.world().clock().now);
    arrow.hitCol = mine.object().get<mf::BoxCollider>();
    yard.weapon().hit_as_shot(mine.object(), 1);
    EXPECT_TRUE(mine.exploded()) << "the explosion shows at once";
    EXPECT_EQ(crate.hitPoints, 150);
    yard.step(0.1);
    EXPECT_EQ(crate.hitPoints, 150);
    yard.step(0.12);
    // At 1.2 the crate takes the full 200 with no falloff. Hit points are not held at zero, so 150
    // goes down to -50.
    EXPECT_EQ(crate.hitPoints, 150 - 200) << "its damage after the delay, never lost to the removal";
    EXPECT_FALSE(mine.object().get<mf::BoxCollider>()->enabled()) << "off the field at 0.2 s";
    ASSERT_NE(yard.world().find("Mine"), nullptr) << "kept while its sound plays";
    EXPECT_TRUE(mine.object().get<mf::AudioSource>()->is_playing());
    yard.step(3);
    EXPECT_EQ(yard.world().find("Mine"), nullptr);
    EXPECT_NE(yard.world().find("Arrow"), nullptr) << "the arrow was let go first";
    EXPECT_STREQ(arrow.state(), "loose");
}

TEST(BreakableTest, ItBreaksOnceAndGoesWithItsParticlesOrStaysHiddenWithout) {
    // Each pass builds its own yard, so the two panes share nothing.
    for (const bool particles : {true, false}) {
        SCOPED_TRACE(particles ? "with particles" : "without");
        test::EnemyYard yard;
        Yard y{yard.world()};
        game::BreakableObject& pane = y.crate("Pane", {0, 0.45f, 10});
        if (particles) {
            auto* ps = pane.object().add_component<mf::ParticleSystem>();
            // Both switches are off so that no particle exists before the pane breaks; the 20
            // counted later must come from the break itself.
            ps->auto_emit = false;
            ps->play_on_enable = false;
            ps->emission_rate = 20;
            // Half a second of life means the last particle is gone well within the 1.0 s step
            // below.
            ps->start_lifetime = 0.5f;
        }
        yard.step(0.1);
        // 149 of 150 leaves one point, and the next hit of 1 brings the pane to exactly 0, which
        // is enough to break it.
        pane.ApplyDamage(149);
        EXPECT_FALSE(pane.broken);
        pane.ApplyDamage(1);
        EXPECT_TRUE(pane.broken);
        EXPECT_FALSE(pane.object().get<mf::BoxCollider>()->enabled());
        if (particles) EXPECT_EQ(pane.object().get<mf::ParticleSystem>()->particle_count(), 20u);
        pane.ApplyDamage(500);
        // 150 - 149 - 1 - 500 = -500: the hit on the broken pane is still subtracted but sets
        // nothing off again.
        EXPECT_EQ(pane.hitPoints, -500) << "later damage only lowers its points";
        yard.step(1.0);
        if (particles) {
            EXPECT_EQ(yard.world().find("Pane"), nullptr) << "gone with its last particle";
        } else {
            ASSERT_NE(yard.world().find("Pane"), nullptr) << "stays hidden";
            EXPECT_FALSE(yard.world().scheduler().is_running(pane, "BrokenCheck")) << "no polling for ever";
        }
    }
}

TEST(BlastPropsTest, AnObjectWithTwoPropKindsIsNamedOnceInTheLog) {
    // Messages logged once are remembered for the whole process, and the dispatch test also builds
    // props with two kinds, so the memory is cleared before counting.
    mf::Log::instance().reset_once_keys();
    mf::LogCapture log;
    test::EnemyYard yard;
    Yard y{yard.world()};
    // The capture has to be running before this line, because the warning comes from the props
    // themselves once they exist.
    y.pair("Crate Barrel", {0, 0.45f, 10}, kB, kE);
    y.crate("Plain", {3, 0.45f, 10});
    yard.step(0.1);
    EXPECT_EQ(log.count("carries both"), 1u);
    EXPECT_TRUE(log.contains("Crate Barrel: carries both BreakableObject and ExplosiveObject"));
}

// ---------------------------------------------------------------------------
// Pooled grenades and arrows on the range (the player's own pool and effects).

game::ImpactPool& pool() { return *game::ImpactPool::instance.get(); }
// Finds a pool kind by its registered name, so the tests do not depend on the order of the
// registry. An unknown name records a failure without stopping the test and gives -1, which is not
// a valid index.
int kind(const std::string& name) {
    for (int i = 0; i < pool().kind_count(); ++i)
        if (pool().objRegistry[static_cast<std::size_t>(i)].name == name) return i;
    ADD_FAILURE() << "no pool kind " << name;
    return -1;
}

TEST(GrenadeTest, ACopyDeactivatedAfterGoingOffComesBackWholeAndTheUpgradeLeavesTheBlast) {
    test::Range range(1);
    // Written before start() so that the range comes up with the upgrade in place; the blast must
    // still use the grenade's own figures.
    range.store().set_int(game::keys::upgradegrenade, 4);
    range.start();
    Yard y{range.rig().world()};
    const Vec3 eye = range.eye();
    game::BreakableObject& crate = y.crate("Crate", eye + Vec3{3, 0, 6});
    mf::SceneObject* g = pool().SpawnPooledObj(kind("grenade"), eye + Vec3{0, 0, 6}, mf::quat_identity());
    ASSERT_NE(g, nullptr);
    // Kinematic, so it stays where it was spawned and the crate is exactly 3 away when it goes
    // off.
    g->get<mf::Rigidbody>()->is_kinematic = true;
    // A short fuse, so that the fuse and the blast delay after it both fit into the 0.45 s step.
    g->get<game::GrenadeObject>()->fuseTimeAmt = 0.2f;
    range.rig().step(0.45);
    game::ExplosiveObject& e = *g->get<game::ExplosiveObject>();
    ASSERT_STREQ(e.state(), "exploded");
    // Half of the radius 6 gives half of the 150 damage, so the crate is left with 75.
    EXPECT_NEAR(crate.hitPoints, 150 - 150 * (1 - 3.f / 6), 0.5f) << "the grenade's own damage and radius";
    // A kill volume switches it off mid-sound; the next hand-out is a live grenade.
    g->set_active(false);
    mf::SceneObject* again = nullptr;
    // The pool may hand out other copies first, so up to six are taken until the used one comes
    // round again.
    for (int i = 0; i < 6 && again != g; ++i)
        again = pool().SpawnPooledObj(kind("grenade"), eye + Vec3{0, 0, 6}, mf::quat_identity());
    ASSERT_EQ(again, g);
    // e still refers to the same component, because the pool reuses the object; this shows that
    // the hand-out put its state and points back.
    EXPECT_STREQ(e.state(), "intact");
    EXPECT_EQ(e.hitPoints, e.initialHitPoints);
    g->get<mf::Rigidbody>()->is_kinematic = true;
    g->get<game::GrenadeObject>()->fuseTimeAmt = 0.2f;
    range.rig().step(0.45);
    EXPECT_STREQ(e.state(), "exploded") << "not a dud";
}

TEST(ArrowTest, WithoutItsPickupAnArrowIsNotFiredAndSaysSoOnce) {
    test::Range range(1);
    range.start();
    // The test depends on the arrow data lacking a pickup. If the first pooled arrow has one there
    // is no refusal to check, so the test is skipped.
    if (game::arrow_pickup(*pool().objRegistry[static_cast<std::size_t>(kind("arrow"))].pooledObjs[0].get()))
        GTEST_SKIP() << "the shipped arrow carries its pickup";
    mf::Log::instance().reset_once_keys();
    mf::LogCapture log;
    // The second attempt has to be refused like the first, but without logging again.
    for (int i = 0; i < 2; ++i) EXPECT_EQ(range.in_hand().launch_pooled(kind("arrow"), 0, 0), nullptr);
    EXPECT_EQ(log.count("cannot be fired"), 1u);
    // A refused arrow must go back to the pool, or each failed shot would use up one copy.
    EXPECT_EQ(pool().active_count(kind("arrow")), 0) << "returned unfired";
}

TEST(ArrowTest, AnArrowSticksRidesItsCrateFallsWhenItBreaksAndLeavesAWallAfter30s) {
    test::Range range(1);
    range.start();
    Yard y{range.rig().world()};
    const Vec3 eye = range.eye();
    game::BreakableObject& crate = y.crate("Crate", eye + Vec3{0, 0, 5});
    // The body decides whether an arrow rides along: the crate has one and becomes the arrow's
    // parent, while the wall below has none.
    crate.object().add_component<mf::Rigidbody>()->mass = 4;
    y.solid("Wall", eye + Vec3{3, 0, 5}, {2, 2, 0.3f});
    range.rig().step(0.1);
    // Fired straight at each, as the bow would after its set-up.
    auto fire_at = [&](Vec3 from) {
        mf::SceneObject* a = pool().SpawnPooledObj(kind("arrow"), from, mf::quat_identity());
        game::ArrowObject& arrow = *a->get<game::ArrowObject>();
        arrow.objectPoolIndex = kind("arrow");
        arrow.velFactor = 1;  // a full draw: the look-ahead covers a frame's flight
        // The arrow's own timing starts from the world clock at the moment it is launched.
        arrow.startTime = static_cast<float>(range.rig().world().clock().now);
        a->get<mf::Rigidbody>()->use_gravity = false;
        // An impulse of 40 times the mass gives a speed of 40 whatever the arrow weighs. From z 1
        // to the crate's face at z 4.55 that takes about 0.09 s, well within the 0.5 s step.
        a->get<mf::Rigidbody>()->add_force({0, 0, 40 * a->get<mf::Rigidbody>()->effective_mass()},
                                           mf::ForceMode::impulse);
        return &arrow;
    };
    game::ArrowObject* in_crate = fire_at(eye + Vec3{0, 0, 1});
    game::ArrowObject* in_wall = fire_at(eye + Vec3{3, 0, 1});
    range.rig().step(0.5);
    EXPECT_STREQ(in_crate->state(), "stuck");
    EXPECT_STREQ(in_wall->state(), "stuck");
    EXPECT_LT(crate.hitPoints, 150) << "the arrow's damage";
    EXPECT_TRUE(in_crate->object().is_child_of(&crate.object())) << "pinned to the body it struck";
    EXPECT_FALSE(in_wall->object().is_child_of(range.rig().world().find("Wall"))) << "a wall holds no arrow";
    // More than enough to break the crate whatever the arrow has already taken off, so the arrow
    // loses what it was stuck in.
    crate.ApplyDamage(500);
    range.rig().step(0.2);
    EXPECT_STREQ(in_crate->state(), "loose");
    EXPECT_FALSE(in_crate->object().get<mf::Rigidbody>()->is_kinematic);
    // With the 0.5 s and 0.2 s before it, this comes to 30.7 s since launch, which is past 30 s
    // from the strike in the wall.
    range.rig().step(30);
    EXPECT_FALSE(in_wall->object().active_self()) << "back in the pool 30 s after the strike";
}

TEST(ExplosionEffectTest, TwoBlastsInOneFrameKeepTheirOwnPlaces) {
    test::Range range(1);
    range.start();
    game::WeaponEffects& fx = range.effects();
    // The two places are 20 apart, so the circles of radius 3 used for counting cannot overlap.
    const Vec3 a = range.eye() + Vec3{-10, 0, 10}, b = range.eye() + Vec3{10, 0, 10};
    fx.ExplosionEffect(a);
    // Both calls go through the same explosion object before a frame has passed, so moving it for
    // b must not take a's particles along.
    fx.ExplosionEffect(b);
    range.rig().step(0.1);
    const mf::SceneObject* fireball = fx.explosion.get()->child(0);
    std::vector<mf::Particle> live;
    fireball->get<mf::ParticleSystem>()->get_particles(live, 1000);
    int near_a = 0, near_b = 0;
    for (const mf::Particle& p : live) {
        if (mf::distance(p.position, a) < 3) ++near_a;
        if (mf::distance(p.position, b) < 3) ++near_b;
    }
    EXPECT_GT(near_a, 10);
    EXPECT_GT(near_b, 10);
    // Equal sums mean that no particle ended up anywhere but at one of the two places.
    EXPECT_EQ(near_a + near_b, static_cast<int>(live.size()));
}

}  // namespace
