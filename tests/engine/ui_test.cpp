/*
 * Exercises the UI layer from layout arithmetic up to scene loading. The fixture builds canvases,
 * rects and widgets in a test world, and listeners write lines to one shared journal, so a test
 * can compare which callbacks ran, with what argument and in what order. UiHitTest adds
 * overlapping widgets on two canvases, which the hit-test and pointer-routing tests share. Layout
 * positions are in canvas pixels with y growing upwards, and expected rects are written as minimum
 * and maximum corners.
 */
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/base/log.hpp"
#include "engine/core/world.hpp"
#include "engine/scene/scene_builder.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/hit_test.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/pointer_router.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/scroll_view.hpp"
#include "engine/ui/slider.hpp"
#include "engine/ui/text.hpp"
#include "engine/ui/toggle.hpp"
#include "engine/ui/ui_screen.hpp"
#include "engine/ui/ui_types.hpp"
#include "support/test_world.hpp"

namespace mf {
namespace {

// Every listener, authored or added by code, writes here so order is visible.
std::vector<std::string>& journal() {
    // One list serves the whole process, so listeners without captures can reach it. The fixture
    // clears it for each test, and tests that loop over cases clear it themselves between cases.
    static std::vector<std::string> lines;
    return lines;
}

class Receiver : public Component {
public:
    static constexpr const char* type_name = "UiTestReceiver";
    // Listener entries refer to these methods by name, so the strings here have to match those
    // passed to entry() and those in the scene JSON.
    static void reflect(TypeBuilder<Receiver>& t) {
        t.method("take_int", &Receiver::take_int, expose_widget);
        t.method("take_float", &Receiver::take_float, expose_widget);
        t.method("take_string", &Receiver::take_string, expose_widget);
        t.method("take_bool", &Receiver::take_bool, expose_widget);
        t.method("take_object", &Receiver::take_object, expose_widget);
        t.method("ping", &Receiver::ping, expose_widget);
    }
    void take_int(int v) { journal().push_back("int " + std::to_string(v)); }
    // The format call prints the shortest form, such as 0.5 or 1, where std::to_string would give
    // 0.500000. The expected journal lines depend on that.
    void take_float(float v) { journal().push_back(fmt::format("float {}", v)); }
    void take_string(std::string v) { journal().push_back("string " + v); }
    void take_bool(bool v) { journal().push_back(v ? "bool true" : "bool false"); }
    void take_object(Handle<SceneObject> o) { journal().push_back("object " + (o ? o->name() : std::string("none"))); }
    void ping() { journal().push_back("ping"); }
};

// Builds a data listener aimed at a Receiver method. Only the argument kind is set here; the
// caller fills in the matching arg_ field afterwards. With kind none, a widget that has a value to
// report passes that value, as the slider and toggle tests show.
EventEntry entry(SceneObject& target, std::string method, ArgKind kind = ArgKind::none) {
    EventEntry e;
    e.target = Handle<SceneObject>(&target);
    e.component = Receiver::type_name;
    e.method = std::move(method);
    e.arg_kind = kind;
    return e;
}

class UiTest : public ::testing::Test {
protected:
    // Types are registered before the first component is added. The target object already exists
    // at this point because members are initialised before the body, and w must stay declared
    // above target for that reason.
    UiTest() {
        register_ui_types();
        register_type<Receiver>();
        journal().clear();
        target.add_component<Receiver>();
    }

    SceneObject& canvas(std::string name, int order = 0) {
        SceneObject& o = w.create_object(std::move(name));
        o.add_component<Canvas>()->sorting_order = order;
        return o;
    }
    // A rect centred at `center` (canvas pixels) under a full-canvas parent.
    SceneObject& rect(std::string name, SceneObject& parent, Vec2 center, Vec2 size = {100, 100}) {
        SceneObject& o = w.create_object(std::move(name), &parent);
        auto* rt = o.add_component<RectTransform>();
        // Pinning both anchors to the parent's bottom-left corner makes anchored_position read as
        // plain canvas pixels. That holds only under a parent whose own rect starts at the origin;
        // under a smaller parent the position is an offset from that parent's corner.
        rt->anchor_min = rt->anchor_max = {0, 0};
        rt->anchored_position = center;
        rt->size = size;
        return o;
    }
    // Returns the Button component and not its object, so callers reach the rect or the image
    // through object().
    Button& button(std::string name, SceneObject& parent, Vec2 center) {
        SceneObject& o = rect(std::move(name), parent, center);
        o.add_component<Image>();
        return *o.add_component<Button>();
    }

