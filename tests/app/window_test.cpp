// The window backend, the windowed runner and its tester overlays.
#include <gtest/gtest.h>

#include <SDL.h>
#include <stb_image.h>

#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/console_overlay.hpp"
#include "app/perf_overlay.hpp"
#include "app/session.hpp"
#include "app/windowed_game.hpp"
#include "engine/console/console.hpp"
#include "engine/core/world.hpp"
#include "engine/platform/window.hpp"
#include "engine/platform/services.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/text.hpp"
#include "game/profile/PlayerPref.hpp"
#include "support/console_session.hpp"
#include "support/display.hpp"
#include "support/process.hpp"
#include "support/temp_dir.hpp"

namespace {

using mf::InputEvent;
using mf::KeyCode;
using Kind = mf::InputEvent::Kind;

// ---- SDL events to input events ----

struct EventCase {
    // Shown by SCOPED_TRACE, so a failure deep in expect_same still tells which event it came
    // from.
    const char* name;
    SDL_Event sdl;
    std::vector<InputEvent> expected;  // filled with the window's size where it matters
};

// The event starts zeroed, so modifiers, timestamp and window id stay 0 unless a case sets them.
// The symbol and the scancode are separate arguments because SDL reports the printed key and the
// physical key apart, and one case below makes them disagree on purpose.
SDL_Event key_event(Uint32 type, SDL_Keycode sym, SDL_Scancode scan, Uint8 repeat = 0) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.sym = sym;
    e.key.keysym.scancode = scan;
    e.key.repeat = repeat;
    return e;
}

// Leaves the other fields at their defaults. A case then sets just what its event should carry,
// and expect_same still catches a translation that fills a field it should have left alone.
InputEvent expect(Kind kind) {
    InputEvent e;
    e.kind = kind;
    return e;
}

// Compares fields that do not belong to the event's kind as well, so a key press that also carried
// a button or a position would fail. Floats are compared within rounding, since positions are
// scaled by the window size.
void expect_same(const InputEvent& got, const InputEvent& want) {
    EXPECT_EQ(got.kind, want.kind);
    EXPECT_EQ(got.key, want.key);
    EXPECT_EQ(got.repeat, want.repeat);
    EXPECT_EQ(got.button, want.button);
    EXPECT_EQ(got.pad_axis, want.pad_axis);
    EXPECT_EQ(got.pad_button, want.pad_button);
    EXPECT_EQ(got.finger, want.finger);
    EXPECT_FLOAT_EQ(got.position.x, want.position.x);
    EXPECT_FLOAT_EQ(got.position.y, want.position.y);
    EXPECT_FLOAT_EQ(got.delta.x, want.delta.x);
    EXPECT_FLOAT_EQ(got.delta.y, want.delta.y);
    EXPECT_FLOAT_EQ(got.value, want.value);
    EXPECT_EQ(got.text, want.text);
}

