/*
 * Checks how raw input becomes the named buttons and axes that game code asks for. Events or
 * scripted input go to TouchControls first, the world is then stepped, and only after that do the
 * queries show the result, so the tests keep to that order. Keys, mouse, gamepad and script are
 * tried without on-screen controls; a second fixture adds a canvas, where PointerRouter can claim
 * a finger for a UI widget before a control gets it. Edges and mouse deltas last a single frame,
 * so the number of steps between two checks matters.
 */
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/world.hpp"
#include "engine/input/input_types.hpp"
#include "engine/input/touch_controls.hpp"
#include "engine/input/touch_widgets.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/pointer_router.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/ui_types.hpp"
#include "support/test_world.hpp"

namespace mf {
namespace {

// Smoothed axes move by 3 per second, which is 0.05 in a frame of this length. Going from 0 to 1
// takes 20 frames, so step(30) leaves enough time for an axis to settle.
constexpr double kFrame = 1.0 / 60;

// Reads "Reload" edges at two different points of the frame.
struct EdgeLog {
    std::vector<std::string> lines;
};
EdgeLog& edge_log() {
    static EdgeLog log;
    return log;
}

// Asks the same questions in the frame callback and in the GUI pass. If an edge were cleared
// between the two, their lines would differ.
class EdgeReader : public Component {
public:
    static constexpr const char* type_name = "InputTestEdgeReader";
    static void reflect(TypeBuilder<EdgeReader>&) {}
    void on_frame() override { record("frame"); }
    void on_gui_pass() override { record("gui"); }

private:
    // The words are added in a fixed order, so a fresh press reads "frame down held" and the lines
    // can be compared as plain text.
    static void record(const char* where) {
        const TouchControls& kit = touch_controls();
        std::string line = where;
        if (kit.went_down("Reload")) line += " down";
        if (kit.held("Reload")) line += " held";
        if (kit.went_up("Reload")) line += " up";
        edge_log().lines.push_back(line);
    }
};

// `repeat` marks a press as keyboard auto-repeat, which must not count as a new press.
InputEvent key(KeyCode k, bool down, bool repeat = false) {
    InputEvent e;
    e.kind = down ? InputEvent::Kind::key_down : InputEvent::Kind::key_up;
    e.key = k;
    e.repeat = repeat;
    return e;
}

InputEvent mouse_button(MouseButton b, bool down, Vec2 window_px = {0, 0}) {
    InputEvent e;
    e.kind = down ? InputEvent::Kind::mouse_down : InputEvent::Kind::mouse_up;
    e.button = b;
    e.position = window_px;
    return e;
}

// Position and delta are set separately. The relative-mode test keeps the position still and turns
// the view through the delta alone.
InputEvent mouse_move(Vec2 window_px, Vec2 delta) {
    InputEvent e;
    e.kind = InputEvent::Kind::mouse_move;
    e.position = window_px;
    e.delta = delta;
    return e;
}

InputEvent wheel(float notches) {
    InputEvent e;
    e.kind = InputEvent::Kind::wheel;
    e.value = notches;
    return e;
}

InputEvent pad_axis(PadAxis a, float v) {
    InputEvent e;
    e.kind = InputEvent::Kind::pad_axis;
    e.pad_axis = a;
    e.value = v;
    return e;
}

InputEvent pad_button(PadButton b, bool down) {
    InputEvent e;
    e.kind = down ? InputEvent::Kind::pad_down : InputEvent::Kind::pad_up;
    e.pad_button = b;
    return e;
}

// The screen is set to the reference size, so window pixels are canvas
// pixels with y flipped.
constexpr float kScreenH = 1080;

// Takes a canvas point, with y counted upwards, and turns it into window pixels: y = 300 becomes
// 1080 - 300 = 780.
InputEvent touch(InputEvent::Kind kind, std::int64_t finger, Vec2 canvas_point) {
    InputEvent e;
    e.kind = kind;
    e.finger = finger;
    e.position = Vec2{canvas_point.x, kScreenH - canvas_point.y};
    return e;
}

class InputTest : public ::testing::Test {
protected:
    InputTest() {
        register_type<EdgeReader>();
        kit.set_screen_size({1920, kScreenH});
    }

