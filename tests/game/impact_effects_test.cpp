// The effect pool and what a hit leaves behind, on the small range: the ring
// and its take-over, bad kinds and empty lists, pooled copies that outlive
// the object they hung on, the surface table, hit volumes, aimed bursts,
// marks on scaled objects and their life, casings and grenades.
#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "engine/audio/audio_source.hpp"
#include "engine/base/log.hpp"
#include "engine/particles/particle_system.hpp"
#include "engine/physics/rigidbody.hpp"
#include "engine/render/material.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "engine/scene/template.hpp"
#include "game/player/FPSPlayer.hpp"
#include "game/player/SmoothMouseLook.hpp"
#include "game/weapons/FadeOutDecals.hpp"
#include "game/weapons/ExplosiveObject.hpp"
#include "game/weapons/GrenadeObject.hpp"
#include "game/weapons/ImpactPool.hpp"
#include "game/weapons/ShellEjection.hpp"
#include "game/weapons/WeaponPivot.hpp"
#include "weapon_range.hpp"

namespace {

using game::ImpactPool;
using game::PlayerPref;
using test::Range;

// Looks the pool up afresh on each call, so the helpers below follow whichever pool is the current
// instance; once small_pool has run, that is the small one. A Range must have been started first,
// because the result is dereferenced without a check.
ImpactPool& pool() { return *ImpactPool::instance.get(); }

// The kind of the pool whose name is given (the registry is level data).
int kind(const std::string& name) {
    // The first entry with the name wins, and its index is what SpawnPooledObj, active_count and
    // only_active take as the kind.
    for (int i = 0; i < pool().kind_count(); ++i)
        if (pool().objRegistry[static_cast<std::size_t>(i)].name == name) return i;
    // ADD_FAILURE marks the test as failed but does not stop it, so the caller carries on with -1,
    // an index no registry entry has.
    ADD_FAILURE() << "no pool kind " << name;
    return -1;
}

// The copy of a kind that is out in the world, if exactly one is.
mf::SceneObject* only_active(int k) {
    // Null means either no active copy or more than one. A caller that asserts the result is not
    // null therefore also proves that the shot left exactly one.
    mf::SceneObject* found = nullptr;
    // The handle gives null for a copy that has been destroyed, so dead slots are skipped rather
    // than counted.
    for (const auto& h : pool().objRegistry[static_cast<std::size_t>(k)].pooledObjs)
        if (mf::SceneObject* o = h.get(); o && o->active_self()) {
            // A second active copy makes the answer ambiguous, so the search gives up instead of
            // picking one.
            if (found) return nullptr;
            found = o;
        }
    return found;
}

// Temporary sound objects now playing `clip`.
int playing(const std::string& clip) {
    // Kind 0 of the level's registry holds the temporary sound objects. One counts as playing
    // while it is active and carries the clip's name; the audio source itself is not asked. With
    // small_pool in place kind 0 is grenades, so this count is only of use with the level's pool.
    int n = 0;
    for (const auto& h : pool().objRegistry[0].pooledObjs)
        if (const mf::SceneObject* o = h.get(); o && o->active_self())
            if (const auto* s = o->get<mf::AudioSource>(); s && s->clip().name == clip) ++n;
    return n;
}

// A second pool of three grenades, made in the test.
ImpactPool& small_pool(Range& range) {
    mf::World& w = range.rig().world();
    mf::SceneObject& o = w.create_object("SmallPool");
    // The component is added with an empty registry and filled further down, before a frame runs,
    // so the pool starts up with both kinds in place.
    auto* p = o.add_component<ImpactPool>();
    game::MultiDimensionalPool grenades;
    grenades.name = "grenade";
    grenades.obj = {"templates/effects/grenade_projectile.json",
                    w.templates().load("templates/effects/grenade_projectile.json")};
    grenades.poolSize = 3;
    // Kind 1 is a valid index that has a size but no template. It lets a test tell a kind without
    // copies from an index outside the registry.
    game::MultiDimensionalPool empty;
    empty.name = "nothing";
    empty.poolSize = 4;
    p->objRegistry = {grenades, empty};
    // One frame lets the new pool start: after it the copies exist and ImpactPool::instance points
    // here instead of at the level's pool.
    range.rig().frames(1);
    return *p;
}

// With three copies, the first three spawns use slots 0, 1 and 2 and the ring wraps to 0. The
// fourth spawn takes slot 0 again, although that copy is still active, and leaves nextActive at 1.
TEST(ImpactPoolTest, TheRingHandsOutInOrderAndTakesOverTheOldestWithItsActivationWork) {
    Range range(1);
    range.start();
    ImpactPool& p = small_pool(range);
    // The new pool has to be the current instance before the rest means anything, so this stops
    // the test at once if the take-over did not happen.
    ASSERT_EQ(ImpactPool::instance.get(), &p);
    mf::SceneObject* a = p.SpawnPooledObj(0, {0, 5, 0}, mf::quat_identity());
    mf::SceneObject* b = p.SpawnPooledObj(0, {1, 5, 0}, mf::quat_identity());
    mf::SceneObject* c = p.SpawnPooledObj(0, {2, 5, 0}, mf::quat_identity());
    ASSERT_TRUE(a && b && c);
    EXPECT_TRUE(a != b && b != c && a != c);
    EXPECT_EQ(p.active_count(0), 3);
    // Time has to pass before the take-over. Without it the old and the new startTime would be
    // equal and the comparison below could not show a restarted fuse.
    range.rig().step(0.5);
    const float fuse_before = a->get<game::GrenadeObject>()->startTime;
    // The fourth spawn takes over the first copy wherever it is, and it starts as a new one.
    EXPECT_EQ(p.SpawnPooledObj(0, {7, 5, 0}, mf::quat_identity()), a);
    EXPECT_GT(a->get<game::GrenadeObject>()->startTime, fuse_before) << "a taken-over grenade burns a new fuse";
    EXPECT_NEAR(a->transform().position().x, 7.f, 1e-4f);
    // The count stays at 3 because the copy taken over was already active: it is moved and
    // restarted, not added.
    EXPECT_EQ(p.active_count(0), 3) << "the ring never grows";
    EXPECT_EQ(p.objRegistry[0].pooledObjs.size(), 3u);
    // Recycling puts a copy back under the pool without moving the ring.
    EXPECT_EQ(p.RecyclePooledObj(0, b), b);
    EXPECT_FALSE(b->active_self());
    EXPECT_EQ(b->parent(), &p.object());
    // The ring was at 1 after the fourth spawn (slots 0, 1, 2, then 0 again), and recycling the
    // copy in slot 1 leaves it there.
    EXPECT_EQ(p.objRegistry[0].nextActive, 1);
    // An object that is not one of the kind's copies is refused: the call returns null, and the
    // object stays active and is not drawn into the pool.
    mf::SceneObject& stranger = range.rig().world().create_object("Stranger");
    EXPECT_EQ(p.RecyclePooledObj(0, &stranger), nullptr);
    EXPECT_TRUE(stranger.active_self());
}

TEST(ImpactPoolTest, ABadKindOrAKindWithoutCopiesGivesNothingAndSaysSoOnce) {
    Range range(1);
    range.start();
    ImpactPool& p = small_pool(range);
    mf::LogCapture log;
    // The registry has two entries, so -1 lies below the range, 2 is the first index past it and
    // 99 is far outside.
    for (int k : {-1, 2, 99}) EXPECT_EQ(p.SpawnPooledObj(k, {}, mf::quat_identity()), nullptr) << k;
    EXPECT_EQ(p.SpawnPooledObj(1, {}, mf::quat_identity()), nullptr) << "an entry without a template";
    EXPECT_EQ(p.SpawnPooledObj(1, {}, mf::quat_identity()), nullptr);
    // Three bad kinds were asked for and the empty kind twice, yet each message appears once, so a
    // weapon set up wrongly does not fill the log with a line per shot.
    EXPECT_EQ(log.count("no pool kind"), 1u);
    EXPECT_EQ(log.count("has no copies"), 1u);
    // Recycling checks the kind as well, so a bad index with a null object gives null back.
    EXPECT_EQ(p.RecyclePooledObj(5, nullptr), nullptr);
}

TEST(ImpactPoolTest, APooledCopyGoesHomeWhenItsHostIsDestroyedAndADeadCopyIsReplaced) {
    Range range(1);
    range.start();
    test::RangeTarget& board = range.board(6, mf::layer::level, "Wood");
    range.aim(board.object().transform().position());
    range.rig().tap("Fire");
    // only_active gives null for two marks too, so the next assert also shows that one shot left a
    // single wood mark.
    mf::SceneObject* mark = only_active(kind("wood mark"));
    ASSERT_NE(mark, nullptr);
    ASSERT_EQ(mark->parent(), &board.object());
    // A handle is kept instead of the raw pointer, because it turns false if the mark is destroyed
    // along with its board. The raw pointer could not be tested for that.
    const mf::Handle<mf::SceneObject> kept = mark->handle();
    range.rig().world().destroy(&board.object());
    range.rig().frames(1);
    ASSERT_TRUE(kept) << "the mark outlives the board it was stuck to";
    EXPECT_FALSE(kept->active_self());
    EXPECT_EQ(kept->parent(), &pool().object());
    // The holder alone is not enough: the decal is its child, and a holder that came home without
    // it would show nothing the next time it is handed out.
    ASSERT_NE(kept->child(0), nullptr) << "with its decal";

    // A copy destroyed on its own is replaced by a fresh one when its turn comes.
    const int k = kind("stone mark");
    auto& entry = pool().objRegistry[static_cast<std::size_t>(k)];
    // This is the slot the ring hands out next, so the very next spawn has to meet the dead copy.
    // Destroying another slot would leave the replacement untested until the ring came round.
    const mf::Handle<mf::SceneObject> doomed = entry.pooledObjs[static_cast<std::size_t>(entry.nextActive)];
    range.rig().world().destroy(doomed.get());
    range.rig().frames(1);
    ASSERT_FALSE(doomed);
    mf::SceneObject* fresh = pool().SpawnPooledObj(k, {0, 1, 0}, mf::quat_identity());
    ASSERT_NE(fresh, nullptr);
    EXPECT_TRUE(fresh->active_self());
    // The replacement must carry PooledObject like the first copies, and it takes over the dead
    // copy's slot, so the list keeps its 12 entries.
    EXPECT_NE(fresh->get<game::PooledObject>(), nullptr);
    EXPECT_EQ(entry.pooledObjs.size(), 12u);
}

TEST(WeaponEffectsTest, EachSurfaceShowsItsImpactSoundAndMark) {
    // The layer counts as well as the tag. Wood on the level layer leaves a wood mark, while the
    // same tag on the npc layer gives the same impact and sound but no mark. An untagged surface
    // mixes the metal impact with the dirt sound and mark.
    struct Case {
        const char* tag;
        int layer;
        const char* impact;  // under PlayerRoot/Effects
        bool aimed;
        const char* sound;
        const char* mark;  // pool kind, or nullptr for none
    } cases[] = {
        {"Glass", mf::layer::level, "GlassImpact", false, "impact_glass", "glass mark"},
        {"Stone", mf::layer::level, "StoneImpact", true, "impact_stone", "stone mark"},
        {"Wood", mf::layer::level, "WoodImpact", true, "impact_wood", "wood mark"},
        {"Metal", mf::layer::level, "MetalImpact", true, "impact_metal", "metal mark"},
        {"Dirt", mf::layer::level, "DirtImpact", true, "impact_dirt", "dirt mark"},
        {"", mf::layer::level, "MetalImpact", false, "impact_dirt", "dirt mark"},  // untagged
        {"Flesh", mf::layer::npc, "FleshImpact", false, "impact_flesh", nullptr},
        {"Water", mf::layer::water, "WaterImpact", false, "impact_water", nullptr},
        {"NoHitMark", mf::layer::level, "MetalImpact", false, "impact_dirt", nullptr},
        {"Wood", mf::layer::npc, "WoodImpact", true, "impact_wood", nullptr},  // characters take no mark
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.tag) + " on layer " + std::to_string(c.layer));
        // Each case gets a range of its own, so the marks and sounds counted below come from this
        // one shot.
        Range range(1);
        range.start();
        test::RangeTarget& board = range.board(8, c.layer, c.tag);
        range.aim(board.object().transform().position());
        range.rig().tap("Fire");
        game::WeaponEffects& fx = range.effects();
        ASSERT_NE(fx.impactObj.get(), nullptr);
        EXPECT_EQ(fx.impactObj->name(), c.impact);
        EXPECT_EQ(fx.rotateParticle, c.aimed);
        // The impact sits where the shot met the board while the board's position is its origin,
        // so the two are close but not equal.
        EXPECT_LT(mf::distance(fx.impactObj->transform().position(), board.object().transform().position()), 1.5f);
        EXPECT_EQ(playing(c.sound), 1);
        // This adds up the kinds from "dirt mark" to the end of the registry, so it relies on the
        // mark kinds standing there together with dirt first. A total of 1 along with 1 of the
        // expected kind shows that no other mark was left.
        int marks = 0;
        for (int k = kind("dirt mark"); k < pool().kind_count(); ++k) marks += pool().active_count(k);
        EXPECT_EQ(marks, c.mark ? 1 : 0);
        if (c.mark) EXPECT_EQ(pool().active_count(kind(c.mark)), 1);
    }
}

