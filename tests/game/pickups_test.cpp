// The use action and the pickups on the player from its template: the gate
// and the tap test, the reticle's choice, every branch of a weapon pickup,
// health, ammunition and grenades, friendly NPC commands, the usable door and
// switch, and what a pickup hands back when it goes.
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "engine/core/reflect.hpp"
#include "engine/core/world.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/rigidbody.hpp"
#include "engine/physics/shapes.hpp"
#include "game/enemies/AI.hpp"
#include "game/enemies/NPCRegistry.hpp"
#include "game/player/FPSPlayer.hpp"
#include "game/player/FPSRigidBodyWalker.hpp"
#include "game/player/InputControl.hpp"
#include "game/player/Pickups.hpp"
#include "game/player/SmoothMouseLook.hpp"
#include "game/player/Usables.hpp"
#include "game/profile/PlayerPref.hpp"
#include "game/weapons/Ironsights.hpp"
#include "enemy_yard.hpp"
#include "weapon_range.hpp"

namespace {

using game::PlayerPref;

// Counts the two use messages.
class UseCounter : public mf::Component {
public:
    static constexpr const char* type_name = "TestUseCounter";
    static void reflect(mf::TypeBuilder<UseCounter>& t) {
        t.method("PickUpItem", &UseCounter::PickUpItem, mf::expose_message)
            .method("ActivateObject", &UseCounter::ActivateObject, mf::expose_message);
    }
    void PickUpItem() { ++picks; }
    void ActivateObject() { ++activations; }
    int picks = 0;
    int activations = 0;
};

// The player from its template on the flat fixture with things to use 1.5 m
// ahead of the eye. Weapon numbers: 1 knife, 2 Sniper, 3 M4, 4 AK47, 9 grenade.
class UseYard {
public:
    explicit UseYard(int primary = 1, int grenades = 0) : range_(primary, grenades) {
        mf::register_type<UseCounter>();
        range_.start();
    }
    test::PlayerRig& rig() { return range_.rig(); }
    mf::World& world() { return rig().world(); }
    game::FPSPlayer& player() { return rig().vitals(); }
    game::PlayerWeapons& inventory() { return range_.inventory(); }
    game::WeaponBehavior& weapon(int n) { return *inventory().weapon_at(n); }