    test::TestWorld w;
    SceneObject& target = w.create_object("Target");
};

// --- Layout ----------------------------------------------------------------

TEST_F(UiTest, RectLayoutFollowsAnchorsPivotAndParentChain) {
    SceneObject& c = canvas("C");
    // Parent: a 400x200 box centred on the 1920x1080 canvas.
    SceneObject& parent = w.create_object("Box", &c);
    parent.add_component<RectTransform>()->size = {400, 200};
    struct Case {
        const char* what;
        Vec2 anchor_min, anchor_max, pivot, pos, size;
        Rect expected;
    };
    // The parent box spans 760..1160 by 440..640. With equal anchors, size is the real size: the
    // top-right case puts its pivot at (1160, 640) - (10, 10) = (1150, 630) and extends 100x50
    // down and left. With split anchors, size is added to the anchor span: 400 - 20 = 380 wide in
    // the inset case.
    const Case cases[] = {
        {"centred", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 50}, {{910, 515}, {1010, 565}}},
        {"top-right corner", {1, 1}, {1, 1}, {1, 1}, {-10, -10}, {100, 50}, {{1050, 580}, {1150, 630}}},
        {"stretched with inset", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-20, -20}, {{770, 450}, {1150, 630}}},
        {"bottom strip", {0, 0}, {1, 0}, {0.5f, 0}, {0, 5}, {0, 30}, {{760, 445}, {1160, 475}}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        SceneObject& o = w.create_object(k.what, &parent);
        auto* rt = o.add_component<RectTransform>();
        rt->anchor_min = k.anchor_min;
        rt->anchor_max = k.anchor_max;
        rt->pivot = k.pivot;
        rt->anchored_position = k.pos;
        rt->size = k.size;
        EXPECT_EQ(rt->world_rect(), k.expected);
    }
    // Moving the parent moves the children: nothing is cached.
    parent.get<RectTransform>()->anchored_position = {100, 0};
    // The objects made in the loop stay under the parent, so child 0 is the "centred" case, now
    // 100 pixels further right.
    EXPECT_EQ(parent.child(0)->get<RectTransform>()->world_rect(), (Rect{{1010, 515}, {1110, 565}}));
}

TEST_F(UiTest, ToLocalMeasuresFromTheOtherRectsPivot) {
    SceneObject& c = canvas("C");
    auto* box = rect("Box", c, {960, 540}, {400, 200}).get<RectTransform>();
    box->pivot = {0, 0};  // pivot at the bottom-left corner
    // The position changes together with the pivot, so the box still covers 760..1160 by 440..640.
    // Measured from its bottom-left corner, (960, 540) becomes (200, 100).
    box->anchored_position = {760, 440};
    auto* other = rect("Other", c, {100, 100}).get<RectTransform>();
    // to_local is a static function, so the object it is called through plays no part in the
    // result; only the rect passed as argument does.
    EXPECT_EQ(other->to_local({960, 540}, *box), Vec2(200, 100));
    EXPECT_EQ(RectTransform::to_local({100, 100}, *other), Vec2(0, 0));
}

TEST(UiCanvas, ScaleFactorBlendsWidthAndHeightInLogSpace) {
    Canvas c;
    c.screen_match = ScreenMatch::width_or_height;
    struct Case {
        Vec2 screen;
        float expected;
    };
    // The scale is the geometric mean of the width and height ratios. At 3840x1080 these are 2 and
    // 1, giving the square root of 2, about 1.414, where a plain average would give 1.5. A zero
    // width has no logarithm, so the scale falls back to 1.
    const Case cases[] = {
        {{1920, 1080}, 1.f}, {{3840, 2160}, 2.f}, {{960, 540}, 0.5f},
        {{3840, 1080}, std::sqrt(2.f)},  // twice as wide, same height
        {{0, 1080}, 1.f},                // degenerate window
    };
    for (const Case& k : cases) EXPECT_NEAR(c.scale_factor(k.screen), k.expected, 1e-5f) << k.screen.x << "x" << k.screen.y;
}

TEST(UiCanvas, ExpandLetsTheShortSideDecideAndShrinkTheLongOne) {
    struct Case {
        Vec2 screen;
        float expand, shrink;
    };
    // Expand takes the smaller of the two ratios to the 1920x1080 reference and shrink takes the
    // larger. For 2340x1080 the ratios are 1.21875 and 1; for 1440x1080 they are 0.75 and 1.
    const Case cases[] = {
        {{1920, 1080}, 1.f, 1.f},      {{2340, 1080}, 1.f, 1.21875f}, {{1440, 1080}, 0.75f, 1.f},
        {{2520, 1080}, 1.f, 1.3125f}, {{960, 540}, 0.5f, 0.5f},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::to_string(k.screen.x) + "x" + std::to_string(k.screen.y));
        Canvas c;
        // Checked before the mode is changed below, because the first scale test relies on this
        // default.
        EXPECT_EQ(c.screen_match, ScreenMatch::expand) << "a new canvas fits the reference on any screen";
        EXPECT_NEAR(c.scale_factor(k.screen), k.expand, 1e-5f);
        c.screen_match = ScreenMatch::shrink;
        EXPECT_NEAR(c.scale_factor(k.screen), k.shrink, 1e-5f);
    }
}

