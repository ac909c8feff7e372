// Scene data: hierarchy queries, messages, calls by name, and field data read
// from scene and template files.

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/base/log.hpp"
#include "engine/core/world.hpp"
#include "engine/scene/template.hpp"
#include "support/temp_dir.hpp"
#include "support/test_world.hpp"

namespace mf {

// The numbers leave a gap from 2 to 4, so a field case can give 3 and show that a number between
// valid ones is still refused.
enum class RfMode { Simple = 0, Filled = 1, Tiled = 5 };
template <>
struct EnumNames<RfMode> {
    // These pairs tie the names used in scene files to the numbers, and the error text expected
    // below lists them in this order: enum(Simple|Filled|Tiled). The table is separate from the
    // enum, so a change to one needs the same change in the other.
    static constexpr std::pair<const char*, int> values[] = {{"Simple", 0}, {"Filled", 1}, {"Tiled", 5}};
};

namespace {

// ---- Types ---------------------------------------------------------------------------

struct HyMark : Component {
    static constexpr const char* type_name = "HyMark";
    static void reflect(TypeBuilder<HyMark>& t) { t.field("label", &HyMark::label); }
    // Tells the searches' results apart, since the two marks in the scene sit on objects that are
    // both called Deep.
    std::string label;
};
// Has no fields. It is attached between two HyMarks to show that lookups by type step over it
// while the attach order is kept.
struct HyOther : Component {
    static constexpr const char* type_name = "HyOther";
    static void reflect(TypeBuilder<HyOther>&) {}
};

// Used both as a direct member and as a list element of RfOuter, so its reference shows that
// resolving goes down into nested records and lists.
struct RfInner {
    static constexpr const char* type_name = "RfInner";
    static void reflect(RecordBuilder<RfInner>& r) {
        r.field("speed", &RfInner::speed);
        r.field("target", &RfInner::target);
    }
    float speed = 1.5f;
    Handle<SceneObject> target;
};
// The middle level of nesting: a plain value, a record and a list of records, reached by paths
// such as outer.inner.speed.
struct RfOuter {
    static constexpr const char* type_name = "RfOuter";
    static void reflect(RecordBuilder<RfOuter>& r) {
        r.field("level", &RfOuter::level);
        r.field("inner", &RfOuter::inner);
        r.field("list", &RfOuter::list);
    }
    int level = 3;
    RfInner inner;
    std::vector<RfInner> list;
};

// Holds the kinds of field the loader is tested on: numbers, text, vector, enum, record, lists,
// mask, references and a template. The initial values differ from zero or empty where a default is
// checked, so a field that was wiped shows up. The defaults check below repeats them, so change
// both together.
struct RfFields : Component {
    static constexpr const char* type_name = "RfFields";
    static void reflect(TypeBuilder<RfFields>& t) {
        t.field("count", &RfFields::count);
        t.field("scale", &RfFields::scale);
        t.field("armed", &RfFields::armed);
        t.field("label", &RfFields::label);
        t.field("offset", &RfFields::offset);
        t.field("mode", &RfFields::mode);
        t.field("outer", &RfFields::outer);
        t.field("ids", &RfFields::ids);
        t.field("mask", &RfFields::mask);
        t.field("marks", &RfFields::marks);
        t.field("target", &RfFields::target);
        t.field("link", &RfFields::link);
        t.field("shot", &RfFields::shot);
    }
    int count = 7;
    float scale = 2.5f;
    bool armed = true;
    std::string label = "default";
    Vec3 offset{1, 2, 3};
    RfMode mode = RfMode::Filled;
    RfOuter outer;
    std::vector<int> ids{4, 5};
    // Bits 0 and 2. A refused mask must leave exactly this 5, which the mask cases check
    // themselves.
    LayerMask mask{5};
    std::vector<Handle<SceneObject>> marks;
    Handle<SceneObject> target;
    // Refers to a component, while scene data names an object. The loader has to find the RfFields
    // on that object, and reports one that has none.
    Handle<RfFields> link;
    TemplateRef shot;
};

// One list shared by the receivers, in call order. It outlives a single test, so the fixture
// clears it in SetUp and tests clear it again between steps.
std::vector<std::string>& calls() {
    static std::vector<std::string> c;
    return c;
}

// Message receivers: no argument, one int, and a widget-only method.
struct RfZero : Component {
    static constexpr const char* type_name = "RfZero";
    static void reflect(TypeBuilder<RfZero>& t) {
        t.method("Hit", &RfZero::hit, expose_message);
        t.method("Press", &RfZero::press, expose_widget);
    }
    // Optional hook that lets a test act from inside a handler, for instance by destroying the
    // receiving object.
    std::function<void(RfZero&)> on_hit;
    void hit() {
        // Recorded before the hook runs, because the hook may destroy the object whose name is
        // read here.
        calls().push_back(object().name() + ".zero");
        if (on_hit) on_hit(*this);
    }
    // Registered with expose_widget alone, so a message named Press must not reach it while an
    // invoke asking for widget methods does.
    void press() { calls().push_back(object().name() + ".press"); }
};
// Answers to the same name as RfZero::hit but takes an int, so a single send has to match its
// argument against two signatures.
struct RfOne : Component {
    static constexpr const char* type_name = "RfOne";
    static void reflect(TypeBuilder<RfOne>& t) { t.method("Hit", &RfOne::hit, expose_message); }
    void hit(int n) { calls().push_back(object().name() + ".one " + std::to_string(n)); }
};

// Called from each SetUp. The static initialiser makes the registration run a single time per
// process, however many tests use the fixture.
void register_scene_test_types() {
    static const bool once = [] {
        register_type<HyMark>();
        register_type<HyOther>();
        register_type<RfFields>();
        register_type<RfZero>();
        register_type<RfOne>();
        return true;
    }();
    (void)once;
}

// ---- Fixture ---------------------------------------------------------------------------

class SceneData : public ::testing::Test {
protected:
    // Types are registered before a scene that names them can load. Turning stderr off keeps
    // expected diagnostics out of the test output, yet LogCapture still sees them. Once keys are
    // reset so that a problem reported by an earlier test is reported again here.
    void SetUp() override {
        register_scene_test_types();
        Log::instance().set_diagnostics_to_stderr(false);
        Log::instance().reset_once_keys();
        calls().clear();
        w = std::make_unique<test::TestWorld>(dir.path(), test::kTestScenes);
    }
    void TearDown() override { w.reset(); }
    void write(const std::string& rel, const std::string& text) const { dir.write(rel, text); }
    // Writes and builds the splash scene.
    void load(const std::string& objects) {
        // The argument is the inside of the objects array: one or more JSON objects separated by
        // commas, without the brackets.
        write("scenes/splash.json", R"({"objects": [)" + objects + "]}");
        // A failed ASSERT returns from load alone; the calling test carries on.
        ASSERT_TRUE(w->load_scene_now(0));
    }
    // For paths that must exist. Tests that expect a missing object call w->find_path themselves
    // and compare with nullptr.
    SceneObject& at(std::string_view path) const {
        SceneObject* o = w->find_path(path);
        EXPECT_NE(o, nullptr) << path;
        return *o;
    }