// Needs the size of a window that already exists, because the touch case is the one whose expected
// position depends on it. An empty expected list means that the event is swallowed and yields
// nothing.
std::vector<EventCase> event_cases(mf::Vec2 window) {
    std::vector<EventCase> cases;
    {
        InputEvent w = expect(Kind::key_down);
        w.key = KeyCode::a;
        cases.push_back({"letter", key_event(SDL_KEYDOWN, SDLK_a, SDL_SCANCODE_A), {w}});
    }
    {
        InputEvent w = expect(Kind::key_up);
        w.key = KeyCode::escape;
        cases.push_back({"escape up", key_event(SDL_KEYUP, SDLK_ESCAPE, SDL_SCANCODE_ESCAPE), {w}});
    }
    {
        InputEvent w = expect(Kind::key_down);
        w.key = KeyCode::f3;
        w.repeat = true;
        cases.push_back({"repeated F3", key_event(SDL_KEYDOWN, SDLK_F3, SDL_SCANCODE_F3, 1), {w}});
    }
    {
        // A layout whose key left of 1 prints something else still opens the console.
        InputEvent w = expect(Kind::key_down);
        w.key = KeyCode::backquote;
        cases.push_back({"console key by position", key_event(SDL_KEYDOWN, SDLK_CARET, SDL_SCANCODE_GRAVE), {w}});
    }
    cases.push_back({"unmapped key", key_event(SDL_KEYDOWN, SDLK_CAPSLOCK, SDL_SCANCODE_CAPSLOCK), {}});
    {
        SDL_Event e{};
        e.type = SDL_TEXTINPUT;
        // Two bytes of UTF-8 for one accented letter, so the case shows that text passes through
        // as bytes rather than one char at a time. SDL_strlcpy keeps the copy inside SDL's fixed
        // array and terminates it.
        SDL_strlcpy(e.text.text, "\xC3\xA9", sizeof e.text.text);
        InputEvent w = expect(Kind::text);
        w.text = "\xC3\xA9";
        cases.push_back({"text", e, {w}});
    }
    {
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.x = 10;
        e.motion.y = 20;
        e.motion.xrel = 3;
        e.motion.yrel = -4;
        InputEvent w = expect(Kind::mouse_move);
        w.position = {10.f, 20.f};
        w.delta = {3.f, -4.f};
        cases.push_back({"mouse motion", e, {w}});
    }
    {
        SDL_Event e{};
        e.type = SDL_MOUSEBUTTONDOWN;
        e.button.button = SDL_BUTTON_RIGHT;
        e.button.x = 5;
        e.button.y = 6;
        InputEvent w = expect(Kind::mouse_down);
        w.button = mf::MouseButton::right;
        w.position = {5.f, 6.f};
        // The case takes a copy of the event, so changing `which` afterwards affects the next case
        // alone.
        cases.push_back({"right button", e, {w}});
        // The same press synthesised from a touch must not count twice.
        e.button.which = SDL_TOUCH_MOUSEID;
        cases.push_back({"touch-made mouse press", e, {}});
    }
    {
        SDL_Event e{};
        e.type = SDL_MOUSEWHEEL;
        e.wheel.y = 2;
        e.wheel.preciseY = 2.f;
        // SDL marks a reversed scroll direction with this flag and leaves it to the receiver to
        // turn the value round, so 2 must arrive as -2. Both the whole and the precise amount are
        // set, so they agree.
        e.wheel.direction = SDL_MOUSEWHEEL_FLIPPED;
        InputEvent w = expect(Kind::wheel);
        w.value = -2.f;
        cases.push_back({"flipped wheel", e, {w}});
    }
    {
        SDL_Event e{};
        e.type = SDL_FINGERDOWN;
        // SDL gives finger positions as fractions of the window, not pixels. In a 1280x720 window,
        // 0.5 and 0.25 become 640 and 180.
        e.tfinger.fingerId = 7;
        e.tfinger.x = 0.5f;
        e.tfinger.y = 0.25f;
        InputEvent w = expect(Kind::touch_down);
        w.finger = 7;
        w.position = {0.5f * window.x, 0.25f * window.y};
        cases.push_back({"finger in window px", e, {w}});
    }
    {
        SDL_Event e{};
        e.type = SDL_CONTROLLERAXISMOTION;
        e.caxis.axis = SDL_CONTROLLER_AXIS_LEFTX;
        // The lowest 16-bit value is one further from zero than the highest. Dividing it by 32767
        // gives about -1.00003, which is outside the tolerance of the float comparison, so the
        // result has to be clamped to pass.
        e.caxis.value = -32768;
        InputEvent w = expect(Kind::pad_axis);
        w.pad_axis = mf::PadAxis::left_x;
        w.value = -1.f;
        cases.push_back({"stick clamps to -1", e, {w}});
        // The same event and expectation are reused for the trigger. Axis and value are both
        // overwritten in each of them, or the stick's numbers would carry over.
        e.caxis.axis = SDL_CONTROLLER_AXIS_TRIGGERRIGHT;
        e.caxis.value = 32767;
        w.pad_axis = mf::PadAxis::trigger_right;
        w.value = 1.f;
        cases.push_back({"trigger", e, {w}});
    }
    {
        SDL_Event e{};
        e.type = SDL_CONTROLLERBUTTONUP;
        e.cbutton.button = SDL_CONTROLLER_BUTTON_START;
        InputEvent w = expect(Kind::pad_up);
        w.pad_button = mf::PadButton::start;
        cases.push_back({"pad button", e, {w}});
    }
    {
        SDL_Event e{};
        e.type = SDL_QUIT;
        cases.push_back({"quit", e, {expect(Kind::quit)}});
    }
    return cases;
}