TEST(UiCanvas, FrameSpansTheScreenWithTheSafeAreaInside) {
    Canvas c;
    struct Case {
        const char* what;
        Vec2 screen;
        SafeArea inset;
        Rect full, safe;
    };
    // Insets are given in screen pixels as left, top, right, bottom, and both they and the screen
    // are divided by the scale. On the tablet the scale is 0.75, so 1440x1080 becomes 1920x1440,
    // the left inset of 15 becomes 20, and the top inset of 30 becomes 40, which leaves 1400.
    const Case cases[] = {
        {"16:9, no inset", {1280, 720}, {}, {{0, 0}, {1920, 1080}}, {{0, 0}, {1920, 1080}}},
        {"phone with a notch on the left", {2340, 1080}, {120, 0, 0, 30}, {{0, 0}, {2340, 1080}},
         {{120, 30}, {2340, 1080}}},
        {"tablet: insets scale with the canvas", {1440, 1080}, {15, 30, 15, 0}, {{0, 0}, {1920, 1440}},
         {{20, 0}, {1900, 1400}}},
        {"an inset past the middle is cut to a quarter", {1920, 1080}, {1500, 0, 0, 0}, {{0, 0}, {1920, 1080}},
         {{480, 0}, {1920, 1080}}},
        {"a degenerate screen lays out the reference", {0, 0}, {}, {{0, 0}, {1920, 1080}}, {{0, 0}, {1920, 1080}}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        const CanvasFrame f = c.frame(k.screen, k.inset);
        EXPECT_EQ(f.full, k.full);
        EXPECT_EQ(f.safe, k.safe);
    }
}

TEST_F(UiTest, EdgeAnchorsFollowTheWorldsScreenInLayoutAndHitTesting) {
    SceneObject& c = canvas("C");
    Button& corner = button("Corner", c, {0, 0});
    auto* rt = corner.object().get<RectTransform>();
    // Replaces the bottom-left anchors set by the helper. With the pivot in the same corner, the
    // button's top-right corner lies exactly on the anchor.
    rt->anchor_min = rt->anchor_max = rt->pivot = {1, 1};  // hugs the top-right corner
    rt->anchored_position = {0, 0};
    EXPECT_EQ(rt->world_rect(), (Rect{{1820, 980}, {1920, 1080}})) << "no screen set: the reference shape";

    ui_screen(w).set_size({2340, 1080});
    ASSERT_TRUE(ui_screen(w).set_safe_area({0, 0, 100, 0}));
    // At 2340x1080 the default scale is still 1. The right inset of 100 moves the usable edge to
    // 2240, and the button follows it without being touched.
    EXPECT_EQ(rt->world_rect(), (Rect{{2140, 980}, {2240, 1080}}));
    EXPECT_EQ(widget_for(hit_test(w, {2200, 1000})), &corner);
    EXPECT_EQ(hit_test(w, {1900, 1000}), nullptr) << "where the reference layout had it";

    // Refused values keep the screen as it was.
    ui_screen(w).set_size({0, 1080});
    ui_screen(w).set_size({std::nanf(""), 1080});
    EXPECT_FALSE(ui_screen(w).set_safe_area({-1, 0, 0, 0}));
    EXPECT_FALSE(ui_screen(w).set_safe_area({0, std::numeric_limits<float>::infinity(), 0, 0}));
    EXPECT_EQ(ui_screen(w).size(), Vec2(2340, 1080));
    EXPECT_EQ(ui_screen(w).safe_area(), (SafeArea{0, 0, 100, 0}));
}

TEST(UiScreenText, SafeAreaIsOneInsetOrFour) {
    struct Case {
        const char* text;
        bool ok;
        SafeArea expected;
    };
    // One number applies to the left and right insets only; four numbers are left, top, right,
    // bottom. Any other count, an empty field, trailing text, a negative or a non-finite number
    // makes the whole text invalid.
    const Case cases[] = {
        {"90", true, {90, 0, 90, 0}},        {"10,20,30,40", true, {10, 20, 30, 40}},
        {"0", true, {}},                     {"12.5", true, {12.5f, 0, 12.5f, 0}},
        {"", false, {}},                     {"10,20", false, {}},
        {"-5", false, {}},                   {"nan", false, {}},
        {"inf", false, {}},                  {"10,,20,30", false, {}},
        {"10 px", false, {}},                {"1,2,3,4,5", false, {}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.text);
        // Starting from sevens shows that a successful parse writes all four fields, including the
        // ones that become zero.
        SafeArea out{7, 7, 7, 7};
        std::string error;
        EXPECT_EQ(parse_safe_area(k.text, out, &error), k.ok);
        if (k.ok) EXPECT_EQ(out, k.expected);
        else EXPECT_NE(error.find("safe area"), std::string::npos) << error;
    }
}

// --- Slider and Toggle ---------------------------------------------------------

TEST_F(UiTest, SliderClampsAndRoundsWholeNumbers) {
    struct Case {
        float min, max;
        bool whole;
        float input, expected;
    };
    // Halves round to the even neighbour, so 2.5 gives 2 while 3.5 gives 4. Rounding comes before
    // clamping: 2.6 becomes 3 and is then cut to the maximum of 2.5. The other way round it would
    // end at 2.
    const Case cases[] = {
        {0, 1, false, 0.25f, 0.25f}, {0, 1, false, 7, 1},     {0, 1, false, -3, 0},
        {0, 10, true, 2.5f, 2},      {0, 10, true, 3.5f, 4},  {0, 10, true, 2.6f, 3},
        {0, 2.5f, true, 2.6f, 2.5f},  // rounding may not step past the range
        {5, 40, true, 100, 40},
    };
    SceneObject& c = canvas("C");
    for (const Case& k : cases) {
        auto* s = rect("S", c, {100, 100}).add_component<Slider>();
        // The limits go in before the value, because set_value clamps against the limits in force
        // when it is called.
        s->min_value = k.min;
        s->max_value = k.max;
        s->whole_numbers = k.whole;
        s->set_value(k.input);
        EXPECT_FLOAT_EQ(s->value(), k.expected) << k.input << " in [" << k.min << "," << k.max << "]";
    }
}

TEST_F(UiTest, SliderFiresOnlyOnRealChangesDataListenersFirst) {
    auto* s = rect("S", canvas("C"), {100, 100}).add_component<Slider>();
    s->on_value_changed = {entry(target, "take_float"), entry(target, "take_int", ArgKind::int_)};
    s->on_value_changed[1].arg_int = 9;  // an authored argument beats the new value
    s->add_listener([](float v) { journal().push_back(fmt::format("code {}", v)); });

    s->set_value(0.5f);
    s->set_value(0.5f);  // same value: silent
    s->set_value(3);     // clamps to 1: a change
    s->set_value(2);     // clamps to 1 again: silent
    s->drag_to(0.25f);
    // Five calls make three real changes, each reported to two data listeners and then the code
    // listener, which gives nine lines. The comparison uses the clamped value, so the request for
    // 2 is no change after the one for 3.
    EXPECT_EQ(journal(), (std::vector<std::string>{"float 0.5", "int 9", "code 0.5", "float 1", "int 9", "code 1",
                                                   "float 0.25", "int 9", "code 0.25"}));
}

TEST_F(UiTest, SliderDragWorksWhilePaused) {
    auto* s = rect("S", canvas("C"), {100, 100}).add_component<Slider>();
    // With the time scale at zero and a paused frame already stepped, the drag must still take
    // effect, so it cannot depend on scaled time passing.
    w.set_time_scale(0);
    w.step_frame(1.0 / 60);
    s->drag_to(0.75f);
    EXPECT_FLOAT_EQ(s->value(), 0.75f);
}

TEST_F(UiTest, ToggleFiresOnlyOnRealChange) {
    auto* t = rect("T", canvas("C"), {100, 100}).add_component<Toggle>();
    // No authored argument is given, so the listener receives the toggle's new state.
    t->on_value_changed = {entry(target, "take_bool")};
    t->add_listener([](bool on) { journal().push_back(on ? "code on" : "code off"); });
    t->set_is_on(true);
    t->set_is_on(true);
    t->set_is_on(false);
    EXPECT_EQ(journal(), (std::vector<std::string>{"bool true", "code on", "bool false", "code off"}));
}

// --- Button ------------------------------------------------------------------

// The click feedback is process-wide; each test that sets one clears it again.
struct ClickFeedbackScope {
    ClickFeedbackScope() {
        Button::set_click_feedback([](const Button& b) { journal().push_back("feedback " + b.object().name()); });
    }
    // The destructor clears the hook even when a fatal assertion leaves the test early. Otherwise,
    // later tests that click buttons would find extra feedback lines in their journal.
    ~ClickFeedbackScope() { Button::set_click_feedback(nullptr); }
};

TEST_F(UiTest, ButtonRunsFeedbackThenTypedDataListenersThenCodeListenersInOrder) {
    const ClickFeedbackScope feedback;
    SceneObject& other = w.create_object("Other");
    Button& b = button("B", canvas("C"), {100, 100});
    b.on_click = {entry(target, "take_int", ArgKind::int_), entry(target, "take_string", ArgKind::string),
                  entry(target, "take_bool", ArgKind::bool_), entry(target, "take_object", ArgKind::object),
                  entry(target, "ping")};
    // The argument fields are matched to the entries by index, so reordering the list above means
    // changing these lines too. The last entry, ping, takes no argument.
    b.on_click[0].arg_int = 3;
    b.on_click[1].arg_string = "menu";
    b.on_click[2].arg_bool = true;
    b.on_click[3].arg_object = Handle<SceneObject>(&other);
    b.add_listener([] { journal().push_back("code 1"); });
    b.add_listener([] { journal().push_back("code 2"); });
    b.click();
    EXPECT_EQ(journal(), (std::vector<std::string>{"feedback B", "int 3", "string menu", "bool true", "object Other", "ping",
                                                   "code 1", "code 2"}));
}

TEST_F(UiTest, ButtonIgnoresClicksWhenItCannotBeUsed) {
    struct Case {
        const char* what;
        // A plain function pointer is enough, since the lambdas below capture nothing and act only
        // on the button they are given.
        void (*block)(Button&);
    };
    const Case cases[] = {
        {"not interactable", [](Button& b) { b.interactable = false; }},
        {"object inactive", [](Button& b) { b.object().set_active(false); }},
        {"parent inactive", [](Button& b) { b.object().parent()->set_active(false); }},
        {"component disabled", [](Button& b) { b.set_enabled(false); }},
    };
    const ClickFeedbackScope feedback;  // a refused click makes no sound either
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        journal().clear();
        SceneObject& c = canvas("C");
        // A new canvas and button for each case keep one case's block, such as a deactivated
        // parent, from affecting the next.
        Button& b = button("B", c, {100, 100});
        b.on_click = {entry(target, "ping")};
        b.add_listener([] { journal().push_back("code"); });
        k.block(b);
        b.click();
        // Refusal covers the press as well as the click, so the button must not be left looking
        // pressed.
        b.pointer_down();
        EXPECT_TRUE(journal().empty());
        EXPECT_FALSE(b.pressed());
    }
}