    // Declared before w, so it is destroyed after the world that was built on its path.
    test::TempDir dir{"core_scene"};
    std::unique_ptr<test::TestWorld> w;
};

// ---- Hierarchy and find ------------------------------------------------------------------

class Hierarchy : public SceneData {
protected:
    // Both templates are written before load, because building the scene reads them. outer.json
    // contains inner.json, which gives a template instance inside another one.
    void SetUp() override {
        SceneData::SetUp();
        write("templates/outer.json", R"({"root": {"name": "Outer", "children": [
            {"name": "OuterKid"}, {"template": "templates/inner.json"}]}})");
        write("templates/inner.json", R"({"root": {"name": "Inner", "children": [
            {"name": "InnerKid", "children": [{"name": "Leaf"}]}]}})");
        // The order matters. An inactive Dup and an inactive branch A come before their active
        // namesakes, so a search that took the first match in scene order would return the wrong
        // object. Tags and labels tell the namesakes apart.
        load(R"(
            {"name": "Dup", "tag": "first", "active": false},
            {"name": "Root", "children": [
                {"name": "A", "active": false, "children": [
                    {"name": "Deep", "tag": "in A", "components": [{"type": "HyMark", "label": "deep in A"}]},
                    {"name": "Hidden"}]},
                {"name": "B", "children": [
                    {"name": "Deep", "tag": "in B", "components": [{"type": "HyMark", "label": "deep in B"}]}]},
                {"template": "templates/outer.json", "name": "OuterCopy"}]},
            {"name": "Dup", "tag": "second"})");
    }
};