// Returns null with the reason in `why` instead of failing, and callers hand both to
// MF_NEED_DISPLAY. The display is checked before the window is created, because SDL could
// otherwise pick a driver that shows nothing and the creation would seem to work.
std::unique_ptr<mf::Window> hidden_window(std::string* why) {
    if (!mf::test::have_display()) {
        *why = "no DISPLAY";
        return nullptr;
    }
    mf::WindowConfig config;
    config.hidden = true;
    auto window = mf::Window::create(config, why);
    return window;
}

TEST(WindowEvents, SdlEventsBecomeInputEvents) {
    std::string why;
    auto window = hidden_window(&why);
    MF_NEED_DISPLAY(window, "no window: " << why);
    // The text case needs this: with text input off the window drops typed text, as the next test
    // checks.
    window->set_text_input(true);
    std::vector<InputEvent> got;
    window->poll(got);  // whatever the window system said on creation
    for (EventCase& c : event_cases(window->window_size())) {
        SCOPED_TRACE(c.name);
        // Emptied before the poll so that the size check below counts only what this one event
        // produced.
        got.clear();
        // SDL copies the event into its queue and returns 1 when it was added. A 0 would mean that
        // an event filter dropped it.
        ASSERT_EQ(SDL_PushEvent(&c.sdl), 1) << SDL_GetError();
        window->poll(got);
        // Has to stop the test on a mismatch, because the loop below indexes both lists by the
        // same count.
        ASSERT_EQ(got.size(), c.expected.size());
        for (std::size_t i = 0; i < got.size(); ++i) expect_same(got[i], c.expected[i]);
    }
}

// Text input is never switched on here, so the test also relies on a new window starting with it
// off.
TEST(WindowEvents, TextStopsWhenTextInputIsOff) {
    std::string why;
    auto window = hidden_window(&why);
    MF_NEED_DISPLAY(window, "no window: " << why);
    std::vector<InputEvent> got;
    window->poll(got);
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    SDL_strlcpy(e.text.text, "w", sizeof e.text.text);
    SDL_PushEvent(&e);
    got.clear();
    window->poll(got);
    EXPECT_TRUE(got.empty()) << "typing outside the console must not reach the game";
}

// ---- The executable in a window ----

class WindowedRun : public ::testing::Test {
protected:
    WindowedRun() : dir_("windowed") {}

    // Runs the executable with its profile inside this test's scratch directory, so runs within
    // one test share a profile, while separate tests do not and the user's own profile stays out
    // of it.
    mf::test::ProcessResult marrowfall(std::vector<std::string> args) const {
        std::vector<std::string> argv{MF_MARROWFALL_EXE, "--profile-dir", (dir_.path() / "profile").string()};
        argv.insert(argv.end(), args.begin(), args.end());
        return mf::test::run_process(argv, {windowed_sanitizer_options()});
    }

    // The leak checker stops every thread at exit, and on some machines its
    // tracer crashes on the GL driver's worker threads (exit status 1 after
    // a good run). Headless runs of the same game code keep the leak check.
    static std::string windowed_sanitizer_options() {
        // The child's ASAN_OPTIONS entry replaces the inherited one, so the caller's options are
        // copied in first. Options are separated by colons and a later one wins: "halt_on_error=1"
        // becomes "halt_on_error=1:detect_leaks=0", and leak checking is off even if the caller
        // had turned it on.
        const char* own = std::getenv("ASAN_OPTIONS");
        std::string options = own != nullptr && *own != '\0' ? std::string(own) + ":" : std::string();
        return "ASAN_OPTIONS=" + options + "detect_leaks=0";
    }

    // GoogleTest builds a new fixture for each test, so each gets its own directory, deleted when
    // the fixture goes.
    mf::test::TempDir dir_;
};

