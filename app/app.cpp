/*
 * Turns the command line into one run of the game and its exit status. run() wraps run_checked(),
 * which parses into a Request, opens a window unless the run is headless, builds the Session and
 * hands both to run_windowed(), or the session alone to run_session(). A window or renderer that
 * fails to start is reported on stderr and the run goes on without it. Both runners work in the
 * same order, exec text, exec file, frames, screenshot, and fold each failure into one flag that
 * becomes status 2.
 */
#include "app/app.hpp"

#include <charconv>
#include <chrono>
#include <cmath>
#include <exception>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>

#include <CLI/CLI.hpp>

#include "app/component_catalog.hpp"
#include "app/registration.hpp"
#include "app/session.hpp"
#include "app/windowed_game.hpp"
#include "engine/console/console.hpp"
#include "engine/core/world.hpp"
#include "engine/platform/window.hpp"

namespace mf::app {

namespace {

constexpr int kFailureStatus = 2;
constexpr int kMaxWindowSide = 16384;

// Reads "1280x720" as 1280 and 720 by splitting at the first x. Each half must be consumed to its
// last character, so "1280x720x2" fails on the leftover x2. width and height are written only on
// success, and error may be null.
bool parse_window_size(std::string_view text, int& width, int& height, std::string* error) {
    const auto x = text.find('x');
    int w = 0;
    int h = 0;
    auto whole = [](std::string_view s, int& v) {
        const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
        return !s.empty() && ec == std::errc{} && end == s.data() + s.size();
    };
    if (x == std::string_view::npos || !whole(text.substr(0, x), w) || !whole(text.substr(x + 1), h) || w < 1 ||
        h < 1 || w > kMaxWindowSide || h > kMaxWindowSide) {
        if (error) *error = "window size '" + std::string(text) + "': expected WxH, each side 1-16384 pixels";
        return false;
    }
    width = w;
    height = h;
    return true;
}

struct Request {
    Options options;
    std::string exec;
    std::string exec_file;
    std::string screenshot;
    int frames = 0;
    bool has_exec = false;
    bool has_exec_file = false;
    bool has_frames = false;
    bool has_screenshot = false;
    bool demo = false;
    bool list_components = false;