TEST_F(Hierarchy, FindPrefersTheFirstActiveObjectThenTheFirstInactiveOne) {
    struct Case {
        const char* name;
        const char* path;  // nullptr: not found
        const char* tag;
    };
    // Both Dup objects have the path "Dup", so the tag is what proves that the second, active one
    // was found. A null tag means it is not checked.
    const Case cases[] = {
        {"Deep", "Root/B/Deep", "in B"},  // an inactive namesake comes first in scene order
        {"Dup", "Dup", "second"},
        {"Hidden", "Root/A/Hidden", nullptr},  // only an inactive one
        {"Leaf", "Root/OuterCopy/Inner/InnerKid/Leaf", nullptr},
        {"Missing", nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SceneObject* got = w->find(c.name);
        if (!c.path) {
            EXPECT_EQ(got, nullptr);
            continue;
        }
        // An ASSERT rather than an EXPECT, as the lines below dereference got.
        ASSERT_NE(got, nullptr);
        EXPECT_EQ(got->path(), c.path);
        if (c.tag) {
            EXPECT_EQ(got->tag(), c.tag);
        }
    }
}

TEST_F(Hierarchy, PathsAndChildNamesReachInactiveObjects) {
    SceneObject& a = at("Root/A");
    EXPECT_FALSE(a.active_in_hierarchy());
    // Compares addresses, so the child found by name and the one found by path must be the same
    // object and not just share a name.
    EXPECT_EQ(a.child_by_name("Hidden"), &at("Root/A/Hidden"));
    // The path is relative to Root and passes through the inactive A, where find("Deep") would
    // choose the one under B.
    EXPECT_EQ(at("Root").find_path("A/Deep")->tag(), "in A");
    EXPECT_EQ(w->find_path("Root/A/Nope"), nullptr);
    EXPECT_EQ(w->find_path("Nope/A"), nullptr);
    EXPECT_EQ(at("Root").child_by_name("Nope"), nullptr);
}

// Leaf lies inside both templates and must report the inner one, Inner. Where no template instance
// is above, as for Root/B/Deep, the topmost object is the answer.
TEST_F(Hierarchy, RootIsTheNearestTemplateInstanceRoot) {
    struct Case {
        const char* object;
        const char* root;
    };
    const Case cases[] = {
        {"Root/OuterCopy/Inner/InnerKid/Leaf", "Root/OuterCopy/Inner"},
        {"Root/OuterCopy/Inner", "Root/OuterCopy/Inner"},
        {"Root/OuterCopy/OuterKid", "Root/OuterCopy"},
        {"Root/OuterCopy", "Root/OuterCopy"},
        {"Root/B/Deep", "Root"},
        {"Root", "Root"},
    };
    for (const Case& c : cases) EXPECT_EQ(at(c.object).root(), &at(c.root)) << c.object;
}

TEST_F(Hierarchy, ChildSearchesArePreOrderAndSkipInactiveUnlessAsked) {
    SceneObject& root = at("Root");
    // A comes before B, so including inactive objects changes which mark is first: "deep in B"
    // without the flag, "deep in A" with it.
    EXPECT_EQ(root.in_children<HyMark>()->label, "deep in B");
    EXPECT_EQ(root.in_children<HyMark>(true)->label, "deep in A");
    EXPECT_EQ(root.all_in_children<HyMark>().size(), 1u);
    EXPECT_EQ(root.all_in_children<HyMark>(true).size(), 2u);
    // Deep under A has no inactive flag of its own; it is left out because A above it is inactive.
    EXPECT_EQ(at("Root/A").in_children<HyMark>(), nullptr);  // itself inactive

    // Reduces the objects to their names so that the whole visiting order can be compared at once.
    const auto names = [](const std::vector<SceneObject*>& v) {
        std::vector<std::string> out;
        for (const SceneObject* o : v) out.push_back(o->name());
        return out;
    };
    // With both flags set the walk gives eleven names, parents before their children. With both
    // clear, Root itself and the three objects of branch A drop out, which leaves seven.
    EXPECT_EQ(names(root.descendants(true, true)),
              (std::vector<std::string>{"Root", "A", "Deep", "Hidden", "B", "Deep", "OuterCopy", "OuterKid", "Inner",
                                        "InnerKid", "Leaf"}));
    EXPECT_EQ(names(root.descendants(false, false)),
              (std::vector<std::string>{"B", "Deep", "OuterCopy", "OuterKid", "Inner", "InnerKid", "Leaf"}));
}

// World values are cached; every change above an object reaches it on the next read.
TEST_F(Hierarchy, WorldValuesFollowEveryChangeAboveOnceCached) {
    SceneObject& top = w->create_object("Top");
    SceneObject& mid = w->create_object("Mid", &top);
    SceneObject& leaf = w->create_object("Leaf", &mid);
    SceneObject& other = w->create_object("Other");
    mid.transform().set_local_position({1, 0, 0});
    leaf.transform().set_local_position({0, 1, 0});
    other.transform().set_position({0, 0, 5});
    // Allows a small distance, since a rotation by 90 degrees does not come out exact in floats.
    const auto near = [](Vec3 got, Vec3 want) { return distance(got, want) < 1e-5f; };
    ASSERT_TRUE(near(leaf.transform().position(), {1, 1, 0}));  // now cached
    std::uint64_t seen = leaf.transform().world_revision();
    // Compares the revision with the one seen at the previous call and then remembers the new one.
    // It therefore answers for the time since the last call and has to be called once per step; a
    // skipped call would blame an old change on a later step.
    const auto changed = [&] {
        const std::uint64_t now = leaf.transform().world_revision();
        const bool moved = now != seen;
        seen = now;
        return moved;
    };
    top.transform().set_position({10, 0, 0});
    // 10 from Top plus Mid's 1 on x, and Leaf's own 1 on y.
    EXPECT_TRUE(near(leaf.transform().position(), {11, 1, 0}));
    EXPECT_TRUE(changed());
    top.transform().set_euler({0, 0, 90});  // x goes to y, y to -x
    // Leaf's offset from Top, (1, 1, 0), turns into (-1, 1, 0); added to Top at (10, 0, 0) that
    // gives (9, 1, 0).
    EXPECT_TRUE(near(leaf.transform().position(), {9, 1, 0}));
    EXPECT_TRUE(near(leaf.transform().up(), {-1, 0, 0}));
    EXPECT_TRUE(changed());
    mid.transform().set_local_scale({2, 2, 2});
    // Mid stands at (10, 1, 0) after the turn. Its scale doubles Leaf's local (0, 1, 0) to (0, 2,
    // 0), which the turn makes (-2, 0, 0), so Leaf ends at (8, 1, 0).
    EXPECT_TRUE(near(leaf.transform().position(), {8, 1, 0}));
    EXPECT_TRUE(near(leaf.transform().lossy_scale(), {2, 2, 2}));
    EXPECT_TRUE(changed());
    // With false the local values stay and the world pose changes. Under Other, which is not
    // turned, Mid is at (1, 0, 5) and its scale still puts Leaf 2 higher on y: (1, 2, 5).
    mid.set_parent(&other, false);
    EXPECT_TRUE(near(leaf.transform().position(), {1, 2, 5}));
    // Column 3 of the matrix is its translation, so the matrix must agree with the position read
    // above.
    EXPECT_TRUE(near(Vec3(leaf.transform().world_matrix()[3]), {1, 2, 5}));
    EXPECT_TRUE(changed());
    // A move elsewhere leaves it be.
    top.transform().set_position({0, 0, 0});
    // Mid now hangs under Other, so Top is no longer above Leaf and its move must not touch Leaf's
    // revision.
    EXPECT_FALSE(changed());
    EXPECT_TRUE(near(leaf.transform().position(), {1, 2, 5}));
}

TEST_F(Hierarchy, RuntimeComponentsKeepTheirAttachOrder) {
    // B starts without components, as its mark is on the child Deep, so the three added here are
    // the whole list.
    SceneObject& o = at("Root/B");
    HyMark* first = o.add_component<HyMark>();
    o.add_component<HyOther>();
    HyMark* second = o.add_component<HyMark>();
    ASSERT_EQ(o.components().size(), 3u);
    EXPECT_EQ(o.components()[1]->type().name, "HyOther");
    // With two components of the type, get returns the one attached first.
    EXPECT_EQ(o.get<HyMark>(), first);
    EXPECT_EQ(o.get_all<HyMark>(), (std::vector<HyMark*>{first, second}));
}

// ---- Messages and calls by name ---------------------------------------------------------

TEST_F(SceneData, SendReachesEveryFittingHandlerInAttachOrder) {
    // The attach order zero, one, zero is what the expected call lists mirror.
    SceneObject& o = w->create_object("O");
    o.add_component<RfZero>();
    o.add_component<RfOne>();
    o.add_component<RfZero>()->set_enabled(false);  // disabled components still receive
    struct Case {
        const char* name;
        Value arg;
        std::vector<std::string> calls;
        const char* logged;  // expected once over two sends
    };
    // With 5, the handlers without a parameter ignore the value and RfOne takes it. With no value
    // or with text, RfOne is passed over and reported, and the two RfZero handlers still run. A
    // name that nothing handles is not an error and logs nothing.
    const Case cases[] = {
        {"Hit", 5, {"O.zero", "O.one 5", "O.zero"}, nullptr},
        {"Hit", {}, {"O.zero", "O.zero"}, "needs an argument"},
        {"Hit", std::string("five"), {"O.zero", "O.zero"}, "does not fit"},
        {"Nobody", 5, {}, nullptr},
        {"Press", {}, {}, nullptr},  // widget-only: not a message
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + value_to_string(c.arg));
        calls().clear();
        // Diagnostics are logged once per key, so the keys are reset to let each case report
        // afresh.
        Log::instance().reset_once_keys();
        LogCapture cap;
        send(o, c.name, c.arg);
        // Checked before the second send, which adds its own entries to the same list.
        EXPECT_EQ(calls(), c.calls);
        // Repeats the message to show that the problem is logged once and not per send.
        send(o, c.name, c.arg);
        if (c.logged) {
            EXPECT_EQ(cap.count(c.logged), 1u);
        } else {
            EXPECT_TRUE(cap.lines().empty());
        }
    }
}