TEST_F(UiTest, BrokenListenerIsReportedOnceAndSkipped) {
    // Reports made once per key are remembered by the shared log, so the memory is cleared to make
    // the first click report afresh.
    Log::instance().reset_once_keys();
    Button& b = button("B", canvas("C"), {100, 100});
    EventEntry bad_type = entry(target, "ping");
    bad_type.component = "NoSuchComponent";
    EventEntry bad_method = entry(target, "no_such_method");
    EventEntry missing_component = entry(w.create_object("Bare"), "ping");
    EventEntry no_target = entry(target, "ping");
    no_target.target.reset();
    // The working entry comes last on purpose: its ping shows that the four broken ones before it
    // are skipped and do not end the run. They fail in different ways: unknown component type,
    // unknown method, object without the component, and empty target.
    b.on_click = {bad_type, bad_method, missing_component, no_target, entry(target, "ping")};

    LogCapture log;
    b.click();
    EXPECT_EQ(journal(), std::vector<std::string>{"ping"});
    EXPECT_TRUE(log.contains("NoSuchComponent"));
    EXPECT_TRUE(log.contains("no_such_method"));
    EXPECT_TRUE(log.contains("Bare"));
    const std::size_t reported = log.lines().size();
    EXPECT_GE(reported, 4u);
    b.click();
    // The second click adds no log line, yet the working listener runs again, so only the
    // reporting is limited to once.
    EXPECT_EQ(log.lines().size(), reported);
    EXPECT_EQ(journal(), (std::vector<std::string>{"ping", "ping"}));
}