    void step(int frames = 1, double dt = kFrame) {
        for (int i = 0; i < frames; ++i) w.step_frame(dt);
    }
    // The events of one call all arrive before the next step, in list order, as if they had
    // happened between two frames.
    void feed(std::initializer_list<InputEvent> events) {
        for (const InputEvent& e : events) kit.feed(e);
    }

    // The world has to be declared before the two references, because members are built in this
    // order and both are taken from it.
    test::TestWorld w;
    PointerRouter& router = w.require_subsystem<PointerRouter>();
    TouchControls& kit = w.require_subsystem<TouchControls>();
};

// The kit's canvas with a fire button, a move stick and a look area that
// covers the whole screen underneath them.
class OnScreenTest : public InputTest {
protected:
    // The look area is created first so that the button and the stick, later children of the same
    // canvas, lie above it and get their own presses.
    OnScreenTest() {
        kit_canvas.add_component<Canvas>();
        kit_canvas.add_component<TouchControlsCanvas>();
        w.create_object("Look", &kit_canvas).add_component<TouchLookArea>();
        fire = &add_control<TouchButton>("Fire", {1700, 300});
        fire->control = "Fire";
        stick = &add_control<TouchStick>("Stick", {300, 300});
        // A width of 200 gives the stick a reach of 100 px around its centre: a finger 50 px away
        // reads 0.5, and one 200 px away is capped at 1.
        stick->object().get<RectTransform>()->size = {200, 200};
        SceneObject& knob = w.create_object("Knob", &stick->object());
        knob.add_component<RectTransform>();
        stick->knob = Handle<SceneObject>(&knob);
    }

    // Puts the control on the kit's canvas unless a parent is given. With both anchors at the
    // corner (0, 0), anchored_position is a plain canvas coordinate, so a test can touch a control
    // at the same numbers it was placed with.
    template <class T>
    T& add_control(std::string name, Vec2 center, SceneObject* parent = nullptr) {
        SceneObject& o = w.create_object(std::move(name), parent ? parent : &kit_canvas);
        auto* rt = o.add_component<RectTransform>();
        rt->anchor_min = rt->anchor_max = {0, 0};
        rt->anchored_position = center;
        rt->size = {100, 100};
        o.add_component<Image>();  // its artwork: must not swallow the press
        return *o.add_component<T>();
    }