TEST_F(SceneData, SendUpClimbsToTheRootAndSkipsInactiveObjects) {
    SceneObject& top = w->create_object("Top");
    top.add_component<RfZero>();
    SceneObject& mid = w->create_object("Mid", &top);
    mid.add_component<RfOne>();
    SceneObject& low = w->create_object("Low", &mid);
    low.add_component<RfZero>();
    // The climb starts at Low itself and handles each object before its parent, passing the same
    // argument along.
    w->send_up(low, "Hit", 2);
    EXPECT_EQ(calls(), (std::vector<std::string>{"Low.zero", "Mid.one 2", "Top.zero"}));
    calls().clear();
    // Low's own flag stays active. Being under an inactive Mid is enough for a message sent
    // straight to it to be dropped.
    mid.set_active(false);
    w->send(low, "Hit", 2);
    w->send(mid, "Hit", 2);
    EXPECT_TRUE(calls().empty());
}

TEST_F(SceneData, HandlerThatDestroysItsObjectEndsTheMessage) {
    SceneObject& o = w->create_object("O");
    // The hook destroys the object while its message is still being delivered, with a second
    // handler waiting.
    o.add_component<RfZero>()->on_hit = [](RfZero& z) { world().destroy(&z.object()); };
    o.add_component<RfZero>();
    send(o, "Hit");
    // The second RfZero would have added another "O.zero", so a single entry proves that delivery
    // stopped.
    EXPECT_EQ(calls(), (std::vector<std::string>{"O.zero"}));
}