// --- Hit testing ---------------------------------------------------------------

class UiHitTest : public UiTest {
protected:
    UiHitTest() {
        // Built first, so it comes earlier in pre-order, yet it sorts above Low.
        SceneObject& high = canvas("High", 5);
        rect("Popup", high, {300, 300}).add_component<Image>();
        // Back covers 760..1160 by 340..740 and Front, added later, covers 910..1010 by 490..590
        // on top of it. Under shares its place with Popup on the higher canvas.
        SceneObject& low = canvas("Low", 0);
        back = &button("Back", low, {960, 540});
        back->object().get<RectTransform>()->size = {400, 400};
        front = &button("Front", low, {960, 540});
        SceneObject& label = rect("Label", front->object(), {960, 540});
        // The helper's corner anchors would place the label 960 by 540 pixels away from Front's
        // own corner. Anchoring it to the centre with no offset puts it on the button instead.
        label.get<RectTransform>()->anchor_min = label.get<RectTransform>()->anchor_max = {0.5f, 0.5f};
        label.get<RectTransform>()->anchored_position = {0, 0};
        label.add_component<Text>()->text = "GO";
        under = &button("Under", low, {300, 300});
        back->add_listener([] { journal().push_back("back"); });
        front->add_listener([] { journal().push_back("front"); });
        under->add_listener([] { journal().push_back("under"); });
    }
    // Returns an empty string when nothing is hit, so a miss can be compared like any other name.
    std::string hit_name(Vec2 p) {
        SceneObject* o = hit_test(w, p);
        return o ? o->name() : "";
    }