TEST_F(WindowedRun, ScreenshotOfTheMissionIsAFullFrameOfTheGame) {
    MF_NEED_DISPLAY(mf::test::have_display(), "no DISPLAY");
    const auto png = dir_.path() / "out.png";
    // The command asks for a picture of a frame still to be drawn, so frames must follow it before
    // quit.
    const auto r = marrowfall({"--exec", "mission 1; frames 30; screenshot " + png.string() + "; frames 2; quit"});
    // DISPLAY can be set and a GL window still be out of reach, in which case the game goes on
    // headless. This check comes before the exit status so that such a machine is reported as
    // lacking a window, not as a failed screenshot.
    MF_NEED_DISPLAY(r.err.find("running headless") == std::string::npos, "no GL window here: " << r.err);
    ASSERT_EQ(r.exit_status, 0) << r.err;
    int w = 0;
    int h = 0;
    int channels = 0;
    // Asking for 3 channels makes stb_image return RGB whatever the file holds, which is why the
    // loop below steps by 3. `channels` receives the file's own count. The pixels belong to
    // stb_image and go back through its free function.
    std::unique_ptr<stbi_uc, void (*)(void*)> pixels(stbi_load(png.c_str(), &w, &h, &channels, 3), stbi_image_free);
    ASSERT_NE(pixels, nullptr) << "no PNG at " << png;
    EXPECT_EQ(w, 1280);
    EXPECT_EQ(h, 720);
    const stbi_uc* p = pixels.get();
    bool varied = false;
    // Compares pixels with the first one and stops at the first difference, so a normal frame ends
    // the loop early and only a blank one is read to the end.
    for (int i = 1; i < w * h && !varied; ++i)
        varied = p[3 * i] != p[0] || p[3 * i + 1] != p[1] || p[3 * i + 2] != p[2];
    EXPECT_TRUE(varied) << "the frame is a single colour";
}

TEST_F(WindowedRun, AScreenshotThatCannotBeWrittenFailsTheRun) {
    MF_NEED_DISPLAY(mf::test::have_display(), "no DISPLAY");
    // A directory that bears the name of the picture, for the second case below.
    std::filesystem::create_directories(dir_.path() / "folder.png");
    struct Case {
        std::string file;
        const char* message;
    };
    const Case cases[] = {
        {(dir_.path() / "missing" / "out.png").string(), "no directory"},
        {(dir_.path() / "folder.png").string(), "is a directory"},
        {"/dev/full", "could not write /dev/full"},  // only the write itself fails
    };
    for (const Case& c : cases) {
        // The console command and the command line option must both report the failure, with the
        // same message and exit status 2.
        for (const bool option : {false, true}) {
            SCOPED_TRACE(c.file + (option ? " (--screenshot)" : " (console)"));
            const auto r = option ? marrowfall({"--screenshot", c.file})
                                  : marrowfall({"--exec", "frames 2; screenshot " + c.file + "; frames 2; quit"});
            MF_NEED_DISPLAY(r.err.find("running headless") == std::string::npos, "no GL window here: " << r.err);
            EXPECT_EQ(r.exit_status, 2) << r.err;
            EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        }
    }
    // A failed screenshot must not create the missing parent directory as a side effect.
    EXPECT_FALSE(std::filesystem::exists(dir_.path() / "missing"));
}