TEST_F(SceneData, InvokeHonoursTheExposureAMethodWasRegisteredWith) {
    RfZero& z = *w->create_object("O").add_component<RfZero>();
    LogCapture cap;
    // Hit was registered with expose_message, so asking for it as a widget method is refused and
    // logged, and the method does not run. That is why the final list has two entries for three
    // calls.
    EXPECT_FALSE(w->invoke(z, "Hit", {}, expose_widget));
    EXPECT_TRUE(cap.contains("no callable method 'Hit'"));
    EXPECT_TRUE(w->invoke(z, "Hit", {}, expose_message));
    EXPECT_TRUE(w->invoke(z, "Press", {}, expose_widget));
    EXPECT_EQ(calls(), (std::vector<std::string>{"O.zero", "O.press"}));
}

// ---- Field data ------------------------------------------------------------------------------

TEST_F(SceneData, FieldsReadFromSceneDataKeepDefaultsWhereDataIsMissingOrWrong) {
    struct Case {
        const char* fields;  // JSON members of the component entry
        std::function<void(const RfFields&)> check;
        const char* logged;  // nullptr: no engine line
    };
    // Repeats the initial values of RfFields. It leaves out the mask and the references, which
    // have cases of their own.
    const auto defaults = [](const RfFields& f) {
        EXPECT_EQ(f.count, 7);
        EXPECT_EQ(f.scale, 2.5f);
        EXPECT_TRUE(f.armed);
        EXPECT_EQ(f.label, "default");
        EXPECT_EQ(f.offset, Vec3(1, 2, 3));
        EXPECT_EQ(f.mode, RfMode::Filled);
        EXPECT_EQ(f.outer.level, 3);
        EXPECT_EQ(f.outer.inner.speed, 1.5f);
        EXPECT_EQ(f.ids, (std::vector<int>{4, 5}));
    };
    // A wrong value leaves its field as it was: one bad element in "ids": [1, "two", 3] keeps the
    // whole default list {4, 5}. For masks, [0, 3] gives 1 + 8 = 9, and both -1 and 4294967295 set
    // all 32 bits. 4294967300 is 2^32 + 4 and would wrap to 4, so it is refused, as is layer 32,
    // one past the last bit.
    const Case cases[] = {
        {"", defaults, nullptr},
        {R"("count": 12, "scale": 3, "armed": false, "label": "x", "offset": [4, 5, 6])",
         [](const RfFields& f) {
             EXPECT_EQ(f.count, 12);
             // The data says 3 without a fraction; a float field accepts a whole number, while an
             // int field refuses 2.5.
             EXPECT_EQ(f.scale, 3.f);
             EXPECT_FALSE(f.armed);
             EXPECT_EQ(f.label, "x");
             EXPECT_EQ(f.offset, Vec3(4, 5, 6));
         },
         nullptr},
        {R"("count": "twelve")", defaults, "Holder: RfFields.count: expected int; the default is kept"},
        {R"("count": 2.5)", defaults, "RfFields.count: expected int"},
        {R"("offset": [1, 2])", defaults, "RfFields.offset: expected vec3"},
        // Beyond float or int range: stored, they would be infinite or wrapped into another number.
        {R"("scale": 1e308)", defaults, "RfFields.scale: expected float"},
        {R"("count": 1e300)", defaults, "RfFields.count: expected int"},
        {R"("count": 3000000000)", defaults, "RfFields.count: expected int"},
        {R"("count": -3000000000)", defaults, "RfFields.count: expected int"},
        {R"("offset": [0, -1e308, 0])", defaults, "RfFields.offset: expected vec3"},
        {R"("ids": [1, "two", 3])", defaults, "RfFields.ids"},
        {R"("ids": [9])", [](const RfFields& f) { EXPECT_EQ(f.ids, std::vector<int>{9}); }, nullptr},
        // Masks: a list of layers, or the bits (-1 reads as every layer).
        {R"("mask": [0, 3])", [](const RfFields& f) { EXPECT_EQ(f.mask.bits, 9u); }, nullptr},
        {R"("mask": -1)", [](const RfFields& f) { EXPECT_EQ(f.mask.bits, 0xFFFFFFFFu); }, nullptr},
        {R"("mask": 4294967295)", [](const RfFields& f) { EXPECT_EQ(f.mask.bits, 0xFFFFFFFFu); }, nullptr},
        {R"("mask": 4294967300)", [](const RfFields& f) { EXPECT_EQ(f.mask.bits, 5u); }, "RfFields.mask: expected layer mask"},
        {R"("mask": -3000000000)", [](const RfFields& f) { EXPECT_EQ(f.mask.bits, 5u); }, "RfFields.mask: expected layer mask"},
        {R"("mask": [32])", [](const RfFields& f) { EXPECT_EQ(f.mask.bits, 5u); }, "RfFields.mask: expected layer mask"},
        {R"("bogus": 1)", defaults, "Holder: RfFields.bogus: unknown field"},
        {R"("outer": {"level": 9, "inner": {"speed": 4}})",
         [](const RfFields& f) {
             EXPECT_EQ(f.outer.level, 9);
             EXPECT_EQ(f.outer.inner.speed, 4.f);
             // The inner record was given without a target, so the reference stays empty and
             // nothing is logged for it.
             EXPECT_FALSE(f.outer.inner.target);
         },
         nullptr},
        {R"("outer": {"inner": {"speed": "fast"}})", defaults, "expected float"},
        {R"("outer": {"inner": {"spin": 1}})", defaults, "unknown field 'spin' in RfInner"},
        {R"("outer": {"list": [{"speed": 1}, {"speed": 2, "target": "Other"}]})",
         [](const RfFields& f) {
             // Stops this check before the list is indexed if the size is wrong.
             ASSERT_EQ(f.outer.list.size(), 2u);
             EXPECT_EQ(f.outer.list[0].speed, 1.f);
             // Other comes after Holder in the scene, so a reference may name an object that is
             // listed later, even from a record inside a list.
             EXPECT_EQ(f.outer.list[1].target.get(), world().find("Other"));
         },
         nullptr},
        {R"("mode": "Tiled")", [](const RfFields& f) { EXPECT_EQ(f.mode, RfMode::Tiled); }, nullptr},
        {R"("mode": 0)", [](const RfFields& f) { EXPECT_EQ(f.mode, RfMode::Simple); }, nullptr},
        {R"("mode": "Round")", defaults, "RfFields.mode: expected enum(Simple|Filled|Tiled)"},
        {R"("mode": 3)", defaults, "RfFields.mode: expected enum"},
        {R"("target": "Other", "link": "Other", "marks": ["Other", "Holder"])",
         [](const RfFields& f) {
             EXPECT_EQ(f.target.get(), world().find("Other"));
             // The data names the object Other, and the handle must hold that object's RfFields
             // component.
             EXPECT_EQ(f.link.get(), world().find("Other")->get<RfFields>());
             ASSERT_EQ(f.marks.size(), 2u);
             EXPECT_EQ(f.marks[0].get(), world().find("Other"));
             // An object may refer to itself by name.
             EXPECT_EQ(f.marks[1].get(), world().find("Holder"));
         },
         nullptr},
        {R"("target": "Nowhere")", [](const RfFields& f) { EXPECT_FALSE(f.target); },
         "scenes/splash.json: Holder: RfFields.target: dangling reference 'Nowhere'"},
        {R"("link": "Plain")", [](const RfFields& f) { EXPECT_FALSE(f.link); },
         "scenes/splash.json: Holder: RfFields.link: 'Plain' lacks the referenced component"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fields);
        // Rebuilds the fixture for each case, so no scene, once key or recorded call carries over.
        // TearDown goes first because SetUp would otherwise construct the new world while the old
        // one is still alive.
        TearDown();
        SetUp();
        // Opened after SetUp, so what it holds comes from loading the scene.
        LogCapture cap;
        // The comma is added only when there are fields, since a trailing comma is not valid JSON.
        const std::string extra = *c.fields ? std::string(", ") + c.fields : std::string();
        // Other supplies a valid target for both objects and components. Plain has no components,
        // so it resolves as an object but not as a link.
        load(R"({"name": "Holder", "components": [{"type": "RfFields")" + extra + R"(}]},
                {"name": "Other", "components": [{"type": "RfFields"}]}, {"name": "Plain"})");
        c.check(*w->find("Holder")->get<RfFields>());
        if (c.logged) {
            EXPECT_TRUE(cap.contains(c.logged)) << (cap.lines().empty() ? "" : cap.lines().front());
        } else {
            // The message is evaluated when the expectation fails, which means that there is at
            // least one line and front() is valid.
            EXPECT_TRUE(cap.lines().empty()) << cap.lines().front();
        }
    }
}