    Button* back = nullptr;
    Button* front = nullptr;
    Button* under = nullptr;
};

TEST_F(UiHitTest, TopMostElementUnderThePointWins) {
    struct Case {
        Vec2 point;
        const char* expected;
    };
    // The second point is outside Front, which ends at x = 1010, but still inside Back, which
    // reaches 1160.
    const Case cases[] = {
        {{960, 540}, "Front"},  // later sibling; the label is not a hit target
        {{1110, 540}, "Back"},
        {{300, 300}, "Popup"},  // higher sorting order beats later pre-order
        {{50, 1000}, ""},
    };
    for (const Case& k : cases) EXPECT_EQ(hit_name(k.point), k.expected) << k.point.x << "," << k.point.y;
}

TEST_F(UiHitTest, InactiveOrDisabledElementsAreNotHit) {
    // The steps build on each other: each one takes away what the previous check found, so their
    // order matters.
    front->object().set_active(false);
    EXPECT_EQ(hit_name({960, 540}), "Back");
    back->object().get<Image>()->set_enabled(false);
    EXPECT_EQ(hit_name({960, 540}), "Back");  // the button's own rect still counts
    back->set_enabled(false);
    EXPECT_EQ(hit_name({960, 540}), "");
    // Disabling the canvas component takes its whole content out of hit testing, and Under shows
    // through where Popup was.
    w.find("High")->get<Canvas>()->set_enabled(false);
    EXPECT_EQ(hit_name({300, 300}), "Under");
}

// --- Pointer routing -----------------------------------------------------------

TEST_F(UiHitTest, PressAndReleaseOnTheSameWidgetClicksEvenWhilePaused) {
    PointerRouter& router = pointer_router();
    w.set_time_scale(0);
    w.step_frame(1.0 / 60);
    router.press(1, {960, 540});  // on the label: routed to its button
    EXPECT_TRUE(router.owned(1));
    EXPECT_EQ(router.owner(1), front);
    EXPECT_TRUE(front->pressed());
    w.step_frame(1.0 / 60);
    // The release point differs from the press point but is still inside Front. A click needs the
    // same widget, not the same position.
    router.release(1, {980, 550});
    EXPECT_FALSE(router.owned(1));
    EXPECT_FALSE(front->pressed());
    EXPECT_EQ(journal(), std::vector<std::string>{"front"});
}

TEST_F(UiHitTest, ReleaseAwayFromTheWidgetDoesNotClick) {
    PointerRouter& router = pointer_router();
    front->on_pointer_down = {entry(target, "take_string", ArgKind::string)};
    front->on_pointer_down[0].arg_string = "down";
    front->on_pointer_up = {entry(target, "take_string", ArgKind::string)};
    front->on_pointer_up[0].arg_string = "up";
    struct Case {
        const char* what;
        Vec2 release_at;
    };
    const Case cases[] = {{"empty space", {50, 1000}}, {"another button", {1110, 540}}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        journal().clear();
        router.press(1, {960, 540});
        router.release(1, k.release_at);
        // The pointer-up listener runs wherever the finger lifts, since Front still owns the
        // pointer. No widget's click listener runs, not even that of the button the pointer ended
        // on.
        EXPECT_EQ(journal(), (std::vector<std::string>{"string down", "string up"}));
        EXPECT_FALSE(router.owned(1));
    }
}