// Without a display SDL would fall back to a driver that shows nothing and the
// game would play on, unseen, until killed. `timeout` turns that into 124.
TEST_F(WindowedRun, WithoutADisplayTheGameSaysSoInOneLineAndRunsTheHeadlessDemo) {
    // These entries replace the test's own variables, so the child finds no display even on a
    // machine that has one. The sanitizer options are passed again because this test calls
    // run_process directly, not through marrowfall().
    const std::vector<std::string> no_display = {"DISPLAY=", "WAYLAND_DISPLAY=", "SDL_VIDEODRIVER=",
                                                 windowed_sanitizer_options()};
    struct Case {
        std::vector<std::string> args;
        const char* out;  // a line the run prints
    };
    const Case cases[] = {
        {{}, "Mission 1 completed"},  // the headless demo
        {{"--exec", "pref Star 0 = 2; pref Star 0"}, "2\n"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> argv{"/usr/bin/timeout", "300", MF_MARROWFALL_EXE, "--profile-dir",
                                      (dir_.path() / "profile").string()};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        const auto r = mf::test::run_process(argv, no_display);
        // Five entries are fixed: timeout, its limit, the executable, the profile option and its
        // directory. More than five means that the case added options, and the last of them names
        // it.
        SCOPED_TRACE(argv.size() > 5 ? argv.back() : "(no options)");
        EXPECT_EQ(r.exit_status, 0) << r.err;
        EXPECT_NE(r.out.find(c.out), std::string::npos) << r.out;
        std::istringstream lines(r.err);
        // Counts the lines that mention the missing display. Exactly one is wanted, so both
        // silence and a repeated message fail.
        int said = 0;
        for (std::string line; std::getline(lines, line);) said += line.find("no display") != std::string::npos;
        EXPECT_EQ(said, 1) << r.err;
        EXPECT_NE(r.err.find("running headless"), std::string::npos) << r.err;
    }
}

TEST_F(WindowedRun, HeadlessHasNothingToPhotograph) {
    const auto png = (dir_.path() / "never.png").string();
    for (const std::vector<std::string>& args : {std::vector<std::string>{"--headless", "--exec", "screenshot " + png},
                                                 std::vector<std::string>{"--headless", "--screenshot", png}}) {
        // The second argument is the one that differs: the script option in one run, the
        // screenshot option in the other.
        SCOPED_TRACE(args[1]);
        const auto r = marrowfall(args);
        EXPECT_EQ(r.exit_status, 2);
        EXPECT_NE(r.err.find("error: no renderer (headless)"), std::string::npos) << r.err;
        EXPECT_FALSE(std::filesystem::exists(png));
    }
}

// ---- The windowed loop in-process: real SDL events through a hidden window ----

class WindowedGameTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The preferences are static and outlive a test in this process, so values left by an
        // earlier one would otherwise leak in.
        game::PlayerPref::reset_for_tests();
        std::string why;
        window_ = hidden_window(&why);
        MF_NEED_DISPLAY(window_, "no window: " << why);
        mf::app::Options o;
        o.memory_profile = true;
        session_ = std::make_unique<mf::app::Session>(o, sink_, sink_);
        session_->platform().set_reachability(mf::Reachability::none);
        game_ = mf::app::WindowedGame::create(*session_, *window_, &why);
        MF_NEED_DISPLAY(game_, "no renderer: " << why);
        // Events from the window's creation are drained here, so the first frame of a test sees
        // only what the test pushed.
        std::vector<InputEvent> ignored;
        window_->poll(ignored);
    }
    void TearDown() override {
        // The game was created from references to the session and the window, so it has to go
        // before them. The members are declared in an order that gives the same sequence if they
        // are destroyed without this.
        game_.reset();
        session_.reset();
        window_.reset();
    }

    // Each frame is told that exactly 1/60 s has passed, whatever the real time, so 60 frames are
    // one second of game time on a slow machine too.
    void frames(int n) {
        for (int i = 0; i < n; ++i) game_->frame(1.0 / 60.0);
    }
    // A failed ASSERT returns from this helper alone. The calling test carries on, though it is
    // already marked as failed.
    void push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }
    void push_key(Uint32 type, SDL_Keycode sym, SDL_Scancode scan) { push(key_event(type, sym, scan)); }
    // The release is sent a frame after the press, so the game sees the key held for one frame
    // instead of down and up at once.
    void tap_key(SDL_Keycode sym, SDL_Scancode scan) {
        push_key(SDL_KEYDOWN, sym, scan);
        frames(1);
        push_key(SDL_KEYUP, sym, scan);
        frames(1);
    }
    // A left click at a point of the 1920x1080 layout (origin bottom-left).
    void click_canvas(mf::Vec2 canvas) {
        // Scales from the layout to window pixels and flips y, since SDL counts it from the top.
        // In a 1280x720 window the layout point (960, 270) becomes x = 0.5 * 1280 = 640 and y = (1
        // - 0.25) * 720 = 540.
        const mf::Vec2 size = window_->window_size();
        SDL_Event e{};
        e.button.x = static_cast<Sint32>(canvas.x / 1920.f * size.x);
        e.button.y = static_cast<Sint32>((1.f - canvas.y / 1080.f) * size.y);
        e.button.button = SDL_BUTTON_LEFT;
        e.type = SDL_MOUSEBUTTONDOWN;
        push(e);
        frames(1);
        e.type = SDL_MOUSEBUTTONUP;
        push(e);
        frames(1);
    }
    // Where a widget sits on the 1920x1080 layout.
    mf::Vec2 centre(std::string_view path) {
        const mf::SceneObject* o = session_->world().find_path(path);
        EXPECT_NE(o, nullptr) << path;
        // EXPECT_NE records the failure but does not stop, so the null pointer still has to be
        // caught before it is used.
        if (!o) return {};
        const mf::Rect r = o->get<mf::RectTransform>()->world_rect();
        return (r.min + r.max) * 0.5f;
    }
    // A path that finds nothing counts as inactive, so false covers both a hidden object and one
    // that was never created.
    bool active(std::string_view path) {
        mf::SceneObject* o = session_->world().find_path(path);
        return o && o->active_in_hierarchy();
    }

    // Declared first so that it outlives the session, which is given it for both of its output
    // streams.
    std::ostringstream sink_;
    std::unique_ptr<mf::Window> window_;
    std::unique_ptr<mf::app::Session> session_;
    std::unique_ptr<mf::app::WindowedGame> game_;
};