    // A usable box in front of the eye, `side` metres to the right.
    mf::SceneObject& thing(const std::string& name, float side = 0, bool usable = true) {
        mf::SceneObject& o = world().create_object(name);
        o.transform().set_position(range_.eye() + mf::Vec3{side, 0.f, 1.5f});
        if (usable) o.set_tag("Usable");
        o.add_component<mf::BoxCollider>()->size = {0.5f, 0.5f, 0.5f};
        return o;
    }
    template <class T>
    T& pickup(const std::string& name, const std::function<void(T&)>& configure = {}, float side = 0) {
        mf::SceneObject& o = thing(name, side);
        o.set_active(false);
        T* p = o.add_component<T>();
        if (configure) configure(*p);
        o.set_active(true);
        return *p;
    }
    void look_at(const mf::SceneObject& o) { range_.aim(o.transform().position()); }
    void look_away() { range_.aim(range_.eye() + mf::Vec3{0.f, 8.f, 1.f}); }
    // One press of the on-screen button, then time for the tap to be tested
    // and for the button's lockout to pass.
    void tap() {
        rig().input().pickup();
        rig().step(1.2);
    }
    void select(int n) {
        inventory().start_select(n);
        rig().step(1.2);
    }
    bool alive(const mf::SceneObject* o) const { return o && !o->pending_destroy(); }
    int current() { return inventory().currentWeapon; }

private:
    test::Range range_;
};

// ---------------------------------------------------------------------------
// The use action

// A tap sends "PickUpItem" and then "ActivateObject" once; holding the button
// down sends nothing; each gate keeps the ray off.
TEST(UseAction, ATapUsesOnceAndTheGateStopsIt) {
    struct Case {
        const char* name;
        std::function<void(UseYard&)> close;
        int uses;
    };
    const Case cases[] = {
        {"open", [](UseYard&) {}, 1},
        {"reloading", [](UseYard& y) { y.rig().player().get<game::Ironsights>()->reloading = true; }, 0},
        {"switching", [](UseYard& y) { y.inventory().switchTime = static_cast<float>(mf::now()) + 0.5f; }, 0},
        {"carrying", [](UseYard& y) { y.rig().walker().holdingObject = true; }, 0},
        {"just sprinted", [](UseYard& y) { y.rig().walker().sprintStopTime = static_cast<float>(mf::now()) + 0.5f; },
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UseYard yard;
        mf::SceneObject& box = yard.thing("Lever");
        auto* counter = box.add_component<UseCounter>();
        yard.look_at(box);
        yard.rig().frames(2);
        c.close(yard);
        yard.rig().input().pickup();
        yard.rig().frames(12);
        EXPECT_EQ(counter->picks, c.uses);
        EXPECT_EQ(counter->activations, c.uses);
        if (c.uses) {
            EXPECT_EQ(yard.player().use_report().targetName, "Lever");
            EXPECT_EQ(yard.player().use_report().receivers, std::vector<std::string>{"TestUseCounter"});
        }
    }

    // Held longer than the tap window: released too late, nothing is used.
    UseYard yard;
    mf::SceneObject& box = yard.thing("Lever");
    auto* counter = box.add_component<UseCounter>();
    yard.look_at(box);
    yard.rig().frames(2);
    yard.rig().input().useHold = true;
    yard.rig().step(0.6);
    yard.rig().input().useHold = false;
    yard.rig().step(0.3);
    EXPECT_EQ(counter->picks, 0) << "a held press is no tap";

    // Pressed on one thing, released on another: neither is used.
    yard.rig().step(0.5);
    mf::SceneObject& other = yard.thing("Other", 3.f);
    auto* other_counter = other.add_component<UseCounter>();
    yard.rig().input().pickup();
    yard.rig().frames(1);
    yard.look_at(other);
    yard.rig().step(0.3);
    EXPECT_EQ(counter->picks, 0);
    EXPECT_EQ(other_counter->picks, 0);
}

// The reticle by what the ray is on; first match wins.
TEST(UseAction, TheReticleNamesWhatWouldHappen) {
    using game::WeaponPickup;
    struct Case {
        const char* name;
        std::function<mf::SceneObject&(UseYard&)> make;
        const char* reticle;
    };
    const auto gun = [](int number, bool removeOnUse) {
        return [=](UseYard& y) -> mf::SceneObject& {
            return y
                .pickup<WeaponPickup>("Gun",
                                      [&](WeaponPickup& p) {
                                          p.weaponNumber = number;
                                          p.removeOnUse = removeOnUse;
                                      })
                .object();
        };
    };
    const Case cases[] = {
        {"a gun not carried", gun(7, true), "pickup"},
        {"a carried gun that goes", gun(3, true), "pickup"},
        {"a carried gun that stays", gun(3, false), "noPickup"},
        {"a gun with a full inventory",
         [&](UseYard& y) -> mf::SceneObject& {
             y.inventory().maxWeapons = y.inventory().totalWeapons;
             return gun(7, true)(y);
         },
         "swap"},
        {"a gun with its own sprite",
         [](UseYard& y) -> mf::SceneObject& {
             return y.pickup<WeaponPickup>("Gun", [](WeaponPickup& p) {
                         p.weaponNumber = 7;
                         p.weaponPickupReticle = {"reticle_weapon"};
                     }).object();
         },
         "weapon"},
        {"a med kit at full health",
         [](UseYard& y) -> mf::SceneObject& {
             y.player().hitPoints = y.player().maximumHitPoints;
             return y.pickup<game::HealthPickup>("Kit", [](game::HealthPickup& p) {
                         p.healthPickupReticle = {"reticle_health"};
                     }).object();
         },
         "health"},
        {"an ammunition box with the reserve full", [](UseYard& y) -> mf::SceneObject& {
             game::WeaponBehavior& w = *y.inventory().CurrentWeaponBehaviorComponent.get();
             w.ammo = w.maxAmmo;
             return y.pickup<game::AmmoPickup>("Box", [](game::AmmoPickup& p) {
                         p.ammoPickupReticle = {"reticle_ammo"};
                     }).object();
         },
         "ammo"},
        {"any usable thing", [](UseYard& y) -> mf::SceneObject& { return y.thing("Lever"); }, "pickup"},
        {"a plain wall", [](UseYard& y) -> mf::SceneObject& { return y.thing("Wall", 0, false); }, "aim"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UseYard yard;
        mf::SceneObject& o = c.make(yard);
        yard.look_at(o);
        yard.rig().frames(3);
        EXPECT_STREQ(yard.player().reticle_name(), c.reticle);
        if (o.compare_tag("Usable")) EXPECT_EQ(yard.player().looking_at(), &o);
        yard.look_away();
        yard.rig().frames(2);
        EXPECT_STREQ(yard.player().reticle_name(), "aim") << "looking away restores the aim reticle";
    }
}

// ---------------------------------------------------------------------------
// Weapon pickups

// Every branch of taking a gun. The rig carries the knife (1), the M4 (3) and
// the AK47 (4); the M4 is in the hands unless the case says otherwise. The new
// gun is the MP5 (7); "full" makes the inventory hold no more.
TEST(WeaponPickupTest, EveryBranch) {
    using game::WeaponPickup;
    struct Case {
        const char* name;
        bool removeOnUse;
        bool full;
        int in_hand;
        std::function<void(UseYard&)> prepare;
        // Expected: the MP5 owned afterwards, the weapon in hand, the pickup
        // still there, the gun that left (0: none), guns thrown into the world.
        bool owned;
        int hand_after;
        bool pickup_stays;
        int gone;
        int thrown;
    };
    const auto none = [](UseYard&) {};
    const Case cases[] = {
        {"room left", true, false, 3, none, true, 7, false, 0, 0},
        {"room left, from a rack", false, false, 3, none, true, 7, true, 0, 0},
        {"full: the gun in hand is thrown", true, true, 3, none, true, 7, false, 3, 1},
        {"full, from a rack: the gun in hand only leaves", false, true, 3, none, true, 7, true, 3, 0},
        {"full with the knife: the first droppable gun is thrown", true, true, 1, none, true, 7, false, 3, 1},
        {"full, nothing droppable: refused", true, true, 1,
         [](UseYard& y) {
             for (int n : {3, 4}) y.weapon(n).droppable = false;
         },
         false, 1, true, 0, 0},
        {"full on a ladder: refused, nothing thrown", true, true, 3,
         [](UseYard& y) { y.rig().walker().hideWeapon = true; }, false, 3, true, 0, 0},
        {"full mid-throw: refused", true, true, 3, [](UseYard& y) { y.inventory().pullGrenadeState = true; }, false,
         3, true, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UseYard yard;
        if (c.in_hand != 3) yard.select(c.in_hand);
        ASSERT_EQ(yard.current(), c.in_hand);
        if (c.full) yard.inventory().maxWeapons = yard.inventory().totalWeapons;
        auto& p = yard.pickup<WeaponPickup>("Gun", [&](WeaponPickup& w) {
            w.weaponNumber = 7;
            w.removeOnUse = c.removeOnUse;
        });
        const mf::Handle<mf::SceneObject> pickup = p.object().handle();
        c.prepare(yard);
        p.PickUpItem();
        yard.rig().walker().hideWeapon = false;
        yard.inventory().pullGrenadeState = false;
        yard.rig().step(1.5);
        EXPECT_EQ(yard.weapon(7).haveWeapon, c.owned);
        EXPECT_EQ(yard.current(), c.hand_after);
        EXPECT_EQ(yard.alive(pickup.get()), c.pickup_stays);
        if (c.gone) EXPECT_FALSE(yard.weapon(c.gone).haveWeapon);
        for (int n : {3, 4})
            if (n != c.gone) EXPECT_TRUE(yard.weapon(n).haveWeapon) << n;
        int thrown = 0;
        for (WeaponPickup* w : yard.world().find_all<WeaponPickup>())
            if (&w->object() != pickup.get()) ++thrown;
        EXPECT_EQ(thrown, c.thrown);
        if (c.owned) EXPECT_EQ(yard.weapon(7).dropWillDupe, !c.removeOnUse);
    }
}

// A gun already carried: a pickup that goes adds a magazine; one that stays,
// a full reserve or a blade refuse and change nothing.
TEST(WeaponPickupTest, ACarriedGunTakesAMagazineOrRefuses) {
    using game::WeaponPickup;
    struct Case {
        const char* name;
        int number;
        bool removeOnUse;
        bool full;
        int gain;
    };
    const Case cases[] = {
        {"magazine", 3, true, false, 30},
        {"the rack's copy stays", 3, false, false, 0},
        {"full reserve", 3, true, true, 0},
        {"a knife", 1, true, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UseYard yard;
        game::WeaponBehavior& g = yard.weapon(c.number);
        g.haveWeapon = true;
        g.maxAmmo = 500;
        g.ammo = c.full ? g.maxAmmo : 100;
        const int before = g.ammo;
        auto& p = yard.pickup<WeaponPickup>("Gun", [&](WeaponPickup& w) {
            w.weaponNumber = c.number;
            w.removeOnUse = c.removeOnUse;
        });
        const mf::Handle<mf::SceneObject> pickup = p.object().handle();
        yard.look_at(p.object());
        yard.rig().frames(2);
        yard.tap();
        EXPECT_EQ(g.ammo - before, c.gain);
        EXPECT_EQ(yard.alive(pickup.get()), c.gain == 0);
    }
}

// The grenade crate is one grenade into the one stock; an ammunition box taken
// with the grenade in hand is one grenade as well, not thirty.
TEST(WeaponPickupTest, GrenadesJoinTheOneStock) {
    UseYard yard(1, 2);
    auto& crate = yard.pickup<game::WeaponPickup>("Crate", [](game::WeaponPickup& w) { w.weaponNumber = 9; });
    yard.look_at(crate.object());
    yard.rig().frames(2);
    yard.tap();
    EXPECT_EQ(PlayerPref::TotalGrenade, 3);
    EXPECT_EQ(yard.rig().store().get_int("TotalGarnade"), 3);
    EXPECT_EQ(yard.weapon(9).ammo, 3);

    yard.select(9);
    ASSERT_EQ(yard.current(), 9);
    auto& box = yard.pickup<game::AmmoPickup>("Box", [](game::AmmoPickup& a) { a.ammoToAdd = 30; });
    yard.look_at(box.object());
    yard.rig().frames(3);
    EXPECT_EQ(PlayerPref::TotalGrenade, 4);
    EXPECT_EQ(yard.weapon(9).ammo, 4);
}

// A dropped NPC gun goes after its wait and hands back the arrow stuck in it.
TEST(WeaponPickupTest, DestroyWeaponWaitsThenReleasesWhatIsStuck) {
    UseYard yard;
    auto& gun = yard.pickup<game::WeaponPickup>("Dropped", [](game::WeaponPickup& w) { w.weaponNumber = 4; }, 5.f);
    mf::SceneObject& arrow = yard.world().create_object("Arrow", &gun.object());
    auto* body = arrow.add_component<mf::Rigidbody>();
    body->is_kinematic = true;
    auto* box = arrow.add_component<mf::BoxCollider>();
    box->is_trigger = true;
    arrow.add_component<game::AmmoPickup>()->objectPoolIndex = 14;
    const mf::Handle<mf::SceneObject> arrow_h = arrow.handle();
    mf::start(gun, "DestroyWeapon", gun.DestroyWeapon(2.f));
    yard.rig().step(1.5);
    EXPECT_TRUE(gun.timed());
    EXPECT_TRUE(yard.alive(&gun.object()));
    yard.rig().step(1.0);
    EXPECT_TRUE(yard.world().find_all<game::WeaponPickup>().empty()) << "gone after more than 2 s";
    ASSERT_TRUE(yard.alive(arrow_h.get())) << "the arrow falls free instead of going with it";
    EXPECT_EQ(arrow_h->parent(), nullptr);
    EXPECT_FALSE(body->is_kinematic);
    EXPECT_FALSE(box->is_trigger);
    EXPECT_TRUE(arrow_h->compare_tag("Usable"));
}

// ---------------------------------------------------------------------------
// Health, ammunition, food

// Looking at a kit takes it. A kit that goes compares with the maximum (200);
// one that stays stops at the 100 where healing stops, or it would "heal"
// every frame for nothing.
TEST(HealthPickupTest, TakenByLookingBelowItsLimit) {
    struct Case {
        bool removeOnUse;
        float hp;
        float hp_after;
        bool stays;
    };
    const Case cases[] = {
        {true, 50, 75, false}, {true, 90, 100, false}, {true, 100, 100, false}, {true, 200, 200, true},
        {false, 90, 100, true}, {false, 100, 100, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "removeOnUse " << c.removeOnUse << " at " << c.hp);
        UseYard yard;
        auto& kit = yard.pickup<game::HealthPickup>("Kit", [&](game::HealthPickup& h) { h.removeOnUse = c.removeOnUse; });
        const mf::Handle<mf::SceneObject> kit_h = kit.object().handle();
        yard.player().hitPoints = c.hp;
        int heals = 0;
        yard.look_at(kit.object());
        for (int i = 0; i < 30; ++i) {
            const float before = yard.player().hitPoints;
            yard.rig().frames(1);
            if (yard.player().hitPoints != before) ++heals;
        }
        EXPECT_FLOAT_EQ(yard.player().hitPoints, c.hp_after);
        EXPECT_EQ(yard.alive(kit_h.get()), c.stays);
        EXPECT_LE(heals, 1);
    }
}

// A box feeds the weapon in hand; it stays, silent, when that weapon is full,
// and with empty hands or the knife.
TEST(AmmoPickupTest, FeedsTheWeaponInHand) {
    struct Case {
        const char* name;
        int in_hand;
        bool full;
        int gain;
    };
    const Case cases[] = {
        {"the M4", 3, false, 30}, {"the M4, full", 3, true, 0}, {"the knife", 1, false, 0}, {"empty hands", 0, false, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UseYard yard;
        if (c.in_hand != 3) yard.select(c.in_hand);
        ASSERT_EQ(yard.current(), c.in_hand);
        game::WeaponBehavior& w = yard.weapon(c.in_hand);
        w.maxAmmo = 500;
        w.ammo = c.full ? 500 : 100;
        auto& box = yard.pickup<game::AmmoPickup>("Box", [](game::AmmoPickup& a) {
            a.ammoToAdd = 30;
            a.weaponNumber = 2;  // named for another gun: the hands win
        });
        const mf::Handle<mf::SceneObject> box_h = box.object().handle();
        yard.look_at(box.object());
        yard.rig().frames(3);
        EXPECT_EQ(w.ammo - (c.full ? 500 : 100), c.gain);
        EXPECT_EQ(yard.alive(box_h.get()), c.gain == 0);
    }
}

TEST(FoodPickupTest, LowersHungerOnlyWhileThereIsAny) {
    UseYard yard;
    game::FPSPlayer& p = yard.player();
    p.usePlayerHunger = true;
    p.hungerPoints = 10;
    p.hitPoints = 98;
    auto& food = yard.pickup<game::FoodPickup>("Food");
    const mf::Handle<mf::SceneObject> food_h = food.object().handle();
    yard.look_at(food.object());
    yard.rig().frames(2);
    yard.tap();
    EXPECT_FLOAT_EQ(p.hungerPoints, 0) << "never below 0";
    EXPECT_FALSE(yard.alive(food_h.get()));

    auto& more = yard.pickup<game::FoodPickup>("More");
    yard.look_at(more.object());
    yard.rig().frames(2);
    yard.tap();
    EXPECT_TRUE(yard.alive(&more.object())) << "not hungry: it stays";
}

// ---------------------------------------------------------------------------
// Allies, doors and switches

// Used, a friendly NPC follows; used again it stays. A tap aimed at the floor
// sends the allies that follow there.
TEST(UseAction, AlliesFollowOnUseAndGoWhereTheFloorIsTapped) {
    test::EnemyYard yard;
    game::FPSPlayer& player = yard.rig().vitals();
    player.rayMask = mf::LayerMask{~((1u << 2) | (1u << 8) | (1u << 11) | (1u << 12) | (1u << 14) | (1u << 20))};
    yard.rig().teleport({0, 1, 0});
    game::AI& ally = yard.spawn({0, 0, 1.6f}, 180, [](game::AI& ai) { ai.standWatch = true; },
                                "templates/npcs/ally.json");
    yard.step(1.5);
    ASSERT_TRUE(ally.followOnUse);
    const auto tap = [&] {
        yard.rig().input().pickup();
        yard.rig().step(1.2);
    };
    // The yard's bare gun looks where the camera looks, loaded, so no reload closes the gate.
    yard.weapon().weaponObj = mf::main_camera(yard.world())->object().handle();
    yard.weapon().bulletsLeft = yard.weapon().bulletsPerClip;
    player.IronsightsComponent->reloading = false;
    // The yard makes its "NPC Manager" after the player has looked for it.
    player.NPCRegistryComponent = mf::find("NPC Manager")->get<game::NPCRegistry>();
    yard.rig().look().rotationY = -25;
    yard.step(0.2);
    ASSERT_NE(player.looking_at(), nullptr);
    tap();
    EXPECT_TRUE(ally.followPlayer);
    EXPECT_EQ(player.use_report().npc.get(), &ally);
    yard.step(0.6);
    tap();
    EXPECT_FALSE(ally.followPlayer) << "the next use: stay";
    tap();
    ASSERT_TRUE(ally.followPlayer);

    // Now at the floor far ahead, past the ally.
    yard.rig().teleport({6, 1, 0});
    yard.rig().face(0);
    yard.rig().look().rotationY = -30;
    yard.step(0.3);
    tap();
    ASSERT_TRUE(player.use_report().moved);
    EXPECT_NEAR(player.use_report().moveTo.y, 0, 0.05);
    EXPECT_FALSE(ally.followPlayer) << "sent off, no longer following";
    EXPECT_TRUE(ally.orderedMove);
}

TEST(Usables, TheSwitchOpensTheGateOverItsOpenTime) {
    UseYard yard;
    mf::SceneObject& gate = yard.thing("Gate", 4.f, false);
    gate.set_active(false);
    auto* door = gate.add_component<game::UsableDoor>();
    door->openOffset = {0, 3, 0};
    door->openTime = 2;
    gate.set_active(true);
    mf::SceneObject& lever = yard.thing("Switch");
    lever.add_component<game::UseSwitch>()->targets = {gate.handle()};
    yard.rig().frames(2);
    const float closed = gate.transform().position().y;
    yard.look_at(lever);
    yard.rig().frames(2);
    yard.rig().input().pickup();
    yard.rig().step(1.0);
    const float half = gate.transform().position().y - closed;
    EXPECT_GT(half, 1.0f);
    EXPECT_LT(half, 2.0f) << "still on its way";
    yard.rig().step(1.5);
    EXPECT_NEAR(gate.transform().position().y - closed, 3.f, 1e-4f);
    EXPECT_TRUE(door->isOpen);
    EXPECT_FALSE(door->enabled()) << "at rest it does no work";
}

}  // namespace