    SceneObject& kit_canvas = w.create_object("TouchCanvas");
    TouchButton* fire = nullptr;
    TouchStick* stick = nullptr;
};

// --- Timing ------------------------------------------------------------------

TEST_F(InputTest, EdgesLastOneFrameAndReadTheSameEverywhereInTheFrame) {
    w.create_object("Reader").add_component<EdgeReader>();
    // The log is a static that outlives the test, so lines from an earlier run have to go first.
    edge_log().lines.clear();
    feed({key(KeyCode::r, true)});
    step();
    step();
    feed({key(KeyCode::r, false)});
    step();
    step();
    EXPECT_EQ(edge_log().lines, (std::vector<std::string>{"frame down held", "gui down held", "frame held",
                                                           "gui held", "frame up", "gui up", "frame", "gui"}));
}

// Tests fill this in the order held, down, up. The defaulted comparison lets whole vectors of
// samples be checked at once.
struct Sample {
    bool held, down, up;
    bool operator==(const Sample&) const = default;
};

// Press and release both arrive before a single step, so by then the control is already up again.
// Looking at the final state alone would lose the tap; the kit has to show the press for one frame
// and put the release off to the next.
TEST_F(OnScreenTest, ATapBetweenFramesReadsDownAndHeldThenUpForEverySource) {
    struct Case {
        const char* what;
        const char* name;
        std::function<void()> tap;
    };
    const Case cases[] = {
        {"key", "Jump", [&] { feed({key(KeyCode::space, true), key(KeyCode::space, false)}); }},
        {"touch button", "Fire",
         [&] {
             feed({touch(InputEvent::Kind::touch_down, 7, {1700, 300}),
                   touch(InputEvent::Kind::touch_up, 7, {1700, 300})});
         }},
        {"script", "Melee Attack", [&] { kit.script_tap("Melee Attack"); }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        k.tap();
        std::vector<Sample> seen;
        // The third frame proves that the up edge has gone again, and it leaves nothing held for
        // the next case.
        for (int i = 0; i < 3; ++i) {
            step();
            seen.push_back({kit.held(k.name), kit.went_down(k.name), kit.went_up(k.name)});
        }
        EXPECT_EQ(seen, (std::vector<Sample>{{true, true, false}, {false, false, true}, {false, false, false}}));
    }
}

TEST_F(InputTest, UnknownNamesReadReleasedAndZero) {
    feed({key(KeyCode::r, true), key(KeyCode::left_shift, true), key(KeyCode::w, true)});
    step(30);
    // Without these two checks the zeros below would prove nothing, as they could also mean that
    // no input had arrived. The names tried differ from real ones only by case or a trailing
    // space, or do not exist, so lookup must be exact.
    ASSERT_TRUE(kit.held("Reload"));
    ASSERT_GT(kit.axis("Joystick Move Y"), 0.5f);
    for (const char* name : {"reload", "Reload ", "", "Nope", "joystick move y"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(kit.held(name));
        EXPECT_FALSE(kit.went_down(name));
        EXPECT_FALSE(kit.went_up(name));
        EXPECT_EQ(kit.axis(name), 0.f);
        EXPECT_EQ(kit.axis_raw(name), 0.f);
    }
}

// --- Smoothing ---------------------------------------------------------------

TEST_F(InputTest, AxisMovesAtThreePerSecondOnUnscaledTime) {
    w.set_time_scale(0);  // paused: the filter still runs on real time
    // Each step of 0.1 s moves the axis by 0.3. Four scripted frames give 0.3, 0.6, 0.9 and then
    // 1, where it is capped; after that it falls by 0.3 a frame, and the last move from 0.1 stops
    // at 0 instead of passing it.
    kit.script_axis("Joystick Look X", 1.f, 4);
    std::vector<float> seen;
    for (int i = 0; i < 8; ++i) {
        step(1, 0.1);
        seen.push_back(kit.axis("Joystick Look X"));
    }
    const std::vector<float> expected{0.3f, 0.6f, 0.9f, 1.f, 0.7f, 0.4f, 0.1f, 0.f};
    ASSERT_EQ(seen.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_NEAR(seen[i], expected[i], 1e-5f) << "frame " << i;
    EXPECT_EQ(kit.axis("Joystick Look X"), 0.f);  // exactly at rest, not a float crumb
}

// Smoothing does not explain the zero: it allows 0.05 in this frame, far more than 0.0005. The
// smoothed reading cuts tiny values off, while the raw one passes them on.
TEST_F(InputTest, TinyAxisValuesReadExactlyZeroButRawKeepsThem) {
    kit.script_axis("Joystick Move X", 0.0005f, 1);
    step();
    EXPECT_EQ(kit.axis("Joystick Move X"), 0.f);
    EXPECT_FLOAT_EQ(kit.axis_raw("Joystick Move X"), 0.0005f);
}

// --- Desktop mapping ---------------------------------------------------------

TEST_F(InputTest, KeysHoldTheirNames) {
    struct Case {
        KeyCode key;
        const char* name;
    };
    const Case cases[] = {
        {KeyCode::w, "Forward"},        {KeyCode::a, "Left"},
        {KeyCode::r, "Reload"},         {KeyCode::space, "Jump"},
        {KeyCode::q, "Lean Left"},      {KeyCode::e, "Lean Right"},
        {KeyCode::tab, "Select Next Grenade"},
        {KeyCode::right_bracket, "Select Next Weapon"},
        {KeyCode::left_bracket, "Select Previous Weapon"},
        {KeyCode::num1, "Select Weapon 1"}, {KeyCode::num0, "Select Weapon 0"},
        {KeyCode::f1, "Help"},          {KeyCode::p, "Pause"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        feed({key(k.key, true)});
        step();
        EXPECT_TRUE(kit.went_down(k.name));
        EXPECT_TRUE(kit.held(k.name));
        // Each key is let go before the next is pressed, so a name cannot read as held because of
        // an earlier row.
        feed({key(k.key, false)});
        step();
        EXPECT_TRUE(kit.went_up(k.name));
    }
}

TEST_F(InputTest, LeftCtrlAndGamepadButtonsHoldTheirNames) {
    struct Case {
        const char* name;
        InputEvent down, up;
    };
    // Builds the press and release of one pad button, so that pad rows and the keyboard row go
    // through the same loop. Crouch appears twice because a key and a pad button both drive it.
    const auto pad = [](PadButton b, const char* name) { return Case{name, pad_button(b, true), pad_button(b, false)}; };
    const Case cases[] = {
        {"Crouch", key(KeyCode::left_ctrl, true), key(KeyCode::left_ctrl, false)},
        pad(PadButton::a, "Jump"),
        pad(PadButton::b, "Crouch"),
        pad(PadButton::x, "Reload"),
        pad(PadButton::y, "Select Next Weapon"),
        pad(PadButton::left_shoulder, "Throw Grenade"),
        pad(PadButton::right_shoulder, "Melee Attack"),
        pad(PadButton::start, "Pause"),
        pad(PadButton::back, "Toggle Camera"),
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        kit.feed(c.down);
        step();
        EXPECT_TRUE(kit.went_down(c.name));
        EXPECT_TRUE(kit.held(c.name));
        kit.feed(c.up);
        step();
        EXPECT_TRUE(kit.went_up(c.name));
    }
}

// Without shift, W sets the Forward button and leaves the stick axis at 0. With shift, the same
// key pushes the stick.
TEST_F(InputTest, ShiftWithMovementKeysIsAFullLengthStick) {
    feed({key(KeyCode::w, true)});
    step(30);
    EXPECT_TRUE(kit.held("Forward"));
    EXPECT_EQ(kit.axis_raw("Joystick Move Y"), 0.f);  // buttons only: walking, not sprinting

    feed({key(KeyCode::left_shift, true)});
    step(30);
    EXPECT_GE(std::hypot(kit.axis("Joystick Move X"), kit.axis("Joystick Move Y")), 0.966f);

    feed({key(KeyCode::d, true)});
    step(30);
    // Two keys at full strength would give (1, 1), a length of 1.414. The stick is kept to length
    // 1 instead, about 0.707 on each axis, which smoothing reaches in 15 of the 30 frames.
    const Vec2 diagonal{kit.axis("Joystick Move X"), kit.axis("Joystick Move Y")};
    EXPECT_GE(glm::length(diagonal), 0.966f);
    EXPECT_LE(glm::length(diagonal), 1.0001f);
    EXPECT_NEAR(diagonal.x, diagonal.y, 1e-5f);
}

TEST_F(InputTest, MouseLooksAndFiresOnlyInRelativeMode) {
    feed({mouse_move({5, 5}, {30, -20}), mouse_button(MouseButton::left, true), wheel(2)});
    step();
    EXPECT_EQ(kit.axis_raw("Mouse X"), 0.f);
    EXPECT_FALSE(kit.held("Fire"));
    // Two notches read 0.2, a tenth per notch. The smoothed query shows it in full after one
    // frame, although smoothing would allow only 0.05, so the wheel is not filtered.
    EXPECT_FLOAT_EQ(kit.axis("Mouse Scroll Wheel"), 0.2f);  // the wheel works in menus too
    // Lets go of the left button before the mode changes, so that it is not still down when
    // relative mode begins.
    feed({mouse_button(MouseButton::left, false)});

    kit.set_relative_mouse(true);
    // The two moves arrive in the same frame and are added up: (30 + 10) / 10 gives 4. Window y
    // grows downwards, so a delta of -20 becomes +2.
    feed({mouse_move({5, 5}, {30, -20}), mouse_move({5, 5}, {10, 0}), mouse_button(MouseButton::right, true),
          wheel(-1)});
    step();
    EXPECT_FLOAT_EQ(kit.axis_raw("Mouse X"), 4.f);
    EXPECT_FLOAT_EQ(kit.axis_raw("Mouse Y"), 2.f);  // moved up: looks up
    EXPECT_TRUE(kit.held("Zoom"));
    EXPECT_FLOAT_EQ(kit.axis_raw("Mouse Scroll Wheel"), -0.1f);
    // A step without events tells deltas from states: the movement and the wheel drop to 0 while
    // the Zoom button stays held.
    step();
    EXPECT_EQ(kit.axis_raw("Mouse X"), 0.f);  // a per-frame delta
    EXPECT_EQ(kit.axis("Mouse Scroll Wheel"), 0.f);
    EXPECT_TRUE(kit.held("Zoom"));
}

// Raw values are read because smoothing would show no more than 0.05 after one step. A deflection
// of 0.05 is dropped as drift, but 0.5 comes through as exactly 0.5, so values outside the dead
// zone are not rescaled.
TEST_F(InputTest, GamepadSticksTriggersAndDpad) {
    feed({pad_axis(PadAxis::left_x, 0.5f), pad_axis(PadAxis::left_y, -0.8f), pad_axis(PadAxis::right_x, 0.05f),
          pad_axis(PadAxis::trigger_right, 0.6f), pad_button(PadButton::dpad_up, true), key(KeyCode::left, true)});
    step();
    EXPECT_FLOAT_EQ(kit.axis_raw("Joystick Move X"), 0.5f);
    EXPECT_FLOAT_EQ(kit.axis_raw("Joystick Move Y"), 0.8f);  // pushed away: forward
    EXPECT_EQ(kit.axis_raw("Joystick Look X"), 0.f);         // resting drift
    EXPECT_FLOAT_EQ(kit.axis_raw("Xbox R Trigger"), 0.6f);
    EXPECT_EQ(kit.axis_raw("Xbox L Trigger"), 0.f);
    EXPECT_EQ(kit.axis_raw("Xbox Dpad Y"), 1.f);
    EXPECT_EQ(kit.axis_raw("Xbox Dpad X"), -1.f);  // the arrow keys double as the d-pad
}

TEST_F(InputTest, PlatformKeysAreOneFrameEdges) {
    struct Case {
        const char* what;
        InputEvent event;
        // A pointer to a member function lets each row name its own query, which the loop calls as
        // (kit.*k.query)().
        bool (TouchControls::*query)() const;
    };
    const Case cases[] = {
        {"Escape released is back", key(KeyCode::escape, false), &TouchControls::back_pressed},
        {"F pressed toggles full screen", key(KeyCode::f, true), &TouchControls::fullscreen_toggle_pressed},
        {"backquote opens the console", key(KeyCode::backquote, true), &TouchControls::console_toggle_pressed},
        {"F3 shows the perf overlay", key(KeyCode::f3, true), &TouchControls::perf_overlay_toggle_pressed},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        kit.feed(k.event);
        step();
        EXPECT_TRUE((kit.*k.query)());
        step();
        EXPECT_FALSE((kit.*k.query)());
    }
    feed({key(KeyCode::escape, true)});
    step();
    EXPECT_FALSE(kit.back_pressed());  // the press alone is not back
    // The loop above left F down, so it is released first. The press that follows would count as
    // new if it were not marked as a repeat.
    feed({key(KeyCode::f, false), key(KeyCode::f, true, true)});
    step();
    EXPECT_FALSE(kit.fullscreen_toggle_pressed());  // auto-repeat is not a new press
}

// --- Script ------------------------------------------------------------------

TEST_F(InputTest, ScriptHoldsForItsFramesAndMergesWithKeys) {
    // Three frames of hold give three held samples, with the down edge only in the first; the up
    // edge falls in the fourth, when the hold has run out.
    kit.script_hold("Fire", 3);
    std::vector<Sample> seen;
    for (int i = 0; i < 4; ++i) {
        step();
        seen.push_back({kit.held("Fire"), kit.went_down("Fire"), kit.went_up("Fire")});
    }
    EXPECT_EQ(seen, (std::vector<Sample>{{true, true, false}, {true, false, false}, {true, false, false},
                                         {false, false, true}}));
    // A scripted hold overlapping a real one is still a single press.
    feed({key(KeyCode::r, true)});
    step();
    // The key is already down, so the script adds nothing new: the name stays held and no second
    // down edge appears.
    kit.script_hold("Reload", 2);
    step(2);
    EXPECT_TRUE(kit.held("Reload"));
    EXPECT_FALSE(kit.went_down("Reload"));
    kit.script_axis("Mouse X", 1.5f, 1);
    // The axis was queued for the next frame but is cleared before the step, so it must not show
    // up at all.
    kit.clear_script();
    step();
    EXPECT_EQ(kit.axis_raw("Mouse X"), 0.f);
}

// --- On-screen controls ------------------------------------------------------

TEST_F(OnScreenTest, ButtonHoldsWhileItsPointerIsDownEvenOffTheButton) {
    feed({touch(InputEvent::Kind::touch_down, 1, {1700, 300})});
    step();
    EXPECT_TRUE(kit.went_down("Fire"));
    EXPECT_TRUE(fire->pressed());
    // The finger is now over the look area. It still belongs to the button it went down on, so
    // Fire stays held and the view does not turn, and the release counts although it happens away
    // from the button.
    feed({touch(InputEvent::Kind::touch_move, 1, {1000, 700})});
    step();
    EXPECT_TRUE(kit.held("Fire"));
    EXPECT_EQ(kit.axis_raw("Mouse X"), 0.f);  // a button's finger does not look around
    feed({touch(InputEvent::Kind::touch_up, 1, {1000, 700})});
    step();
    EXPECT_TRUE(kit.went_up("Fire"));
    EXPECT_FALSE(fire->pressed());
}

// Finger 1 goes down at the centre of the stick and finger 2 on free screen, so each stays with
// its own control. The look finger moves by (40, 30), which reads as 4 and 3, a tenth per pixel.
TEST_F(OnScreenTest, StickAndLookAreaTakeTheirOwnFingers) {
    feed({touch(InputEvent::Kind::touch_down, 1, {300, 300}), touch(InputEvent::Kind::touch_move, 1, {300, 500}),
          touch(InputEvent::Kind::touch_down, 2, {1000, 600}), touch(InputEvent::Kind::touch_move, 2, {1040, 630})});
    step();
    EXPECT_FLOAT_EQ(kit.axis_raw("Joystick Move Y"), 1.f);  // 200 px up, capped at full length
    EXPECT_EQ(kit.axis_raw("Joystick Move X"), 0.f);
    EXPECT_EQ(stick->knob->get<RectTransform>()->anchored_position, Vec2(0, 100));  // drawn at the rim
    EXPECT_FLOAT_EQ(kit.axis_raw("Mouse X"), 4.f);
    EXPECT_FLOAT_EQ(kit.axis_raw("Mouse Y"), 3.f);
    // Now 50 px right of the centre and level with it: 50 / 100 gives 0.5, and the earlier upward
    // push is gone.
    feed({touch(InputEvent::Kind::touch_move, 1, {350, 300})});
    step();
    EXPECT_FLOAT_EQ(kit.axis_raw("Joystick Move X"), 0.5f);
    EXPECT_EQ(kit.axis_raw("Mouse X"), 0.f);  // the look finger did not move this frame
    // Letting go puts the axis back to 0 and the knob back to the middle of the stick.
    feed({touch(InputEvent::Kind::touch_up, 1, {350, 300})});
    step();
    EXPECT_EQ(kit.axis_raw("Joystick Move X"), 0.f);
    EXPECT_EQ(stick->knob->get<RectTransform>()->anchored_position, Vec2(0.f));
}

// Relative mode is never switched on here. The press is given in window pixels, so the button at
// canvas y 300 is hit at 1080 - 300 = 780.
TEST_F(OnScreenTest, TheMouseIsAPointerOutsideRelativeMode) {
    feed({mouse_button(MouseButton::left, true, {1700, kScreenH - 300})});
    step();
    EXPECT_TRUE(kit.held("Fire"));  // through the on-screen button, not the desktop binding
    EXPECT_TRUE(fire->pressed());
    feed({mouse_button(MouseButton::left, false, {1700, kScreenH - 300})});
    step();
    EXPECT_FALSE(kit.held("Fire"));
}

TEST_F(OnScreenTest, UiWidgetsGetTheirPressesAndTheLookAreaTheRest) {
    int clicks = 0;
    // A pick-up button on the kit's canvas, and a pause panel drawn above the fire button.
    SceneObject& pickup = w.create_object("Pickup", &kit_canvas);
    auto* rt = pickup.add_component<RectTransform>();
    rt->anchor_min = rt->anchor_max = {0, 0};
    rt->anchored_position = {1000, 200};
    pickup.add_component<Image>();
    pickup.add_component<Button>()->add_listener([&] { ++clicks; });
    SceneObject& pause = w.create_object("Pause");
    // The order of 10 puts this canvas above the kit's own, so the panel covers the fire button at
    // the same spot.
    pause.add_component<Canvas>()->sorting_order = 10;
    SceneObject& panel = w.create_object("Panel", &pause);
    auto* prt = panel.add_component<RectTransform>();
    prt->anchor_min = prt->anchor_max = {0, 0};
    prt->anchored_position = {1700, 300};
    // The panel has an Image and no Button. That is enough to take the press, so what lies under
    // it stays untouched.
    panel.add_component<Image>();

    // Both fingers also move by 10 px. The look area would turn that into an axis value if it had
    // been given either of them.
    feed({touch(InputEvent::Kind::touch_down, 1, {1000, 200}), touch(InputEvent::Kind::touch_down, 2, {1700, 300}),
          touch(InputEvent::Kind::touch_move, 1, {1010, 210}), touch(InputEvent::Kind::touch_move, 2, {1710, 310})});
    step();
    EXPECT_TRUE(router.owned(1));
    EXPECT_TRUE(router.owned(2));
    EXPECT_FALSE(kit.held("Fire"));
    EXPECT_EQ(kit.axis_raw("Mouse X"), 0.f);
    feed({touch(InputEvent::Kind::touch_up, 1, {1000, 200}), touch(InputEvent::Kind::touch_up, 2, {1700, 300})});
    step();
    // The small move between press and release does not spoil the click, and it is counted once,
    // at the release.
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(router.owned(2));
}

TEST_F(OnScreenTest, HiddenCanvasReadsReleasedWithoutEdgesWhileKeysStillWork) {
    // Finger 2 lands 90 px above the centre of the stick, which reads 0.9 and so passes the 0.85
    // check below.
    feed({touch(InputEvent::Kind::touch_down, 1, {1700, 300}), touch(InputEvent::Kind::touch_down, 2, {300, 390})});
    step(30);
    ASSERT_TRUE(kit.held("Fire"));
    ASSERT_GT(kit.axis_raw("Joystick Move Y"), 0.85f);

    kit_canvas.set_active(false);
    step();
    EXPECT_FALSE(kit.controls_shown());
    EXPECT_FALSE(kit.held("Fire"));
    // Hiding lets go of Fire without an up edge, so game code that acts on a release does not act
    // because a menu hid the controls.
    EXPECT_FALSE(kit.went_up("Fire"));
    EXPECT_EQ(kit.axis_raw("Joystick Move Y"), 0.f);
    EXPECT_FALSE(fire->pressed());

    // Finger 3 goes down where the button would be, but the canvas is hidden, so it belongs to no
    // control. The key in the same batch shows that other sources are not blocked.
    feed({touch(InputEvent::Kind::touch_up, 1, {1700, 300}), touch(InputEvent::Kind::touch_down, 3, {1700, 300}),
          key(KeyCode::r, true)});
    step();
    EXPECT_FALSE(kit.held("Fire"));
    EXPECT_FALSE(kit.went_down("Fire"));
    EXPECT_TRUE(kit.went_down("Reload"));

    // Shown again: the finger that stayed down is not taken back.
    kit_canvas.set_active(true);
    step();
    EXPECT_FALSE(kit.held("Fire"));
    EXPECT_EQ(kit.axis_raw("Joystick Move Y"), 0.f);
    // Only a finger that goes down after the canvas is back can press the button; fingers 2 and 3
    // are still down and are ignored.
    feed({touch(InputEvent::Kind::touch_down, 4, {1700, 300})});
    step();
    EXPECT_TRUE(kit.went_down("Fire"));
}

// Window pixels are divided by the canvas scale and y is turned over. For (640, 180) in a 1280 by
// 720 window the scale is 2/3, so x is 960 and y is (720 - 180) / (2/3) = 810.
TEST(InputCoordinates, WindowPixelsMapOntoTheCanvasAsItIsDrawn) {
    // The canvas spans the whole window: its corners are the window's corners.
    struct Case {
        const char* what;
        Vec2 screen;
        ScreenMatch mode;
        Vec2 window, expected;
    };
    // Expand takes the smaller of the two ratios to 1920 by 1080. For 1440 by 1080 that is 0.75,
    // so the canvas is 1920 by 1440; matched on height the ratio is 1 and the canvas stays 1440 by
    // 1080.
    const Case cases[] = {
        {"same aspect, top-left", {1280, 720}, ScreenMatch::expand, {0, 0}, {0, 1080}},
        {"same aspect, bottom-right", {1280, 720}, ScreenMatch::expand, {1280, 720}, {1920, 0}},
        {"same aspect, inside", {1280, 720}, ScreenMatch::expand, {640, 180}, {960, 810}},
        {"twice the reference", {3840, 2160}, ScreenMatch::expand, {1920, 1080}, {960, 540}},
        {"wider: the left edge is the canvas's", {2160, 1080}, ScreenMatch::expand, {0, 1080}, {0, 0}},
        {"wider: the far corner is past the reference", {2160, 1080}, ScreenMatch::expand, {2160, 0}, {2160, 1080}},
        {"4:3: taller in canvas units", {1440, 1080}, ScreenMatch::expand, {1440, 0}, {1920, 1440}},
        {"4:3 matched on height: narrower", {1440, 1080}, ScreenMatch::width_or_height, {1440, 0}, {1440, 1080}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        Canvas c;
        c.screen_match = k.mode;
        // A match of 1 lets the height alone decide, which is what the last row relies on.
        c.match = 1.f;
        const Vec2 p = TouchControls::window_to_canvas(k.window, k.screen, c);
        EXPECT_NEAR(p.x, k.expected.x, 1e-3f);
        EXPECT_NEAR(p.y, k.expected.y, 1e-3f);
    }
}

// No release event is fed for either input, so the kit itself has to let go. Unlike hiding the
// canvas, this does give an up edge, and the d-pad axis returns to 0 along with the button.
TEST_F(InputTest, ReleaseAllLetsGoOfEverything) {
    feed({key(KeyCode::r, true), pad_button(PadButton::dpad_left, true)});
    step();
    kit.release_all();
    step();
    EXPECT_FALSE(kit.held("Reload"));
    EXPECT_TRUE(kit.went_up("Reload"));
    EXPECT_EQ(kit.axis_raw("Xbox Dpad X"), 0.f);
}

}  // namespace
}  // namespace mf