TEST_F(WindowedGameTest, ClickPlayThenEscapePausesTheMission) {
    frames(2);
    ASSERT_EQ(session_->world().active_scene_index(), 1);
    click_canvas(centre("Canvas/MainMenu/Play"));
    frames(60);  // the level list slides in
    // The button's position is read at this moment, so it has to come after the slide; a position
    // taken earlier would be where the button was on the way in.
    click_canvas(centre("Canvas/LevelSelection/Scroll/Levels/Level 1"));
    frames(3);
    ASSERT_EQ(session_->world().active_scene_index(), 2);
    EXPECT_EQ(game::PlayerPref::MissionNo, 1);
    EXPECT_FALSE(active("HUD/Pause"));
    tap_key(SDLK_ESCAPE, SDL_SCANCODE_ESCAPE);  // the back key
    EXPECT_TRUE(active("HUD/Pause"));
    // A time scale of 0 shows that the mission itself stands still, not just that a panel covers
    // it.
    EXPECT_EQ(session_->world().clock().time_scale, 0.f);
    EXPECT_FALSE(window_->relative_mouse()) << "the pause panel needs the cursor";
}

// A load runs inside one frame of the main thread; the window still draws at
// its steps, so the loading panel kept across it is seen while it runs.
TEST_F(WindowedGameTest, TheLoadingPanelIsDrawnWhileTheMissionLoads) {
    const mf::test::TempDir dir("load_drawn");
    const auto png = dir.path() / "loading.png";
    mf::World& world = session_->world();
    std::ostringstream out;
    std::ostringstream err;
    session_->console().execute_script("frames 2; press Canvas/MainMenu/Play; frames 2", out, err);
    bool asked = false;
    bool drawn_during_load = false;
    // The first step of the load asks for a screenshot, and later steps look for its file. The
    // file can only be there by then if a frame was drawn and saved between two steps, which is
    // what the test is after. A request that is refused is tried again at the next step.
    const int id = world.add_load_listener([&](const mf::LoadProgress&) {
        if (!asked) asked = game_->request_screenshot(png, err);
        else if (!drawn_during_load) drawn_during_load = std::filesystem::exists(png);
    });
    // The quotes keep the path together, as the object's name contains a space.
    session_->console().execute_script("press \"Canvas/LevelSelection/Scroll/Levels/Level 1\"; frames 1", out, err);
    // The listener holds references to this test's local variables, so it must not stay registered
    // after they are gone.
    world.remove_load_listener(id);
    ASSERT_EQ(world.active_scene_index(), 2) << err.str();
    EXPECT_TRUE(asked) << err.str();
    EXPECT_TRUE(drawn_during_load) << "nothing was drawn between the load's steps";
    EXPECT_TRUE(active("LoadingCanvas"));
}

TEST_F(WindowedGameTest, ConsoleKeyTypesAndRunsCommands) {
    frames(2);
    tap_key(SDLK_BACKQUOTE, SDL_SCANCODE_GRAVE);
    ASSERT_TRUE(active("DevConsole"));
    SDL_Event text{};
    text.type = SDL_TEXTINPUT;
    SDL_strlcpy(text.text.text, "pref Typed = 3", sizeof text.text.text);
    push(text);
    // Typed while the console is open, F would otherwise toggle full screen.
    push_key(SDL_KEYDOWN, SDLK_f, SDL_SCANCODE_F);
    // A real key press brings a key event and a text event, so both are pushed. The line now reads
    // "pref Typed = 3f", and the backspace below takes the f off again before enter submits it.
    SDL_strlcpy(text.text.text, "f", sizeof text.text.text);
    push(text);
    frames(1);
    EXPECT_FALSE(window_->fullscreen());
    push_key(SDL_KEYDOWN, SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE);
    push_key(SDL_KEYDOWN, SDLK_RETURN, SDL_SCANCODE_RETURN);
    frames(1);
    // Enter only hands the line over; this call executes it. Without it the preference read back
    // below would not have been set.
    game_->run_console_input();
    std::ostringstream out;
    std::ostringstream err;
    // Asked through the console object with separate streams, so the answer shows the stored value
    // and not text from the overlay's log.
    session_->console().execute("pref Typed", out, err);
    EXPECT_EQ(out.str(), "3\n") << err.str();
    const std::string log = session_->world().find_path("DevConsole/Panel/Log")->get<mf::Text>()->text;
    EXPECT_NE(log.find("> pref Typed = 3"), std::string::npos) << log;
    tap_key(SDLK_ESCAPE, SDL_SCANCODE_ESCAPE);
    EXPECT_FALSE(active("DevConsole"));
}