TEST_F(UiHitTest, EachPointerBelongsToTheWidgetThatTookItsDown) {
    PointerRouter& router = pointer_router();
    router.press(1, {960, 540});
    router.press(2, {1110, 540});
    router.press(3, {50, 1000});  // empty space: left to the touch kit
    EXPECT_TRUE(router.owned(1));
    EXPECT_TRUE(router.owned(2));
    EXPECT_FALSE(router.owned(3));
    // The pointers are released in the opposite order to their presses. Each release clicks only
    // its own widget, and Front stays pressed until pointer 1 lifts.
    router.release(2, {1110, 540});
    EXPECT_EQ(journal(), std::vector<std::string>{"back"});
    EXPECT_TRUE(front->pressed());
    router.release(1, {960, 540});
    router.release(3, {960, 540});  // an unowned pointer never clicks
    EXPECT_EQ(journal(), (std::vector<std::string>{"back", "front"}));
}

TEST_F(UiHitTest, NonInteractableButtonBlocksWhatIsBeneath) {
    PointerRouter& router = pointer_router();
    // The button refuses to act but still counts as a hit target, so Back, which lies under the
    // same point, receives nothing.
    front->interactable = false;
    EXPECT_EQ(hit_name({960, 540}), "Front");
    router.press(1, {960, 540});
    EXPECT_TRUE(router.owned(1));  // no look-around through the button
    router.release(1, {960, 540});
    EXPECT_TRUE(journal().empty());
}

TEST_F(UiHitTest, InactiveWidgetNeverTakesThePress) {
    PointerRouter& router = pointer_router();
    front->object().set_active(false);
    // With Front inactive, the press falls through to Back, which then gets the click.
    router.press(1, {960, 540});
    router.release(1, {960, 540});
    EXPECT_EQ(journal(), std::vector<std::string>{"back"});
    // Deactivated while held: the release is not a click.
    journal().clear();
    router.press(2, {1110, 540});
    back->object().set_active(false);
    // The pointer lifts over the same spot it pressed, so only the change of state since the press
    // keeps this from being a click.
    router.release(2, {1110, 540});
    EXPECT_TRUE(journal().empty());
}

TEST_F(UiTest, PointerTogglesAndDragsSliders) {
    SceneObject& c = canvas("C");
    auto* t = rect("T", c, {100, 100}).add_component<Toggle>();
    auto* s = rect("S", c, {500, 100}, {200, 20}).add_component<Slider>();
    s->max_value = 10;
    PointerRouter& router = pointer_router();
    router.press(1, {100, 100});
    router.release(1, {100, 100});
    EXPECT_TRUE(t->is_on());
    // The pointer position maps straight to a value: (450 - 400) / 200 is 0.25, and over the range
    // 0..10 that gives 2.5.
    router.press(2, {450, 100});  // a quarter along the 400..600 track
    EXPECT_FLOAT_EQ(s->value(), 2.5f);
    router.move(2, {700, 100});  // past the end: clamped
    EXPECT_FLOAT_EQ(s->value(), 10.f);
    // The release position counts as a last move: 150 of 200 pixels along gives 7.5, replacing the
    // clamped 10.
    router.release(2, {550, 100});
    EXPECT_FLOAT_EQ(s->value(), 7.5f);
}

// --- Scroll view -----------------------------------------------------------------

TEST_F(UiTest, ScrollContentKeepsCoveringTheViewport) {
    SceneObject& c = canvas("C");
    SceneObject& view = rect("View", c, {960, 540}, {200, 200});
    auto* sv = view.add_component<ScrollView>();
    // The view's own rect serves as the viewport, so the content is hung from and limited by the
    // object that holds the ScrollView.
    sv->viewport = Handle<RectTransform>(view.get<RectTransform>());
    SceneObject& content = w.create_object("Content", &view);
    auto* crt = content.add_component<RectTransform>();
    crt->anchor_min = crt->anchor_max = {0.5f, 1.f};  // hung from the viewport's top edge
    crt->pivot = {0.5f, 1.f};
    crt->size = {200, 600};
    sv->content = Handle<RectTransform>(crt);

    // A drag adds its delta to the current position. The content is 600 tall in a 200 tall
    // viewport, so y may run from 0 to 400: the first drag gives 250, and the second would reach
    // 1250 but stops at 400.
    sv->drag({30, 250});
    EXPECT_EQ(crt->anchored_position, Vec2(0, 250));  // x locked: same width as the viewport
    sv->drag({0, 1000});
    EXPECT_EQ(crt->anchored_position, Vec2(0, 400));  // bottom edges meet
    sv->set_content_position({0, -50});
    EXPECT_EQ(crt->anchored_position, Vec2(0, 0));  // top edges meet

    // Content of 100 in a viewport of 200 leaves no distance to scroll, so the allowed range
    // shrinks to the single position 0.
    crt->size = {200, 100};  // shorter than the viewport: pinned to the top
    sv->set_content_position({0, 80});
    EXPECT_EQ(crt->anchored_position, Vec2(0, 0));
}

// --- Scene data ----------------------------------------------------------------

