// What a world is built with: its services, its subsystems in their fixed
// order, the scene source, the store's save point between scenes and strict
// type registration. Missing pieces are fatal and say which piece it was.
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/temp_dir.hpp"
#include "engine/base/log.hpp"
#include "engine/core/reflect.hpp"
#include "engine/core/world.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/render/render_state.hpp"
#include "engine/runtime/engine_subsystems.hpp"
#include "engine/store/memory_store.hpp"
#include "support/test_world.hpp"

namespace mf {
namespace {

// ---- Services ----------------------------------------------------------------------

TEST(WorldServicesDeath, AskingForWhatTheWorldWasNotGivenIsFatalAndSaysWhat) {
    // The threadsafe style runs the test binary again for each death statement, so the code
    // leading up to that statement is repeated in the child process.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The ask callback runs in the child process, and message is the pattern its error output has
    // to match; what only labels a failure.
    struct Case {
        const char* what;
        std::function<void(World&)> ask;
        const char* message;
    };
    const std::vector<Case> cases = {
        {"store", [](World& w) { w.store(); }, "without a settings store"},
        {"prefs", [](World&) { prefs(); }, "without a settings store"},
        {"platform", [](World& w) { w.platform(); }, "without platform services"},
        {"ads", [](World& w) { w.ads(); }, "without a rewarded-video service"},
        {"templates", [](World& w) { w.templates(); }, "without a scene source"},
        {"subsystem", [](World& w) { w.require_subsystem<PhysicsWorld>(); }, "without the subsystem mf::PhysicsWorld"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The bare world is built inside the statement, so it exists in the child process alone
        // and the parent's state stays as it was.
        EXPECT_DEATH(
            {
                World bare(World::Config{}, Services{});
                c.ask(bare);
            },
            c.message);
    }
}

TEST(WorldServicesDeath, AddingASubsystemInsideAFrameIsFatal) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct Late final : Subsystem {};
    EXPECT_DEATH(
        {
            test::TestWorld w;
            w.phase_hook = [&w](Phase p) {
                // The hook is called from within step_frame, which puts add_subsystem in the
                // middle of a running frame.
                if (p == Phase::frame) w.add_subsystem<Late>();
            };
            w.step_frame(1.0 / 60);
        },
        "added inside a frame");
}

TEST(WorldServices, TheGivenServicesAndStartSettingsAreWhatTheWorldHandsOut) {
    test::TestWorld w;
    EXPECT_EQ(&w.store(), &w.memory_store());
    // The free function prefs() and the world's own accessor must lead to the same store object,
    // so the addresses are compared.
    EXPECT_EQ(&prefs(), &w.memory_store());
    EXPECT_EQ(&w.platform(), &w.headless_platform_services());
    EXPECT_EQ(&w.ads(), &w.fake_ad_service());
    // No quality given: the render module's default level.
    EXPECT_EQ(w.quality_level(), RenderState::default_quality);

    struct Case {
        float volume;
        int quality;
        float expected_volume;
        int expected_quality;
    };
    // The volume is brought into the range 0 to 1: 0.25 stays, 7 becomes 1 and NaN becomes 0. The
    // quality levels 0, 1 and 5 come through unchanged.
    for (const Case& c : {Case{0.25f, 1, 0.25f, 1}, Case{NAN, 0, 0.f, 0}, Case{7.f, 5, 1.f, 5}}) {
        SCOPED_TRACE(c.volume);
        // Declared before world in the loop body, so the services are destroyed after the world
        // that was given them.
        test::InMemoryServices given;
        Services s = given.services();
        s.audio_volume = c.volume;
        s.quality_level = c.quality;
        World world(World::Config{}, s, engine_subsystems());
        EXPECT_EQ(world.audio_volume(), c.expected_volume);
        EXPECT_EQ(world.quality_level(), c.expected_quality);
        // The outer world w is still alive here, so the render state is asked for through the
        // world just built.
        EXPECT_EQ(render_state(world).quality(), c.expected_quality);
    }
}

// ---- Subsystems ----------------------------------------------------------------------

std::vector<std::string>& journal() {
    // One list for the whole process, shared by each Probe type; a test has to clear it before it
    // compares the contents.
    static std::vector<std::string> j;
    return j;
}

// Each pair of Order and Name is a type of its own, so a lookup by type can tell the probes apart
// even when two have the same order.
template <int Order, char Name>
struct Probe final : Subsystem {
    // While 'a' itself is being made the lookup still finds nothing, so its entry is plain "make
    // a"; those made after it add "sees a".
    explicit Probe(World& w) {
        // A subsystem may look up the ones made before it.
        journal().push_back(std::string("make ") + Name + (w.subsystem<Probe<0, 'a'>>() ? " sees a" : ""));
    }
    int order() const override { return Order; }
    void advance(World&) override { journal().push_back(std::string("advance ") + Name); }
};

template <class T>
SubsystemFactory factory() {
    // The factory passes the world to the constructor, so T needs one that takes a World&.
    return [](World& w) -> std::unique_ptr<Subsystem> { return std::make_unique<T>(w); };
}

// Construction follows the list a, b, c, d, while a frame sorts by order(): c (-5), then a and d
// (both 0, kept in list order), then b (5).
TEST(WorldSubsystems, AreMadeInTheGivenOrderAndRunByPhaseOrderKeepingTiesInThatOrder) {
    journal().clear();
    World w(World::Config{}, Services{},
            {factory<Probe<0, 'a'>>(), factory<Probe<5, 'b'>>(), factory<Probe<-5, 'c'>>(), factory<Probe<0, 'd'>>()});
    // Lookups return the one made at construction; nothing is made later.
    using B = Probe<5, 'b'>;
    EXPECT_EQ(w.subsystem<B>(), &w.require_subsystem<B>());
    // The comparison comes after the lookups, so a probe made on demand would show up as an extra
    // "make" entry.
    EXPECT_EQ(journal(), (std::vector<std::string>{"make a", "make b sees a", "make c sees a", "make d sees a"}));
    journal().clear();
    w.step_frame(1.0 / 60);
    EXPECT_EQ(journal(), (std::vector<std::string>{"advance c", "advance a", "advance d", "advance b"}));
}

// ---- Scenes ----------------------------------------------------------------------

// Writes to the store as it goes, and notes what the store still owed when
// the next scene built it.
struct SaveProbe final : Component {
    static constexpr const char* type_name = "WorldSaveProbe";
    static void reflect(TypeBuilder<SaveProbe>&) {}
    // Static so the value survives the component, which goes with its scene. The start value 99
    // makes the later check for 0 fail if on_create never ran.
    static inline std::size_t owed_at_create = 99;
    // The cast holds only while the current world's store is a MemoryStore, as it is in a
    // TestWorld.
    void on_create() override { owed_at_create = static_cast<MemoryStore&>(prefs()).dirty_count(); }
    // This write happens while the old scene is being torn down, just before the next one is
    // built.
    void on_destroy() override { prefs().set_int("left at", 1); }
};

TEST(WorldScenes, TheTableAndTheStoresSavePointBetweenScenes) {
    // The scene files name the component by its type string, so it has to be registered before the
    // first of them loads.
    register_type<SaveProbe>();
    test::TempDir content("world_scenes");
    content.write("scenes/first.json", R"({"objects": [{"name": "A", "components": [{"type": "WorldSaveProbe"}]}]})");
    content.write("scenes/second.json", R"({"objects": [{"name": "B", "components": [{"type": "WorldSaveProbe"}]}]})");
    test::TestWorld w(content.path(), {"first", "second"});
    // An index is the position in the list given to the world: "first" is 0, "second" is 1, and a
    // name outside the list gives -1.
    EXPECT_EQ(w.scene_index("second"), 1);
    EXPECT_EQ(w.scene_index("mission"), -1);
    ASSERT_TRUE(w.load_scene_now(0));
    EXPECT_EQ(w.active_scene_name(), "first");

    // The old scene's last write is refused; the save point retries it
    // before the next scene is built.
    w.memory_store().fail_next_writes(1);
    // The switch requested here takes place in the following step_frame, whereas load_scene_now
    // above has already switched when it returns.
    w.load_scene("second");
    w.step_frame(1.0 / 60);
    EXPECT_EQ(w.active_scene_name(), "second");
    EXPECT_EQ(SaveProbe::owed_at_create, 0u);
    EXPECT_EQ(w.memory_store().get_int("left at"), 1);

    LogCapture cap;
    w.load_scene("mission");
    EXPECT_TRUE(cap.contains("no scene named 'mission'"));
    // With two scenes the valid indices are 0 and 1, so 2 is the first one past the end and is
    // refused.
    EXPECT_FALSE(w.load_scene_now(2));
}

// ---- Registration ----------------------------------------------------------------------

struct NeverRegistered final : Component {
    // Leave this type out of any registration: the registry is one shared instance, and a
    // registered type would no longer trigger the fatal error.
    static constexpr const char* type_name = "NeverRegistered";
    static void reflect(TypeBuilder<NeverRegistered>&) {}
};

struct RegisteredLate final : Component {
    // Kept apart from NeverRegistered because the lenient test leaves this one in the shared
    // registry.
    static constexpr const char* type_name = "RegisteredLate";
    static void reflect(TypeBuilder<RegisteredLate>&) {}
};

TEST(TypeRegistrationDeath, UsingATypeNobodyRegisteredIsFatalAndNamesIt) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    test::TestWorld w;  // strict from here on
    EXPECT_DEATH(w.create_object("X").add_component<NeverRegistered>(), "NeverRegistered is used but was never registered");
    EXPECT_DEATH(w.find_first<NeverRegistered>(), "NeverRegistered");
}

TEST(TypeRegistration, ALenientRegistryRegistersOnFirstUse) {
    test::TestWorld w;
    TypeRegistry& reg = TypeRegistry::instance();
    reg.set_strict(false);  // as in a release build
    const TypeInfo& info = type_of<RegisteredLate>();
    // The registry outlives this test, so strict mode is put back before the checks for the sake
    // of the tests that follow.
    reg.set_strict(true);
    EXPECT_EQ(info.name, "RegisteredLate");
    // Equal addresses show that the lookup by name and the lookup by type reach one and the same
    // entry.
    EXPECT_EQ(reg.find("RegisteredLate"), &info);
}

}  // namespace
}  // namespace mf