TEST_F(WindowedGameTest, F3ShowsThePerformanceOverlay) {
    tap_key(SDLK_F3, SDL_SCANCODE_F3);
    ASSERT_TRUE(active("PerfOverlay"));
    frames(20);
    const std::string stats = session_->world().find_path("PerfOverlay/Panel/Stats")->get<mf::Text>()->text;
    for (const char* needle : {"fps", "physics", "animation", "render", "draw calls", "triangles"})
        EXPECT_NE(stats.find(needle), std::string::npos) << needle << " in\n" << stats;
    tap_key(SDLK_F3, SDL_SCANCODE_F3);
    EXPECT_FALSE(active("PerfOverlay"));
}

// ---- Overlays and the menu placeholder, on a headless session ----

class OverlayTest : public ::testing::Test {
protected:
    void SetUp() override { session_ = std::make_unique<mf::test::ConsoleSession>(); }
    void TearDown() override { session_.reset(); }

    mf::World& world() { return session_->world(); }
    void run(std::string_view script) { session_->run(script); }
    bool active(std::string_view path) {
        mf::SceneObject* o = world().find_path(path);
        return o && o->active_in_hierarchy();
    }

    std::unique_ptr<mf::test::ConsoleSession> session_;
};

InputEvent text_event(std::string s) {
    InputEvent e = expect(Kind::text);
    e.text = std::move(s);
    return e;
}

InputEvent key_down(KeyCode k) {
    InputEvent e = expect(Kind::key_down);
    e.key = k;
    return e;
}