TEST(WeaponEffectsTest, EmptyListsPlayNothingAndLeaveNoMarkButTheImpactStillShows) {
    Range range(1);
    range.start();
    game::WeaponEffects& fx = range.effects();
    fx.woodImpactSounds.clear();
    fx.woodMarksID.clear();
    // This list is not empty, so a check on its size alone would let it through; the entry it
    // yields names no clip. The wood lists, cleared above, cover the other way of having nothing
    // to play.
    fx.metalImpactSounds = {mf::AssetRef{}};  // a list whose first entry is unset
    // The name is kept to show that neither shot replaces hitSound when there is no clip to
    // choose.
    const std::string before = fx.hitSound.name;
    for (const char* tag : {"Wood", "Metal"}) {
        SCOPED_TRACE(tag);
        test::RangeTarget& board = range.board(8, mf::layer::level, tag);
        range.aim(board.object().transform().position());
        range.rig().tap("Fire");
        EXPECT_EQ(fx.impactObj->name(), std::string(tag) + "Impact");
        // Wood lost its marks as well as its sounds and leaves none. Metal lost only its sounds,
        // so its mark still appears, which shows that the two lists are handled separately.
        EXPECT_EQ(pool().active_count(kind(std::string(tag) == "Wood" ? "wood mark" : "metal mark")),
                  std::string(tag) == "Wood" ? 0 : 1);
        // The first board is removed and some time passes, so the second shot is a separate one
        // and meets the metal board.
        range.rig().world().destroy(&board.object());
        range.rig().step(0.3);
    }
    EXPECT_EQ(fx.hitSound.name, before);
    EXPECT_EQ(playing("impact_wood") + playing("impact_metal"), 0) << "no impact sound";
}

