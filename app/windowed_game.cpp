#include "app/windowed_game.hpp"

#include "engine/audio/audio_system.hpp"
#include "engine/base/log.hpp"

#include <algorithm>
#include <functional>
#include <sstream>
#include <thread>

#include "app/console_overlay.hpp"
#include "app/perf_overlay.hpp"
#include "app/session.hpp"
#include "engine/console/console.hpp"
#include "engine/base/log.hpp"
#include "engine/core/reflect.hpp"
#include "engine/core/world.hpp"
#include "engine/input/touch_controls.hpp"
#include "engine/platform/services.hpp"
#include "engine/platform/window.hpp"
#include "engine/render/gl/gl_renderer.hpp"
#include "game/module.hpp"

namespace mf::app {

namespace {

// Frames nobody sees, or that the player is not looking at, are drawn
// rarely: a game left in the background must not keep the cores busy.
constexpr double kHiddenFrameSeconds = 0.25;
constexpr double kUnfocusedFrameSeconds = 0.1;
// With time stopped (pause, result panels) only the UI moves; half the
// display's rate is smooth enough for it and halves the cost of a 3-D frame.
constexpr double kStoppedTimeFrameSeconds = 1.0 / 30.0;
// One long stall (a load, a breakpoint) must not become one huge step.
constexpr double kMaxFrameSeconds = 0.1;
// A loading bar redrawn ten times a second looks smooth and costs a long load
// little (a vsynced swap may wait a refresh each time); the first step of each
// piece of work is always drawn.
constexpr double kLoadStepFrameSeconds = 0.1;

// Acts on the kit's platform requests in the input phase, once the kit has
// resolved this frame's events.
class WindowEvents final : public Subsystem {
public:
    int order() const override { return -90; }
    void input(World&) override {
        // The subsystem stays in the world after the window object is gone, with its callback
        // cleared; calling an empty std::function would throw.
        if (dispatch) dispatch();
    }
    std::function<void()> dispatch;
};

}  // namespace

std::unique_ptr<WindowedGame> WindowedGame::create(Session& session, Window& window, std::string* error) {
    GlRenderer& renderer = session.world().add_subsystem<GlRenderer>();
    std::string message;
    if (!renderer.init(&message)) {
        if (error) *error = message.empty() ? "the renderer did not start" : message;
        return nullptr;
    }
    // A player hears the game; without a sound device it stays silent but runs.
    if (AudioSystem* audio = session.world().subsystem<AudioSystem>(); audio && !audio->use_openal())
        log_engine("no sound device could be opened; the game runs without sound");
    // The constructor is private, so std::make_unique cannot reach it.
    return std::unique_ptr<WindowedGame>(new WindowedGame(session, window, renderer));
}

WindowedGame::WindowedGame(Session& session, Window& window, GlRenderer& renderer)
    : session_(session),
      window_(window),
      renderer_(renderer),
      console_(std::make_unique<ConsoleOverlay>(session.world())),
      perf_(std::make_unique<PerfOverlay>(session.world())) {
    World& world = session_.world();
    WindowEvents* events = world.subsystem<WindowEvents>();
    if (!events) events = &world.add_subsystem<WindowEvents>();
    events->dispatch = [this] { dispatch(); };
    session_.console().set_frame_stepper([this] { frame(session_.console().frame_dt()); });
    session_.set_screenshooter(
        [this](const std::filesystem::path& file, std::ostream& err) { return request_screenshot(file, err); });
    PlatformServices& platform = session_.platform();
    platform.set_launcher([](const std::vector<std::string>& argv) {
        return !argv.empty() && open_url_with_system(argv.back());
    });
    platform.set_clipboard_hook([&window](std::string_view text) { window.set_clipboard(text); });
    console_->append("Marrowfall console - `help` lists the commands, ~ closes");
    last_frame_ = std::chrono::steady_clock::now();
    // A load (a scene build, a level's navmesh bake) runs inside one frame of
    // the main thread; drawing at its steps lets what stays on screen across
    // it, a loading bar, move while it runs.
    world.set_load_presenter([this](const LoadProgress& p) { draw_load_step(p.done == 0); });
}

WindowedGame::~WindowedGame() {
    World& world = session_.world();
    if (auto* events = world.subsystem<WindowEvents>()) events->dispatch = nullptr;
    world.set_load_presenter(nullptr);
    session_.console().set_frame_stepper(nullptr);
    session_.set_screenshooter(nullptr);
    session_.platform().set_launcher(nullptr);
    session_.platform().set_clipboard_hook(nullptr);
    window_.set_relative_mouse(false);
}

void WindowedGame::frame(double dt) {
    // Events go in before the step because the step's input phase is what acts on them. The
    // viewport is also set before it, since drawing happens inside step_frame and the window may
    // have been resized.
    feed_events();
    const Vec2 size = window_.drawable_size();
    renderer_.set_viewport(static_cast<int>(size.x), static_cast<int>(size.y));
    session_.world().step_frame(dt);
    window_.swap();
    // Runs after the step, so a pause or scene change made in this frame already counts.
    update_mouse_mode();
    const auto now = std::chrono::steady_clock::now();
    // The sample is the wall time between the ends of two frames, including any sleep in `run`; it
    // is not `dt`, which may be clamped or chosen by the console.
    perf_->frame_done(std::chrono::duration<double, std::milli>(now - last_frame_).count(), &renderer_.stats());
    last_frame_ = now;
}

void WindowedGame::draw_load_step(bool first) {
    const auto now = std::chrono::steady_clock::now();
    if (!first && std::chrono::duration<double>(now - last_load_draw_).count() < kLoadStepFrameSeconds) return;
    last_load_draw_ = now;
    const Vec2 size = window_.drawable_size();
    renderer_.set_viewport(static_cast<int>(size.x), static_cast<int>(size.y));
    renderer_.present(session_.world());
    window_.swap();
}

// The console takes the keyboard while it is open; everything else goes to
// the touch-controls kit, which also hands pointers on to the UI.
void WindowedGame::feed_events() {
    events_.clear();
    window_.poll(events_);
    TouchControls& kit = touch_controls();
    // The kit gets the window size, while the renderer gets the drawable size; the two can differ
    // on high-density displays. Both settings are refreshed before the events they apply to are
    // fed.
    kit.set_screen_size(window_.window_size());
    kit.set_relative_mouse(window_.relative_mouse());
    for (const InputEvent& e : events_) {
        // Quit is handled ahead of the console, so an open overlay cannot swallow it.
        if (e.kind == InputEvent::Kind::quit) {
            session_.world().request_quit();
            continue;
        }
        if (console_->handle(e)) {
            // An event the overlay consumed may also have closed it, and text input must end with
            // it. The opening half of this pair is in `dispatch`.
            if (!console_->is_open()) window_.set_text_input(false);
            continue;
        }
        kit.feed(e);
    }
}

// The frame's pace: the display's refresh (a vsynced swap already waited
// for it, so this only bites where the driver does not sync), slower while
// time stands still and much slower while hidden or unfocused. Waiting on events lets input end a slow frame.
double WindowedGame::frame_seconds() const {
    if (!window_.visible()) return kHiddenFrameSeconds;
    if (!window_.focused()) return kUnfocusedFrameSeconds;
    const double display = 1.0 / window_.refresh_rate();
    return session_.world().clock().time_scale > 0 ? display : std::max(display, kStoppedTimeFrameSeconds);
}

void WindowedGame::run() {
    using clock = std::chrono::steady_clock;
    Console& console = session_.console();
    auto previous = clock::now();
    while (!console.quit_requested()) {
        const auto start = clock::now();
        const double dt = std::min(std::chrono::duration<double>(start - previous).count(), kMaxFrameSeconds);
        previous = start;
        frame(dt);
        run_console_input();
        const double pace = frame_seconds();
        const double left = pace - std::chrono::duration<double>(clock::now() - start).count();
        if (left <= 0) continue;
        if (pace > 1.0 / 20) window_.wait_for_events(left);
        else std::this_thread::sleep_for(std::chrono::duration<double>(left));
    }
}

void WindowedGame::flush_screenshot() {
    // Drawing a frame also advances the game, so this happens only while a request is waiting.
    if (renderer_.screenshot_pending()) frame(session_.console().frame_dt());
}

// What can be known before the frame is drawn is refused at once; a write that
// fails later (a full disk) is counted in screenshot_failures().
bool WindowedGame::request_screenshot(const std::filesystem::path& file, std::ostream& err) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path dir = file.parent_path();
    if (file.empty() || !file.has_filename()) {
        err << "error: screenshot: no file name given\n";
        return false;
    }
    if (fs::is_directory(file, ec)) {
        err << "error: screenshot: " << file.string() << " is a directory\n";
        return false;
    }
    if (!dir.empty() && !fs::is_directory(dir, ec)) {
        err << "error: screenshot: there is no directory " << dir.string() << '\n';
        return false;
    }
    renderer_.request_screenshot(file);
    return true;
}