TEST_F(UiTest, WidgetsLoadFromSceneData) {
    // The listeners refer to "Target", the object the fixture has already made, by name. One
    // argument is the path of the button's own object. Out-of-range numbers are included on
    // purpose to show that loading applies the widgets' limits.
    const auto doc = json::parse(R"({"objects": [
        {"name": "HUD", "components": [{"type": "Canvas", "sorting_order": 2}], "children": [
            {"name": "Go", "components": [{"type": "RectTransform", "size": [200, 80]}, {"type": "Image"},
                {"type": "Button", "on_click": [
                    {"target": "Target", "component": "UiTestReceiver", "method": "take_int",
                     "arg_kind": "int", "arg_int": 3},
                    {"target": "Target", "component": "UiTestReceiver", "method": "take_object",
                     "arg_kind": "object", "arg_object": "HUD/Go"},
                    {"target": "Target", "component": "UiTestReceiver", "method": "ping"}]}]},
            {"name": "Zoom", "components": [{"type": "RectTransform"},
                {"type": "Slider", "min_value": 5, "max_value": 40, "whole_numbers": true, "value": 72.4}]},
            {"name": "Bar", "components": [{"type": "RectTransform"},
                {"type": "Image", "image_type": "Filled", "fill_amount": 3, "hit_target": false}]},
            {"name": "Label", "components": [{"type": "RectTransform"},
                {"type": "Text", "text": "0", "font_size": 40, "alignment": "MiddleCenter"}]}]}]})");
    SceneBuilder builder(w, "test.json");
    const BuildResult result = builder.build_scene(doc);
    // Must be fatal, since the lines below use the loaded objects without checking. The message is
    // evaluated only on failure, so front() is not called on an empty list.
    ASSERT_TRUE(result.ok()) << result.errors.front();

    w.find_path("HUD/Go")->get<Button>()->click();
    EXPECT_EQ(journal(), (std::vector<std::string>{"int 3", "object Go", "ping"}));
    // The 72.4 in the data lies above the maximum of 40 and comes out as 40. The fill amount of 3
    // below is likewise cut to 1.
    EXPECT_FLOAT_EQ(w.find_path("HUD/Zoom")->get<Slider>()->value(), 40.f);
    const Image* bar = w.find_path("HUD/Bar")->get<Image>();
    EXPECT_EQ(bar->type, ImageType::filled);
    EXPECT_FLOAT_EQ(bar->fill_amount(), 1.f);
    EXPECT_EQ(w.find_path("HUD/Label")->get<Text>()->alignment, TextAlignment::middle_center);
    EXPECT_EQ(w.find_path("HUD")->get<Canvas>()->sorting_order, 2);
}

TEST_F(UiTest, ConsoleReachesWidgetsByName) {
    SceneObject& c = canvas("C");
    Button& b = button("B", c, {100, 100});
    b.add_listener([] { journal().push_back("code"); });
    auto* s = rect("S", c, {300, 100}).add_component<Slider>();
    auto* t = rect("T", c, {500, 100}).add_component<Toggle>();
    // The arguments are passed as spans, which do not own their data, so the values need named
    // variables that live through the call.
    const Value half = 0.5f;
    const Value on = true;
    EXPECT_TRUE(w.invoke(b, "click", {}, expose_widget));
    EXPECT_TRUE(w.invoke(*s, "set_value", std::span<const Value>(&half, 1), expose_widget));
    EXPECT_TRUE(w.invoke(*t, "set_is_on", std::span<const Value>(&on, 1), expose_widget));
    // Only the button has a listener. The slider and toggle are therefore checked through their
    // state below.
    EXPECT_EQ(journal(), std::vector<std::string>{"code"});
    EXPECT_FLOAT_EQ(s->value(), 0.5f);
    EXPECT_TRUE(t->is_on());
}

TEST_F(UiTest, ImageFillStaysInRange) {
    auto* img = rect("I", canvas("C"), {100, 100}).add_component<Image>();
    // NaN needs its own handling: comparisons with it are false, so an ordinary clamp would pass
    // it through. The expected result is 0.
    const std::pair<float, float> cases[] = {{0.4f, 0.4f}, {-1, 0}, {2, 1}, {std::nanf(""), 0}};
    for (const auto& [in, out] : cases) {
        img->set_fill_amount(in);
        EXPECT_FLOAT_EQ(img->fill_amount(), out) << in;
    }
    img->set_fill_amount(0.3f);
    img->object().set_active(false);  // an inactive image keeps its state
    img->object().set_active(true);
    EXPECT_FLOAT_EQ(img->fill_amount(), 0.3f);
}

}  // namespace
}  // namespace mf