TEST_F(SceneData, ObjectSettingsOutOfRangeKeepTheirDefaultsAndNameTheField) {
    LogCapture cap;
    // 1e308 is an infinite float; 2^32 + 3 would wrap into layer 3.
    load(R"({"name": "Far", "layer": 4294967299, "transform": {"position": [0, 1e308, 0], "scale": [1, 1, -1e300]}})");
    const SceneObject* far = w->find("Far");
    ASSERT_NE(far, nullptr);
    EXPECT_EQ(far->layer(), 0);
    // One number out of range refuses the whole vector; the valid zeros beside it are not stored
    // on their own. The scale likewise stays at 1 on all axes.
    EXPECT_EQ(far->transform().local_position(), Vec3(0.f));
    EXPECT_EQ(far->transform().local_scale(), Vec3(1.f));
    EXPECT_TRUE(cap.contains("scenes/splash.json: Far: layer: expected an integer 0-31"));
    EXPECT_TRUE(cap.contains("scenes/splash.json: Far: transform.position: expected [x, y, z]"));
    EXPECT_TRUE(cap.contains("scenes/splash.json: Far: transform.scale: expected [x, y, z]"));
}

// Inside a template "$" stands for the root of the copy and "$/Barrel" for its child, while a
// plain name such as "Player" is looked up in the scene. Several copies are needed to show that
// each one points at its own Barrel.
TEST_F(SceneData, TemplateCopiesPointAtTheirOwnInsidesAndShareOutsideReferences) {
    write("templates/shot.json", R"({"root": {"name": "Shot"}})");
    write("templates/turret.json", R"({"root": {"name": "Turret",
        "components": [{"type": "RfFields", "target": "$/Barrel", "marks": ["$/Barrel", "$"],
                        "outer": {"inner": {"target": "Player"}}, "shot": "templates/shot.json"}],
        "children": [{"name": "Barrel"}]}})");
    LogCapture cap;
    // T2's overrides use the empty path, which addresses the root of the copy, and change two
    // fields of its RfFields. T1 stays as the template describes it.
    load(R"({"name": "Player"},
            {"template": "templates/turret.json", "name": "T1"},
            {"template": "templates/turret.json", "name": "T2",
             "overrides": {"": {"components": {"RfFields": {"marks": ["Player"], "target": null}}}}})");
    EXPECT_TRUE(cap.lines().empty()) << cap.lines().front();
    // A copy made at run time must resolve its references as the copies built with the scene do.
    SceneObject* spawned = w->instantiate(*w->templates().load("templates/turret.json"));
    ASSERT_NE(spawned, nullptr);
    // at() finds objects by path, so the spawned copy gets a name of its own and can share the
    // loop with T1.
    spawned->set_name("T3");

    SceneObject& player = at("Player");
    for (const char* name : {"T1", "T3"}) {
        SCOPED_TRACE(name);
        SceneObject& t = at(name);
        const RfFields& f = *t.get<RfFields>();
        // Checked against this copy's own child, so a pointer into another copy's Barrel would
        // fail.
        EXPECT_EQ(f.target.get(), t.child_by_name("Barrel"));
        ASSERT_EQ(f.marks.size(), 2u);
        EXPECT_EQ(f.marks[0].get(), t.child_by_name("Barrel"));
        EXPECT_EQ(f.marks[1].get(), &t);
        EXPECT_EQ(f.outer.inner.target.get(), &player);
        ASSERT_TRUE(f.shot);
        // Loading the same path again is expected to return the same template, so comparing
        // pointers is enough.
        EXPECT_EQ(f.shot.tpl, w->templates().load("templates/shot.json"));
    }
    // The override replaces the template's values, references included.
    const RfFields& t2 = *at("T2").get<RfFields>();
    // The template lists two marks and the override one; the result has one, so lists are replaced
    // and not merged.
    ASSERT_EQ(t2.marks.size(), 1u);
    EXPECT_EQ(t2.marks[0].get(), &player);
    // A null in the override clears the reference that the template had set.
    EXPECT_FALSE(t2.target);
    // The override does not mention outer, so that part keeps the template's value.
    EXPECT_EQ(t2.outer.inner.target.get(), &player);
}