int WindowedGame::screenshot_failures() const { return renderer_.screenshot_failures(); }

void WindowedGame::run_console_input() {
    while (auto line = console_->take_submitted()) run_console_line(*line);
}

void WindowedGame::run_console_line(const std::string& line) {
    console_->append("> " + line);
    // Output and errors are collected apart and shown in that order, even if the command
    // interleaved them.
    std::ostringstream out;
    std::ostringstream err;
    session_.console().execute(line, out, err);
    console_->append(out.str());
    console_->append(err.str());
}

// Called from the world's input phase, inside step_frame. The console key only opens the overlay
// here; closing is left to the overlay itself, which sees events before the kit does.
void WindowedGame::dispatch() {
    TouchControls& kit = touch_controls();
    if (kit.console_toggle_pressed()) {
        console_->set_open(true);
        window_.set_text_input(true);
    }
    if (kit.perf_overlay_toggle_pressed()) perf_->set_visible(!perf_->visible());
    if (kit.fullscreen_toggle_pressed()) window_.toggle_fullscreen();
    if (kit.back_pressed()) back_key();
}

// Escape is the phone's back key: the game decides what it means.
void WindowedGame::back_key() { game::module().back_key(session_.world()); }

void WindowedGame::update_mouse_mode() {
    World& world = session_.world();
    const game::Module& game = game::module();
    const bool touch = session_.options().touch_layout;
    // The phone layout on a desktop: the on-screen controls show and the
    // mouse stays a pointer that presses them like a finger.
    if (touch) game.show_touch_controls(world);
    const bool playing = game.playing(world) && !console_->is_open();
    window_.set_relative_mouse(playing && !touch);
}

}  // namespace mf::app
