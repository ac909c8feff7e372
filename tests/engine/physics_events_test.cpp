// Trigger and collision events: who is told, when, and with what.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/world.hpp"
#include "engine/physics/collision.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/physics/rigidbody.hpp"
#include "engine/physics/shapes.hpp"
#include "support/test_world.hpp"

namespace mf {
namespace {

// Checks which trigger and collision callbacks reach which object as worlds are stepped. A
// component placed beside the colliders appends one line per callback, a verb and the other
// object's name, and the tests count or read those lines. Events come out of a step, so each test
// sets up or changes the scene, runs some frames and only then looks at the log. The stored normal
// is that of the latest contact and stays zero until one arrives.
class Recorder : public Component {
public:
    static constexpr const char* type_name = "PhysicsEventRecorder";
    static void reflect(TypeBuilder<Recorder>&) {}

    std::vector<std::string> log;
    Vec3 normal{0.f};

    void on_trigger_enter(Collider& o) override { log.push_back("enter " + o.object().name()); }
    void on_trigger_stay(Collider& o) override { log.push_back("stay " + o.object().name()); }
    void on_trigger_exit(Collider& o) override { log.push_back("exit " + o.object().name()); }
    void on_collision_enter(const Collision& c) override {
        log.push_back("hit " + c.object->name());
        // Contacts may be empty, so the first is read only after a check; otherwise the previous
        // normal is kept.
        if (!c.contacts.empty()) normal = c.contacts[0].normal;
    }
    void on_collision_stay(const Collision& c) override {
        log.push_back("touch " + c.object->name());
        if (!c.contacts.empty()) normal = c.contacts[0].normal;
    }
    void on_collision_exit(const Collision& c) override { log.push_back("leave " + c.object->name()); }

    // Matches whole entries, so "enter Body" and "stay Body" are counted apart. The order of
    // events is not looked at.
    int count(const std::string& what) const { return static_cast<int>(std::count(log.begin(), log.end(), what)); }
};

// A fixed object has a collider and no Rigidbody; the other two have one and differ only in
// is_kinematic.
enum class Kind { fixed, kinematic, dynamic };

class PhysicsEventsTest : public ::testing::Test {
protected:
    void SetUp() override {
        register_physics_types();
        register_type<Recorder>();
    }

    // Gravity is off for every body made here, so it stays where it was put unless a test switches
    // gravity on. The object is reached again through the returned recorder's object().
    Recorder& make(const char* name, Kind kind, bool trigger, Vec3 pos, Vec3 size = {1, 1, 1}) {
        SceneObject& o = w.create_object(name);
        o.transform().set_position(pos);
        auto* b = o.add_component<BoxCollider>();
        b->size = size;
        b->is_trigger = trigger;
        if (kind != Kind::fixed) {
            auto* rb = o.add_component<Rigidbody>();
            rb->is_kinematic = kind == Kind::kinematic;
            rb->use_gravity = false;
        }
        return *o.add_component<Recorder>();
    }

    void frames(int n) {
        for (int i = 0; i < n; ++i) w.step_frame(0.02);
    }