// An override written inside a template belongs to that file: its "$" is the
// enclosing instance (a placed guard names the level's route), while the
// nested template's own references still point into the guard.
TEST_F(SceneData, OverridesInsideATemplateReferToThatTemplatesInstance) {
    // Here "$" means the guard, so target must reach Eyes under the same guard wherever the
    // template is placed.
    write("templates/guard.json", R"({"root": {"name": "Guard",
        "components": [{"type": "RfFields", "target": "$/Eyes"}], "children": [{"name": "Eyes"}]}})");
    // The override sits in the yard's file, so its "$/Route" is the yard's child; the guard has no
    // Route of its own.
    write("templates/yard.json", R"({"root": {"name": "Yard", "children": [
        {"name": "Route", "components": [{"type": "RfFields"}]},
        {"template": "templates/guard.json", "name": "G",
         "overrides": {"": {"components": {"RfFields": {"link": "$/Route", "marks": ["$"]}}}}}]}})");
    LogCapture cap;
    // Two yards show that each guard is tied to its own yard. Top places the guard directly in the
    // scene, without a yard around it.
    load(R"({"template": "templates/yard.json", "name": "Y1"},
            {"template": "templates/yard.json", "name": "Y2"},
            {"template": "templates/guard.json", "name": "Top",
             "overrides": {"": {"components": {"RfFields": {"marks": ["$/Eyes"]}}}}})");
    EXPECT_TRUE(cap.lines().empty()) << cap.lines().front();
    for (const char* yard : {"Y1", "Y2"}) {
        SCOPED_TRACE(yard);
        SceneObject& y = at(yard);
        SceneObject* g = y.child_by_name("G");
        ASSERT_NE(g, nullptr);
        const RfFields& f = *g->get<RfFields>();
        // Guards the dereference on the next line.
        ASSERT_NE(f.link.get(), nullptr);
        EXPECT_EQ(&f.link->object(), y.child_by_name("Route"));
        ASSERT_EQ(f.marks.size(), 1u);
        // The override's "$" is the yard and not the guard that carries the component.
        EXPECT_EQ(f.marks[0].get(), &y);
        // The guard's own reference was not overridden and still leads to its own Eyes.
        EXPECT_EQ(f.target.get(), g->child_by_name("Eyes"));
    }
    // In a scene file there is no enclosing instance: "$" is the overridden one.
    SceneObject& top = at("Top");
    const RfFields& t = *top.get<RfFields>();
    ASSERT_EQ(t.marks.size(), 1u);
    // The scene's override says "$/Eyes", and Eyes is a child of Top, so "$" has to be Top itself.
    EXPECT_EQ(t.marks[0].get(), top.child_by_name("Eyes"));
}