// Each case gets an overlay of its own, so neither the line nor the history carries over. The
// accented letter is two bytes, and backspace must remove both, since removing one would leave
// broken UTF-8 behind the x.
TEST_F(OverlayTest, ConsoleLineEditing) {
    struct Case {
        const char* name;
        std::vector<InputEvent> events;
        const char* line;
    };
    const std::vector<Case> cases = {
        {"typing", {text_event("fr"), text_event("ames")}, "frames"},
        {"the console key is not typed", {text_event("`"), text_event("a"), text_event("~")}, "a"},
        {"backspace takes a whole character", {text_event("x\xC3\xA9"), key_down(KeyCode::backspace)}, "x"},
        {"backspace on nothing", {key_down(KeyCode::backspace)}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        mf::app::ConsoleOverlay console(world());
        console.set_open(true);
        // True means that the console consumed the event. That holds even where the line does not
        // change, as with the console key or a backspace on an empty line, so such keys do not
        // fall through to the game.
        for (const InputEvent& e : c.events) EXPECT_TRUE(console.handle(e));
        EXPECT_EQ(console.input(), c.line);
        console.set_open(false);
    }
}

TEST_F(OverlayTest, ConsoleSubmitsRecallsAndCloses) {
    mf::app::ConsoleOverlay console(world());
    EXPECT_FALSE(console.handle(text_event("a"))) << "a closed console takes nothing";
    console.set_open(true);
    ASSERT_TRUE(active("DevConsole"));
    console.handle(text_event("pref X"));
    console.handle(key_down(KeyCode::enter));
    EXPECT_EQ(console.take_submitted(), "pref X");
    // A submitted line is handed out once. A second call gives nothing, so a command cannot run
    // twice.
    EXPECT_EQ(console.take_submitted(), std::nullopt);
    EXPECT_EQ(console.input(), "");
    console.handle(text_event("help"));
    console.handle(key_down(KeyCode::enter));
    console.take_submitted();
    // The history now holds "pref X" and "help". Up goes to "help", then to "pref X"; down returns
    // to "help", and one more down steps past the newest entry to an empty line.
    console.handle(key_down(KeyCode::up));
    EXPECT_EQ(console.input(), "help");
    console.handle(key_down(KeyCode::up));
    EXPECT_EQ(console.input(), "pref X");
    console.handle(key_down(KeyCode::down));
    console.handle(key_down(KeyCode::down));
    EXPECT_EQ(console.input(), "");
    // Pointer events belong to the UI under the console.
    EXPECT_FALSE(console.handle(expect(Kind::mouse_down)));
    console.handle(key_down(KeyCode::escape));
    EXPECT_FALSE(console.is_open());
    EXPECT_FALSE(active("DevConsole"));
}

TEST_F(OverlayTest, ConsoleLogKeepsTheLastLinesAcrossLoads) {
    mf::app::ConsoleOverlay console(world());
    console.set_open(true);
    for (std::size_t i = 0; i < mf::app::ConsoleOverlay::kMaxLines + 5; ++i) console.append(std::to_string(i) + "\n");
    ASSERT_EQ(console.lines().size(), mf::app::ConsoleOverlay::kMaxLines);
    EXPECT_EQ(console.lines().front(), "5");
    run("scene 1; frames 1");
    // Looked up after the scene change, so the text examined is what the overlay shows in the new
    // scene.
    mf::SceneObject* log = world().find_path("DevConsole/Panel/Log");
    ASSERT_NE(log, nullptr) << "the overlay went with the scene";
    const std::string shown = log->get<mf::Text>()->text;
    EXPECT_EQ(shown.substr(0, 2), "5\n");
    // The last line appended is kMaxLines + 4, which is 22 for a limit of 18. Changing the limit
    // means changing this number.
    EXPECT_EQ(shown.substr(shown.size() - 2), "22");
    EXPECT_EQ(world().find_path("DevConsole/Panel/Input")->get<mf::Text>()->text, "> _");
}

TEST_F(OverlayTest, PerfOverlayReportsEveryPhase) {
    mf::app::PerfOverlay perf(world());
    perf.set_visible(true);
    ASSERT_TRUE(active("PerfOverlay"));
    for (int i = 0; i < 15; ++i) {
        run("frames 1");
        // Reports 20 ms for the frame, and 1000 / 20 gives the "50 fps" expected below. The null
        // stands for a missing renderer, which the overlay has to state as "no renderer" instead
        // of showing draw figures.
        perf.frame_done(20.0, nullptr);
    }
    for (const char* needle : {"fps", "physics", "frame", "scheduler", "advance", "animation", "render", "no renderer"})
        EXPECT_NE(perf.text().find(needle), std::string::npos) << needle << " in\n" << perf.text();
    EXPECT_NE(perf.text().find("50 fps"), std::string::npos) << perf.text();
    EXPECT_EQ(world().find_path("PerfOverlay/Panel/Stats")->get<mf::Text>()->text, perf.text());
    perf.set_visible(false);
    EXPECT_FALSE(active("PerfOverlay"));
}

TEST_F(OverlayTest, MenuLevelButtonStartsMissionOne) {
    run("frames 2");
    ASSERT_EQ(world().active_scene_index(), 1);
    // Values left as if by an earlier game. Starting from the menu must overwrite both, so the
    // checks below cannot pass on defaults alone.
    game::PlayerPref::LevelNo = 7;
    game::PlayerPref::IsReplayGame = true;
    run("press Canvas/MainMenu/Play; press \"Canvas/LevelSelection/Scroll/Levels/Level 1\"; frames 2");
    EXPECT_EQ(world().active_scene_index(), 2);
    EXPECT_EQ(game::PlayerPref::LevelNo, 1);
    EXPECT_EQ(game::PlayerPref::MissionNo, 1);
    EXPECT_EQ(game::PlayerPref::MissionName, "Mission1");
    // The menu set it for the start; the starter clears it once the mission runs.
    EXPECT_FALSE(game::PlayerPref::IsComeFromMenu);
    EXPECT_FALSE(game::PlayerPref::IsReplayGame);
    EXPECT_NE(world().find("GP_Manager"), nullptr);
}

}  // namespace