    test::TestWorld w;
    // Must stay below w: members are initialised in declaration order and this one is taken from
    // the world.
    PhysicsWorld& phys = physics(w);
};

// Each row in a world of its own.
TEST(PhysicsPairsTest, WhichPairsAreReported) {
    register_physics_types();
    register_type<Recorder>();
    struct Case {
        Kind a;
        bool a_trigger;
        Kind b;
        bool b_trigger;
        const char* expect;  // what A hears about B on the first step
    };
    // Two rules show in the rows. If either collider is a trigger, one Rigidbody of either kind is
    // enough for an enter; two solid colliders need at least one dynamic body for a hit.
    const Case cases[] = {
        {Kind::fixed, false, Kind::fixed, false, ""},
        {Kind::fixed, true, Kind::fixed, false, ""},
        {Kind::fixed, true, Kind::fixed, true, ""},
        {Kind::fixed, true, Kind::kinematic, false, "enter B"},
        {Kind::fixed, true, Kind::dynamic, false, "enter B"},
        {Kind::kinematic, true, Kind::kinematic, true, "enter B"},
        {Kind::dynamic, true, Kind::fixed, true, "enter B"},
        {Kind::fixed, false, Kind::dynamic, false, "hit B"},
        {Kind::dynamic, false, Kind::dynamic, false, "hit B"},
        {Kind::kinematic, false, Kind::dynamic, false, "hit B"},
        {Kind::kinematic, false, Kind::kinematic, false, ""},
        {Kind::kinematic, false, Kind::fixed, false, ""},
    };
    int row = 0;
    for (const Case& c : cases) {
        test::TestWorld world;
        // Builds into this row's world, which the fixture's make cannot do as it is tied to the
        // fixture's own.
        auto make_in = [&](const char* name, Kind kind, bool trigger, Vec3 pos) -> Recorder& {
            SceneObject& o = world.create_object(name);
            o.transform().set_position(pos);
            o.add_component<BoxCollider>()->is_trigger = trigger;
            if (kind != Kind::fixed) {
                auto* rb = o.add_component<Rigidbody>();
                rb->is_kinematic = kind == Kind::kinematic;
                rb->use_gravity = false;
            }
            return *o.add_component<Recorder>();
        };
        Recorder& a = make_in("A", c.a, c.a_trigger, {0, 0, 0});
        Recorder& b = make_in("B", c.b, c.b_trigger, {0.5f, 0, 0});
        world.step_frame(0.02);
        // Only the first entry is compared, and a silent pair reads as an empty string.
        const std::string heard = a.log.empty() ? "" : a.log.front();
        EXPECT_EQ(heard, c.expect) << "row " << row;
        // Both sides are told.
        const std::string other = b.log.empty() ? "" : b.log.front();
        // Compares only whether B heard something, not what it heard.
        EXPECT_EQ(other.empty(), heard.empty()) << "row " << row;
        ++row;
    }
}

// Two kinematic bodies (a crowd's body parts) never meet, but one made
// dynamic while overlapping, as a ragdoll is, meets both at once.
TEST_F(PhysicsEventsTest, AKinematicBodyMadeDynamicWhileOverlappingCollidesAtOnce) {
    // The floor's top is at y 0 and the part's underside at 0.45 - 0.5 = -0.05, so they overlap by
    // 5 cm from the start. The other body, 0.6 to the side, overlaps the part by 0.4.
    Recorder& floor = make("Floor", Kind::fixed, false, {0, -0.5f, 0}, {10, 1, 10});
    Recorder& other = make("Other", Kind::kinematic, false, {0.6f, 0.45f, 0});
    Recorder& part = make("Part", Kind::kinematic, false, {0, 0.45f, 0});
    frames(5);
    EXPECT_TRUE(part.log.empty());
    EXPECT_TRUE(other.log.empty());
    Rigidbody* rb = part.object().get<Rigidbody>();
    // Changed on the live component with no further call; the next frame has to pick it up.
    rb->is_kinematic = false;
    rb->use_gravity = true;
    frames(1);
    EXPECT_EQ(part.count("hit Floor"), 1);
    EXPECT_EQ(part.count("hit Other"), 1);
    EXPECT_EQ(floor.count("hit Part"), 1);
    frames(30);
    // At rest the centre would be near 0.5, so 0.3 leaves room for some sinking but not for
    // falling through.
    EXPECT_GT(part.object().transform().position().y, 0.3f) << "fell through the floor";
}

TEST_F(PhysicsEventsTest, StayRunsOncePerStepUntilExit) {
    Recorder& volume = make("Volume", Kind::fixed, true, {0, 0, 0}, {4, 4, 4});
    Recorder& body = make("Body", Kind::dynamic, false, {0, 0, 0});
    w.set_physics_step(0.01f);
    frames(3);  // 6 steps: one enter, five stays
    EXPECT_EQ(volume.count("enter Body"), 1);
    EXPECT_EQ(volume.count("stay Body"), 5);
    EXPECT_EQ(body.count("stay Volume"), 5);
    // The volume reaches x = 2, so this jump to 10 takes the body well clear. The exit is reported
    // by the next frame's steps.
    body.object().transform().set_position({10, 0, 0});
    frames(1);
    EXPECT_EQ(volume.count("exit Body"), 1);
    EXPECT_EQ(body.count("exit Volume"), 1);
    // Still five: the step that reports the exit does not also report a stay, nor does the one
    // after it.
    EXPECT_EQ(volume.count("stay Body"), 5);
}

TEST_F(PhysicsEventsTest, LeavingBySwitchingOffGivesNoExitAndReturnGivesANewEnter) {
    Recorder& volume = make("Volume", Kind::fixed, true, {0, 0, 0}, {4, 4, 4});
    Recorder& body = make("Body", Kind::dynamic, false, {0, 0, 0});
    frames(2);
    // Switching the object off ends the overlap without an exit, which the count of zero below
    // confirms.
    body.object().set_active(false);
    frames(2);
    // The volume's collider goes off before the body returns, so the return itself meets nothing.
    // The second enter comes only when the collider is switched on again, giving two in all.
    volume.object().get<Collider>()->set_enabled(false);
    body.object().set_active(true);
    frames(2);
    volume.object().get<Collider>()->set_enabled(true);
    frames(1);
    EXPECT_EQ(volume.count("exit Body"), 0);
    EXPECT_EQ(volume.count("enter Body"), 2);
    // From here on the body reference must not be used; only the volume's log is read.
    w.destroy(&body.object());
    frames(2);
    EXPECT_EQ(volume.count("exit Body"), 0);
}

TEST_F(PhysicsEventsTest, IgnoredPairIsSilentButStillHitByRaysAndSurvivesDeactivation) {
    Recorder& volume = make("Volume", Kind::fixed, true, {0, 0, 5}, {4, 4, 4});
    Recorder& body = make("Body", Kind::dynamic, false, {0, 0, 5});
    // Set before the first frame, so the overlapping pair never gets to report an enter.
    phys.set_pair_ignored(*volume.object().get<Collider>(), *body.object().get<Collider>(), true);
    frames(2);
    EXPECT_TRUE(volume.log.empty());
    RaycastHit hit;
    ASSERT_TRUE(phys.ray_cast({0, 0, 0}, {0, 0, 1}, 100.f, hit));
    // The volume's near face is at z 3 and the body's at 4.5, so the volume is the nearer hit. The
    // ignored pair affects contacts between the two, not queries.
    EXPECT_EQ(hit.object->name(), "Volume");

    body.object().set_active(false);
    frames(1);
    // The ignore setting belongs to the pair and outlasts one side being switched off and on, so
    // the log stays empty.
    body.object().set_active(true);
    frames(2);
    EXPECT_TRUE(volume.log.empty());
    EXPECT_TRUE(phys.pair_ignored(*volume.object().get<Collider>(), *body.object().get<Collider>()));

    phys.set_pair_ignored(*volume.object().get<Collider>(), *body.object().get<Collider>(), false);
    // The two have overlapped all along; lifting the ignore is enough for a fresh enter, with no
    // movement needed.
    frames(1);
    EXPECT_EQ(volume.count("enter Body"), 1);
}

TEST_F(PhysicsEventsTest, LayerMatrixSilencesPairsOnlyWhileSet) {
    Recorder& volume = make("Volume", Kind::fixed, true, {0, 0, 0}, {4, 4, 4});
    volume.object().set_layer(layer::no_cast);
    Recorder& body = make("Body", Kind::dynamic, false, {0, 0, 0});
    body.object().set_layer(layer::weapon);
    phys.set_layer_pair_ignored(layer::weapon, layer::no_cast, true);
    // Asked with the layers swapped, since the setting holds for both orders.
    EXPECT_TRUE(phys.layer_pair_ignored(layer::no_cast, layer::weapon));
    frames(2);
    EXPECT_TRUE(volume.log.empty());
    phys.set_layer_pair_ignored(layer::weapon, layer::no_cast, false);
    frames(1);
    EXPECT_EQ(volume.count("enter Body"), 1);
}

// Water surfaces: a falling crate sinks through one, a ray still finds it.
TEST_F(PhysicsEventsTest, WaterSurfacesMeetNoBodyButRaysHitThem) {
    Recorder& surface = make("Surface", Kind::fixed, false, {0, 0, 0}, {10, 0.02f, 10});
    surface.object().set_layer(layer::water);
    Recorder& crate = make("Crate", Kind::dynamic, false, {0, 1, 0});
    crate.object().get<Rigidbody>()->use_gravity = true;
    // The test sets no layer pair itself, so water must ignore all 32 layers from the start,
    // itself included.
    for (int l = 0; l < 32; ++l) EXPECT_TRUE(phys.layer_pair_ignored(layer::water, l)) << "layer " << l;
    frames(50);
    EXPECT_LT(crate.object().transform().position().y, -1.f);
    EXPECT_TRUE(surface.log.empty());
    EXPECT_TRUE(crate.log.empty());
    RaycastHit hit;
    // Cast at x = 3, beside the falling crate's path, so only the surface can be in the way.
    ASSERT_TRUE(phys.ray_cast({3, 2, 0}, {0, -1, 0}, 5, hit));
    EXPECT_EQ(hit.object.get(), &surface.object());
}

TEST_F(PhysicsEventsTest, ContactNormalPointsTowardTheReceiver) {
    Recorder& floor = make("Floor", Kind::fixed, false, {0, -0.5f, 0}, {10, 1, 10});
    // The underside starts at 0.1 above the floor, so the hit comes from falling and not from an
    // initial overlap.
    Recorder& crate = make("Crate", Kind::dynamic, false, {0, 0.6f, 0});
    crate.object().get<Rigidbody>()->use_gravity = true;
    frames(30);
    EXPECT_EQ(crate.count("hit Floor"), 1);
    EXPECT_EQ(floor.count("hit Crate"), 1);
    EXPECT_GT(crate.count("touch Floor"), 10);
    EXPECT_NEAR(crate.normal.y, 1.f, 1e-3f);   // from the floor up into the crate
    EXPECT_NEAR(floor.normal.y, -1.f, 1e-3f);  // from the crate down into the floor
    EXPECT_NEAR(crate.object().transform().position().y, 0.5f, 0.05f);  // it rests on the floor
}

TEST_F(PhysicsEventsTest, ChildColliderEventsAlsoReachTheBodyObject) {
    make("Volume", Kind::fixed, true, {0, 0, 0}, {4, 4, 4});
    SceneObject& npc = w.create_object("Npc");
    auto* rb = npc.add_component<Rigidbody>();
    rb->is_kinematic = true;
    auto& on_body = *npc.add_component<Recorder>();
    // The hand has a collider but no Rigidbody, so its collider counts as part of the parent's
    // body. One overlap is therefore told to the hand and to the body's object.
    SceneObject& hand = w.create_object("Hand", &npc);
    hand.add_component<SphereCollider>();
    auto& on_hand = *hand.add_component<Recorder>();
    frames(1);
    EXPECT_EQ(on_hand.count("enter Volume"), 1);
    EXPECT_EQ(on_body.count("enter Volume"), 1);
}

TEST_F(PhysicsEventsTest, ContactsNameTheChildColliderThatTouched) {
    // The post stands under the left foot only; nothing is below the right one.
    Recorder& post = make("Post", Kind::fixed, false, {-2, 0, 0}, {1, 1, 1});
    SceneObject& crate = w.create_object("Crate");
    crate.transform().set_position({0, 1.2f, 0});
    // Gravity is left at the component's default, and the fall onto the post depends on it. The
    // crate itself has no collider, only its feet do.
    crate.add_component<Rigidbody>();
    for (const auto& [name, x] : {std::pair{"LeftFoot", -2.f}, std::pair{"RightFoot", 2.f}}) {
        SceneObject& foot = w.create_object(name, &crate);
        foot.transform().set_local_position({x, 0, 0});
        foot.add_component<BoxCollider>();
    }
    frames(15);
    // The collision names the foot, not the crate that carries the body.
    EXPECT_EQ(post.count("hit LeftFoot"), 1);
    EXPECT_EQ(post.count("hit RightFoot"), 0);
}

}  // namespace
}  // namespace mf