TEST_F(SceneData, FieldPathsWalkThroughRecordsAndReferences) {
    load(R"({"name": "Holder", "components": [{"type": "RfFields", "target": "Other", "link": "Other"}]},
            {"name": "Other", "components": [{"type": "RfFields"}]})");
    RfFields& h = *at("Holder").get<RfFields>();
    RfFields& other = *at("Other").get<RfFields>();
    struct Case {
        const char* path;
        const char* text;
        std::function<bool()> applied;
    };
    // The cases run in order on the same two objects. A path can step through records, through a
    // component reference, or from an object to a component by type name. The case that sets
    // target to Holder must stay after target.RfFields.count, which needs target to lead to Other.
    const Case ok[] = {
        {"outer.inner.speed", "2.5", [&] { return h.outer.inner.speed == 2.5f; }},
        {"link.outer.level", "11", [&] { return other.outer.level == 11; }},
        {"target.RfFields.count", "21", [&] { return other.count == 21; }},
        {"label", "hello", [&] { return h.label == "hello"; }},  // a bare word is a string
        {"offset.y", "8", [&] { return h.offset.y == 8.f; }},
        {"target", "\"Holder\"", [&] { return h.target.get() == &at("Holder"); }},
    };
    for (const Case& c : ok) {
        SCOPED_TRACE(c.path);
        std::string error;
        // The text is turned into a value of the field's type and written straight into the live
        // component, so applied() rereads the object afterwards.
        EXPECT_TRUE(set_field_from_text(h, c.path, c.text, &error)) << error;
        EXPECT_TRUE(c.applied());
    }
    struct Bad {
        const char* path;
        const char* text;
        const char* error;
    };
    // One case for each way to fail: a path that leads nowhere, a value of the wrong type, and a
    // reference to an object that does not exist.
    const Bad bad[] = {
        {"outer.nope", "1", "no field 'outer.nope'"},
        {"count", "abc", "expected int"},
        {"link", "Nowhere", "does not resolve"},
    };
    for (const Bad& c : bad) {
        SCOPED_TRACE(c.path);
        std::string error;
        EXPECT_FALSE(set_field_from_text(h, c.path, c.text, &error));
        // Looks for a part of the message, so the rest of its wording is free to change.
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
    // List elements are addressed by an index that starts at 0, so ids.1 is the second element of
    // the default {4, 5}.
    const Cursor id = field_cursor(h, "ids.1");
    float v = 0;
    ASSERT_TRUE(id);
    // Reads the int element through the float accessor, so 5 comes back as 5.f.
    ASSERT_TRUE(id.codec->get_float(id.addr, v));
    EXPECT_EQ(v, 5.f);
    // Two elements make 1 the last index; one past it gives an empty cursor, which tests as false.
    EXPECT_FALSE(field_cursor(h, "ids.2"));
}

}  // namespace
}  // namespace mf