TEST(WeaponEffectsTest, TheHitVolumeFollowsTheWeapon) {
    // The pellet case also has semiAuto set, yet expects 0.2 and not 1.0, so the shotgun's volume
    // has to win over the semi-automatic one.
    struct Case {
        const char* name;
        int primary;
        bool semi;
        float volume;
    } cases[] = {
        {"automatic rifle", 1, false, 0.8f},
        {"semi-automatic", 1, true, 1.0f},
        {"shotgun pellet", 3, true, 0.2f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Range range(c.primary);
        range.start();
        range.in_hand().semiAuto = c.semi;
        test::RangeTarget& board = range.board(5, mf::layer::level, "Stone");
        range.aim(board.object().transform().position());
        range.rig().tap("Fire");
        EXPECT_FLOAT_EQ(range.effects().hitVolumeAmt, c.volume);
        // An NPC's shot is always at full volume.
        mf::SceneObject& stone = board.object();
        // Called straight after the player's shot, so a volume of 0.8 or 0.2 left from it has to
        // be overwritten. The first bool marks the shot as an NPC's.
        range.effects().ImpactEffects(stone.get<mf::BoxCollider>(), stone.transform().position(), true, false,
                                      {0, 0, -1});
        EXPECT_FLOAT_EQ(range.effects().hitVolumeAmt, 1.0f);
    }
}

TEST(WeaponEffectsTest, AnAimedBurstWithFewerLiveParticlesThanItsRateAimsOnlyThoseThereAre) {
    Range range(1);
    range.start();
    mf::SceneObject& o = range.rig().world().create_object("Tiny burst");
    auto* ps = o.add_component<mf::ParticleSystem>();
    // With automatic emission off, the particles come only from the call below. The rate asks for
    // 12 but the system holds at most 3, so a loop running to the rate would go past the live
    // ones.
    ps->auto_emit = false;
    ps->emission_rate = 12;
    ps->max_particles = 3;
    range.rig().frames(1);
    game::WeaponEffects& fx = range.effects();
    // Set by hand here, since no shot comes first to choose an aimed impact.
    fx.rotateParticle = true;
    const mf::Vec3 normal{0, 1, 0};
    fx.EmitRotatedParticle(*ps, normal);
    std::vector<mf::Particle> live;
    ASSERT_EQ(ps->get_particles(live), 3u);
    // The normal points straight up, so an aimed particle has no sideways speed and a positive y.
    for (const mf::Particle& p : live) {
        EXPECT_NEAR(p.velocity.x, 0.f, 1e-5f);
        EXPECT_NEAR(p.velocity.z, 0.f, 1e-5f);
        EXPECT_GT(p.velocity.y, 0.f);
    }
}

TEST(WeaponEffectsTest, AMarkOnAScaledObjectKeepsItsSizeAndFollowsIt) {
    // The holder gets the inverse of the object's scale on each axis, so the two multiply back to
    // 1: a scale of 2 gives 0.5 and 4 gives 0.25. A scale of 0 has no inverse, and the holder
    // keeps 1 there.
    struct Case {
        mf::Vec3 scale, holder;
    } cases[] = {
        {{2, 2, 2}, {0.5f, 0.5f, 0.5f}},
        {{0, 2, 4}, {1, 0.5f, 0.25f}},  // a flat axis stays 1 rather than infinite
    };
    for (const Case& c : cases) {
        Range range(1);
        range.start();
        test::RangeTarget& board = range.board(6, mf::layer::level, "Metal");
        mf::SceneObject& o = board.object();
        o.transform().set_local_scale(c.scale);
        // The hit is put together by hand, so BulletMarks gets a known point, 0.1 in front of the
        // board's origin, and a normal along -z, whatever the scale does to the collider.
        mf::RaycastHit hit;
        hit.collider = o.get<mf::BoxCollider>();
        hit.object = o.handle();
        hit.point = o.transform().position() + mf::Vec3{0, 0, -0.1f};
        hit.normal = {0, 0, -1};
        range.effects().BulletMarks(hit, false);
        mf::SceneObject* holder = only_active(kind("metal mark"));
        ASSERT_NE(holder, nullptr);
        EXPECT_EQ(holder->parent(), &o);
        const mf::Vec3 s = holder->transform().local_scale();
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(s[i], c.holder[i], 1e-5f);
        const mf::SceneObject* decal = holder->child(0);
        ASSERT_NE(decal, nullptr);
        // In the second case x is the flat axis, so a division by its zero scale would show up
        // here as an infinite or undefined position.
        EXPECT_TRUE(std::isfinite(decal->transform().position().x));
        const mf::Vec3 up = decal->transform().up();
        EXPECT_NEAR(up.z, -1.f, 1e-3f) << "the decal lies on the surface";
        // Being a child of the scaled object is what carries the decal along: moving the object by
        // 1 on x moves the decal by 1 too, with no call to the effects in between.
        const mf::Vec3 before = decal->transform().position();
        o.transform().set_position(o.transform().position() + mf::Vec3{1, 0, 0});
        EXPECT_NEAR(decal->transform().position().x, before.x + 1, 1e-4f);
    }
}

TEST(WeaponEffectsTest, AMarkStaysTenSecondsFadesOverTheNextAndGoesHomeAtTwenty) {
    Range range(1);
    range.start();
    test::RangeTarget& board = range.board(6, mf::layer::level, "Stone");
    range.aim(board.object().transform().position());
    range.rig().tap("Fire");
    mf::SceneObject* holder = only_active(kind("stone mark"));
    ASSERT_NE(holder, nullptr);
    // Reads the colour through the holder each time it is called, so each check sees the decal's
    // present alpha and not a stored one.
    auto alpha = [&] { return holder->child(0)->get<mf::MeshRenderer>()->materials()[0].color().a; };
    // The steps add up to 9.8, 11.2, 19.8 and 20.2 seconds. They fall shortly before the fade,
    // after it, and on either side of the return to the pool.
    range.rig().step(9.8);
    EXPECT_FLOAT_EQ(alpha(), 1.f);
    range.rig().step(1.4);
    EXPECT_FLOAT_EQ(alpha(), 0.f);
    // A faded mark can no longer be seen but still occupies its slot, so it counts as active until
    // its return.
    EXPECT_TRUE(holder->active_self());
    range.rig().step(8.6);
    EXPECT_TRUE(holder->active_self()) << "until twice its duration";
    range.rig().step(0.4);
    EXPECT_FALSE(holder->active_self());
    EXPECT_EQ(holder->parent(), &pool().object());
}

TEST(ShellEjectionTest, ACasingRidesWithTheWeaponThenFliesLandsOnceAndGoesHome) {
    struct Case {
        const char* name;
        bool dz;
        // Seconds the casing stays attached to the weapon before it is let go; deadzone aiming
        // shortens this from 0.5 to 0.1.
        float ride;
    } cases[] = {
        {"standing still", false, 0.5f},
        {"deadzone aiming", true, 0.1f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Range range(1);
        range.start();
        // Set before the shot, so that the casing is already ejected under the aiming mode of its
        // case.
        range.rig().world().find_first<game::WeaponPivot>()->deadzoneLooking = c.dz;
        test::RangeTarget& board = range.board(6, mf::layer::level, "Stone");
        range.aim(board.object().transform().position());
        range.rig().tap("Fire");
        mf::SceneObject* casing = only_active(kind("rifle casing"));
        ASSERT_NE(casing, nullptr);
        game::ShellEjection* se = casing->get<game::ShellEjection>();
        EXPECT_TRUE(se->parentState);
        EXPECT_NE(casing->parent(), nullptr) << "riding with the weapon";
        // Stops 0.05 s before the release, and the 0.1 s step further down ends 0.05 s after it,
        // so the release falls between the two velocity readings.
        range.rig().step(c.ride - 0.05);
        EXPECT_TRUE(se->parentState);
        const mf::Vec3 before = casing->get<mf::Rigidbody>()->velocity();
        range.rig().step(0.1);
        EXPECT_FALSE(se->parentState);
        EXPECT_EQ(casing->parent(), nullptr);
        const mf::Vec3 after = casing->get<mf::Rigidbody>()->velocity();
        // Only x and z are compared, because gravity changes y between the readings anyway.
        EXPECT_LT(std::abs(after.x - before.x) + std::abs(after.z - before.z), 0.3f)
            << "no extra velocity from a player standing still";
        range.rig().step(1.5);
        EXPECT_FALSE(se->soundState) << "it landed";
        // The landing sound may have ended and gone home by now, so zero is accepted; two would
        // mean that the casing sounded on more than one bounce.
        EXPECT_LE(playing("shell_brass"), 1);
        range.rig().step(4.0);
        EXPECT_FALSE(casing->active_self()) << "back in the pool after its duration";
    }
}

TEST(ShellEjectionTest, WithSoundOffACasingLandsSilently) {
    Range range(1);
    range.start();
    // The preference is static and outlives this range, so it is switched back on at the end for
    // the tests that run later.
    PlayerPref::IsSoundOn = false;
    test::RangeTarget& board = range.board(6, mf::layer::level, "Stone");
    range.aim(board.object().transform().position());
    range.rig().tap("Fire");
    // Two seconds cover the half-second ride and the fall, so the casing has landed by the time
    // kind 0 is checked for active sound objects.
    range.rig().step(2.0);
    EXPECT_EQ(pool().active_count(0), 0);
    PlayerPref::IsSoundOn = true;
}

TEST(GrenadeObjectTest, AThrownGrenadeFliesFallsAndGoesOffAfterItsFuse) {
    Range range(1);
    range.start();
    const int k = kind("grenade");
    const mf::Vec3 from = range.eye() + mf::Vec3{0, 0, 1};
    mf::SceneObject* g = pool().SpawnPooledObj(k, from, mf::quat_identity());
    ASSERT_NE(g, nullptr);
    // The spawn has already started the fuse, but no frame has run since, so the shorter length
    // still applies to this throw.
    g->get<game::GrenadeObject>()->fuseTimeAmt = 1.5f;
    g->get<mf::Rigidbody>()->add_force({0, 2, 4}, mf::ForceMode::impulse);
    range.rig().step(1.0);
    EXPECT_TRUE(g->active_self());
    EXPECT_GT(g->transform().position().z, from.z + 2);
    EXPECT_LT(g->transform().position().y, from.y) << "it falls";
    // Now 1.6 s after the spawn, just past the 1.5 s fuse. The grenade has told its
    // ExplosiveObject to go off, but the blast follows only after that object's own delay.
    range.rig().step(0.6);
    game::ExplosiveObject& explosive = *g->get<game::ExplosiveObject>();
    EXPECT_EQ(g->get<game::GrenadeObject>()->detonations(), 1);
    EXPECT_STREQ(explosive.state(), "detonated") << "the fuse has burnt; the blast waits its delay";
    range.rig().step(0.25);
    EXPECT_STREQ(explosive.state(), "exploded");
    // The copy cannot go home at the moment of the blast: its own audio source plays the sound,
    // and deactivating the object would cut that off.
    EXPECT_TRUE(g->active_self()) << "hidden while its own sound plays";
    EXPECT_TRUE(g->get<mf::AudioSource>()->is_playing());
    const mf::SceneObject* blast = range.effects().explosionObj.get();
    ASSERT_NE(blast, nullptr);
    EXPECT_LT(mf::distance(blast->transform().position(), g->transform().position()), 0.5f);
    range.rig().step(2.5);
    EXPECT_FALSE(g->active_self()) << "back in the pool once the sound has played";
    EXPECT_STREQ(explosive.state(), "intact") << "whole again for the next throw";
    // The count is still 1 after the return, so going back to the pool does not set the grenade
    // off again.
    EXPECT_EQ(g->get<game::GrenadeObject>()->detonations(), 1);
}

}  // namespace