    bool scripted() const { return has_exec || has_exec_file || has_frames || has_screenshot || demo; }
};

// CLI11's PositiveNumber lets NaN through (no comparison with it is true).
CLI::Validator finite_positive() {
    // A CLI11 validator passes by returning an empty string; other text is the error message.
    // isfinite turns away NaN and infinity, which v <= 0 alone would accept.
    return CLI::Validator(
        [](std::string& text) -> std::string {
            double v = 0;
            if (!CLI::detail::lexical_cast(text, v) || !std::isfinite(v) || v <= 0)
                return "needs a finite number above 0, not " + text;
            return {};
        },
        "POSITIVE");
}

// An empty --profile-dir would mean the player's real profile; a test or
// script that meant a scratch directory must not write there.
CLI::Validator not_empty() {
    return CLI::Validator(
        [](std::string& text) -> std::string { return text.empty() ? "needs a directory, not an empty string" : ""; },
        "DIR");
}

// Options bind by reference, so r has to outlive cli.parse(), which writes through these
// references. Values not on the command line keep the defaults set here, in Options and in
// Request.
void define_options(CLI::App& cli, Request& r) {
    Options& o = r.options;
    // Options itself defaults to true and an absent flag leaves the variable as it is, so without
    // this line a plain start would be headless.
    o.headless = false;  // the executable opens a window unless told not to
    cli.add_flag("--headless", o.headless, "run without a window (null backends)");
    cli.add_option("--dt", o.dt, "fixed frame step in seconds")->check(finite_positive());
    cli.add_option("--seed", o.seed, "seed of the game and engine random streams");
    cli.add_option("--profile-dir", o.profile_dir, "directory of the settings store")->check(not_empty());
    cli.add_option("--content-dir", o.content_dir, "directory of scenes and templates");
    cli.add_option("--exec", r.exec, "console commands separated by ';'");
    cli.add_option("--exec-file", r.exec_file, "a file of console commands")->check(CLI::ExistingFile);
    cli.add_option("--frames", r.frames, "advance N frames after start-up")->check(CLI::NonNegativeNumber);
    cli.add_option("--log", o.log_file, "append every log line to this file");
    cli.add_flag("--list-components", r.list_components, "print the component types as JSON and exit");
    cli.add_option("--screenshot", r.screenshot, "write a PNG of the frame drawn after the others");
    cli.add_flag("--demo", r.demo, "run the headless demo");
    cli.add_flag("--verbose", o.verbose, "game log lines to stderr too");
    cli.add_flag("--autopilot", o.autopilot, "the autopilot plays every mission through the controls");
    cli.add_flag("--touch", o.touch_layout, "play with the phone's on-screen controls, driven by the mouse");
    cli.add_option_function<std::string>(
           "--window-size",
           [&o](const std::string& text) {
               std::string error;
               if (!parse_window_size(text, o.window_width, o.window_height, &error)) throw CLI::ValidationError(error);
           },
           "window size WxH in pixels (headless: the screen the UI is laid out for)")
        ->type_name("WxH");
    cli.add_option_function<std::string>(
           "--safe-area",
           [&o](const std::string& text) {
               std::string error;
               if (!parse_safe_area(text, o.safe_area, &error)) throw CLI::ValidationError(error);
           },
           "pixels kept clear of the UI: N (left and right) or L,T,R,B")
        ->type_name("INSETS");
}

int list_components(const Options& options) {
    // Components may reach for the running world while they are built.
    // It needs no services: nothing runs a frame.
    register_all_types();
    World world(World::Config{options.content_dir, 0.02f, true, {}}, Services{});
    std::cout << component_catalog().dump(2) << '\n';
    return 0;
}

bool run_file(Session& s, const std::string& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    // Tests the file stream, not the buffer: an empty file sets the fail bit on text alone and
    // runs as an empty script.
    if (!in) {
        s.err() << "error: cannot read " << file << '\n';
        return false;
    }
    return s.console().execute_script(text.str(), s.out(), s.err());
}

// `stay`: keep the game running at its own pace until something asks to quit.
void stay(Console& console) {
    using clock = std::chrono::steady_clock;
    const auto step = std::chrono::duration_cast<clock::duration>(std::chrono::duration<double>(console.frame_dt()));
    auto next = clock::now();
    while (!console.quit_requested()) {
        console.step_frame();
        // Deadlines advance from the previous deadline, not from now, so time spent in
        // step_frame() comes out of the sleep and does not add up as drift. With a 20 ms step, a
        // lag of up to 200 ms is made up by frames without a sleep between them; a longer one
        // restarts the schedule at now.
        next += step;
        const auto now = clock::now();
        if (now > next + 10 * step) next = now;  // fell behind: do not race to catch up
        std::this_thread::sleep_until(next);
    }
}

// Scripts, frames and the screenshot request, drawn in the window; then the
// player's turn unless the script ran a fixed number of frames or quit.
int run_windowed(Session& s, WindowedGame& game, const Request& r) {
    Console& console = s.console();
    bool ok = s.startup_problems() == 0;
    // The call stands left of && ok so that it runs even after an earlier failure; the other way
    // round, one failed step would skip the rest.
    if (r.has_exec) ok = console.execute_script(r.exec, s.out(), s.err()) && ok;
    if (r.has_exec_file) ok = run_file(s, r.exec_file) && ok;
    if (r.has_frames) console.step_frames(r.frames);
    if (r.has_screenshot) ok = game.request_screenshot(r.screenshot, s.err()) && ok;
    game.flush_screenshot();
    // --exec alone leaves this false and goes on to the interactive loop; --frames and
    // --screenshot end the run unless the script asked to stay.
    const bool finished = r.has_frames || r.has_screenshot;
    if (!console.quit_requested() && (!finished || console.stay_requested())) game.run();
    game.flush_screenshot();
    // Read last so that failures from the scripts and the interactive loop count too.
    if (s.world().load_failures() > 0 || game.screenshot_failures() > 0) ok = false;
    return ok ? 0 : kFailureStatus;
}

int run_session(Session& s, const Request& r) {
    Console& console = s.console();
    bool ok = s.startup_problems() == 0;
    int demo_status = 0;
    if (r.has_exec) ok = console.execute_script(r.exec, s.out(), s.err()) && ok;
    if (r.has_exec_file) ok = run_file(s, r.exec_file) && ok;
    if (r.has_frames) console.step_frames(r.frames);
    if (r.has_screenshot) ok = console.execute("screenshot \"" + r.screenshot + "\"", s.out(), s.err()) && ok;
    // A bare start plays the demo if the session has one, and otherwise advances a single frame
    // below. With --exec alone neither happens.
    const bool want_demo = r.demo || (!r.scripted() && s.has_demo());
    if (want_demo && !console.quit_requested()) demo_status = s.run_demo();
    if (!r.scripted() && !s.has_demo()) console.step_frame();
    if (console.stay_requested()) stay(console);
    if (s.world().load_failures() > 0) ok = false;
    // The demo's own status counts only when everything else succeeded; any other failure gives 2.
    return ok ? demo_status : kFailureStatus;
}

int run_checked(int argc, char** argv) {
    Request r;
    CLI::App cli{"Marrowfall: the game, its headless runner and developer console", "marrowfall"};
    define_options(cli, r);
    try {
        cli.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // exit() prints the help or the error. Help arrives as a ParseError with code 0; the
        // nonzero CLI11 codes collapse to 2.
        return cli.exit(e) == 0 ? 0 : kFailureStatus;
    }
    // Presence is counted, not inferred from values: --frames 0 equals the default but still makes
    // the run scripted.
    r.has_exec = cli.count("--exec") > 0;
    r.has_exec_file = cli.count("--exec-file") > 0;
    r.has_frames = cli.count("--frames") > 0;
    r.has_screenshot = cli.count("--screenshot") > 0;
    if (r.list_components) return list_components(r.options);
    // Must precede window creation: without a window a demo run goes to run_session(), the runner
    // that calls run_demo().
    if (r.demo) r.options.headless = true;  // the demo is a console run, nothing to look at
    // Declared before session so that it is destroyed after it and after the game that uses it.
    std::unique_ptr<Window> window;
    if (!r.options.headless) {
        std::string error;
        WindowConfig config;
        config.width = r.options.window_width;
        config.height = r.options.window_height;
        window = Window::create(config, &error);
        if (!window) {
            std::cerr << "marrowfall: no window (" << error << "); running headless\n";
            r.options.headless = true;
        }
    }
    Session session(r.options);
    if (window) {
        std::string error;
        if (auto game = WindowedGame::create(session, *window, &error)) return run_windowed(session, *game, r);
        std::cerr << "marrowfall: the renderer did not start (" << error << "); running headless\n";
    }
    return run_session(session, r);
}

}  // namespace

int run(int argc, char** argv) {
    // Last line of defence: report and fail instead of terminating mid-write.
    try {
        return run_checked(argc, argv);
    } catch (const std::exception& e) {
        std::cerr << "error: " << e.what() << '\n';
    }
    return kFailureStatus;
}

}  // namespace mf::app
