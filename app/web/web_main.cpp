// The game in a browser page (the WebAssembly build's main): the same session,
// window and renderer as the desktop game, driven by the browser's animation
// frames instead of a loop of our own. The page's address carries the run's
// settings: ?profile=NAME picks the profile, ?exec=SCRIPT runs console lines
// after start-up (across frames, never blocking the page), ?dpr=N caps the
// pixel ratio, ?touch=1 shows the phone's controls on any device.
#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <exception>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/session.hpp"
#include "app/windowed_game.hpp"
#include "engine/console/command_text.hpp"
#include "engine/console/console.hpp"
#include "engine/core/world.hpp"
#include "engine/platform/web/page.hpp"
#include "engine/platform/window.hpp"
#include "engine/store/settings_store.hpp"
#include "engine/ui/ui_screen.hpp"
#include "game/module.hpp"

namespace mf::app {

namespace {

// The page's IndexedDB folder; each profile is a folder inside it.
constexpr const char* kStorageRoot = "/profiles";
// A batch of profile writes reaches IndexedDB at most this long after the first.
constexpr double kFlushSeconds = 0.5;
// A phone's 3x screen is drawn at 2x unless the page asks otherwise: a third
// more pixels per side costs more than it shows.
constexpr double kDefaultPixelRatioCap = 2.0;
constexpr double kMaxFrameSeconds = 0.1;
// The splash passes on to the menu at once; its first frame is the page's "ready".
constexpr int kMenuScene = 1;
// A visible page that has had no animation frame for this long is in a
// browser that withholds them (headless Chromium on a virtual clock sends two,
// then none): a timer runs the frames until animation frames come back.
constexpr double kNoAnimationFramesSeconds = 1.0;
constexpr int kTimerFrameMs = 16;

double now_seconds() {
    using clock = std::chrono::steady_clock;
    return std::chrono::duration<double>(clock::now().time_since_epoch()).count();
}

// Profile names become folder names: letters, digits, '-' and '_' only.
bool valid_profile_name(const std::string& name) {
    return !name.empty() && name.size() <= 64 && std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
    });
}

double pixel_ratio_cap() {
    const std::string text = web::page_parameter("dpr");
    double v = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (text.empty() || ec != std::errc{} || end != text.data() + text.size() || !(v >= 0.5 && v <= 4)) {
        if (!text.empty()) std::cerr << "page: dpr=" << text << " ignored (0.5 to 4); drawing at up to 2x\n";
        return kDefaultPixelRatioCap;
    }
    return v;
}

void print_lines(std::ostream& to, const std::string& text) {
    if (!text.empty()) to << text << (text.back() == '\n' ? "" : "\n") << std::flush;
}

class WebGame {
public:
    WebGame() {
        const std::string profile = web::page_parameter("profile");
        profile_name_ = profile.empty() ? "default" : profile;
        if (!valid_profile_name(profile_name_)) {
            problem("profile name '" + profile + "' refused (letters, digits, - and _, up to 64)");
            options_.memory_profile = true;
        }
        script_text_ = web::page_parameter("exec");
        has_script_ = !script_text_.empty();
        pixel_ratio_cap_ = pixel_ratio_cap();
        if (!options_.memory_profile) web::open_storage(kStorageRoot);
    }

    void tick() {
        if (!session_ && !start()) return;
        if (stopped_) return;
        fit_canvas();
        Console& console = session_->console();
        if (console.run_queued_frame()) {
            // A scripted frame, at the fixed step; the script may end with it.
            if (console.queued_frames() == 0 && next_line_ >= script_.size()) finish_script(script_ok_);
        } else if (next_line_ < script_.size()) {
            run_script();
        } else {
            const double now = now_seconds();
            game_->frame(std::min(now - last_frame_, kMaxFrameSeconds));
            game_->run_console_input();
        }
        last_frame_ = now_seconds();
        if (!menu_marked_ && session_->world().active_scene_index() == kMenuScene) {
            menu_marked_ = true;
            web::mark_timeline("first-menu-frame");
        }
        watch_pointer_lock();
        flush_profile();
        if (console.quit_requested()) stop();
    }

    // The page's frame: nothing may escape into the browser's event loop.
    void safe_tick() {
        try {
            tick();
        } catch (const std::exception& e) {
            fail_hard(e.what());
        } catch (...) {
            fail_hard("unexpected failure");
        }
    }

    void animation_frame() {
        last_animation_frame_ = now_seconds();
        timer_frames_ = false;
        safe_tick();
    }

    void timer() {
        if (!timer_frames_ && now_seconds() - last_animation_frame_ > kNoAnimationFramesSeconds) timer_frames_ = true;
        if (timer_frames_) safe_tick();
    }

    // One console line from the page; its output is returned and printed.
    std::string exec(const std::string& line) {
        if (!session_ || stopped_) return "error: the game is not running\n";
        std::ostringstream out;
        std::ostringstream err;
        session_->console().execute(line, out, err);
        print_lines(std::cout, out.str());
        print_lines(std::cerr, err.str());
        return out.str() + err.str();
    }

private:
    void problem(const std::string& line) {
        std::cerr << line << '\n';
        web::show_notice(line);
        if (first_error_.empty()) first_error_ = line;
    }

    // Waits for the profile folder, then builds the game; false until it runs.
    bool start() {
        if (!options_.memory_profile) {
            std::string reason;
            const web::StorageState state = web::storage_state(&reason);
            if (state == web::StorageState::loading) return false;
            if (state == web::StorageState::refused) {
                options_.memory_profile = true;
                // Said once, plainly: the game plays on, nothing is kept.
                const std::string line =
                    "storage: the browser refused to keep data (" + reason + "); progress will not be kept";
                std::cerr << line << '\n';
                web::show_notice(line);
            } else {
                options_.profile_dir = std::string(kStorageRoot) + "/" + profile_name_;
            }
        }
        options_.headless = false;
        options_.touch_layout = web::coarse_pointer() || web::page_parameter("touch") == "1";
        const web::PageMetrics page = web::page_metrics();
        WindowConfig config;
        config.width = std::max(1, static_cast<int>(page.css_width));
        config.height = std::max(1, static_cast<int>(page.css_height));
        config.high_dpi = false;  // the page sets the canvas's pixels itself, capped
        options_.window_width = config.width;
        options_.window_height = config.height;
        std::string error;
        window_ = Window::create(config, &error);
        session_ = std::make_unique<Session>(options_);
        if (window_) game_ = WindowedGame::create(*session_, *window_, &error);
        if (!game_) {
            problem("the game cannot draw here: " + error);
            stopped_ = true;
            finish_script(false);
            return false;
        }
        web::install_audio_pause();
        Console& console = session_->console();
        console.set_queue_frames(true);
        script_ = console_text::split_script(script_text_);
        script_ok_ = session_->startup_problems() == 0 && first_error_.empty();
        last_frame_ = now_seconds();
        seen_changes_ = session_->store().committed_changes();
        if (has_script_ && script_.empty()) finish_script(script_ok_);
        return true;
    }

    // Lines run one after another until one queues frames; the next animation
    // frames run those, then the script goes on.
    void run_script() {
        Console& console = session_->console();
        while (next_line_ < script_.size() && console.queued_frames() == 0 && !console.quit_requested()) {
            std::ostringstream out;
            std::ostringstream err;
            const bool ok = console.execute(script_[next_line_++], out, err);
            print_lines(std::cout, out.str());
            print_lines(std::cerr, err.str());
            if (!ok) {
                script_ok_ = false;
                if (first_error_.empty()) first_error_ = first_line(err.str());
            }
        }
        if (next_line_ >= script_.size() || console.quit_requested()) {
            next_line_ = script_.size();
            if (console.queued_frames() == 0) finish_script(script_ok_);
        }
    }

    static std::string first_line(const std::string& text) {
        std::string line = text.substr(0, text.find('\n'));
        if (line.rfind("error: ", 0) == 0) line.erase(0, 7);
        return line.empty() ? "a command failed" : line;
    }

    void finish_script(bool ok) {
        if (!has_script_ || script_done_) return;
        script_done_ = true;
        if (session_ && session_->world().load_failures() > 0) ok = false;
        if (!ok && first_error_.empty()) first_error_ = "a scene did not load (see the log)";
        web::set_page_title(ok ? "done" : "failed: " + first_error_);
    }

    // The drawing buffer follows the page: CSS size times the pixel ratio,
    // capped; the notch's insets reach the UI in the same pixels.
    void fit_canvas() {
        const web::PageMetrics page = web::page_metrics();
        const double ratio = std::min(page.pixel_ratio, pixel_ratio_cap_);
        const int w = std::max(1, static_cast<int>(std::lround(page.css_width * ratio)));
        const int h = std::max(1, static_cast<int>(std::lround(page.css_height * ratio)));
        int cw = 0;
        int ch = 0;
        emscripten_get_canvas_element_size("#canvas", &cw, &ch);
        if (cw != w || ch != h) web::set_canvas_pixels(w, h);
        const SafeArea inset{static_cast<float>(page.inset_left * ratio), static_cast<float>(page.inset_top * ratio),
                             static_cast<float>(page.inset_right * ratio),
                             static_cast<float>(page.inset_bottom * ratio)};
        UiScreen& screen = ui_screen(session_->world());
        if (!(screen.safe_area() == inset)) screen.set_safe_area(inset);
    }

    // The browser itself ends the pointer lock on Escape, and the key never
    // reaches the game: a lock lost while the game still wants it is the
    // player's Escape, which pauses as on desktop.
    void watch_pointer_lock() {
        const bool locked = web::pointer_locked();
        if (was_locked_ && !locked && window_->relative_mouse()) {
            const game::Module& game = game::module();
            if (game.playing(session_->world())) game.back_key(session_->world());
        }
        was_locked_ = locked;
    }

    // Committed profile writes reach IndexedDB in batches: the first write
    // after a quiet spell at once, later ones at most kFlushSeconds after it;
    // a failed flush is tried again with the next batch and reported once.
    void flush_profile() {
        if (options_.memory_profile) return;
        const std::uint64_t changes = session_->store().committed_changes();
        if (changes != seen_changes_) {
            seen_changes_ = changes;
            dirty_ = true;
        }
        std::string reason;
        const int failures = web::storage_failures(&reason);
        if (failures > seen_failures_) {
            seen_failures_ = failures;
            dirty_ = true;
            if (!failure_reported_) {
                failure_reported_ = true;
                const std::string line = "storage: saving the profile failed (" + reason + "); trying again";
                std::cerr << line << '\n';
                web::show_notice(line);
            }
        }
        const double now = now_seconds();
        if (dirty_ && !web::storage_flushing() && now - last_flush_ >= kFlushSeconds) {
            dirty_ = false;
            last_flush_ = now;
            web::flush_storage();
        }
    }

    void fail_hard(const std::string& what) {
        problem("the game stopped: " + what);
        finish_script(false);
        stopped_ = true;
        emscripten_cancel_main_loop();
    }

    void stop() {
        stopped_ = true;
        session_->store().flush();
        if (!options_.memory_profile) web::flush_storage();
        emscripten_cancel_main_loop();
    }

    Options options_;
    std::string profile_name_;
    std::string script_text_;
    bool has_script_ = false;
    double pixel_ratio_cap_ = kDefaultPixelRatioCap;
    std::unique_ptr<Window> window_;
    std::unique_ptr<Session> session_;
    std::unique_ptr<WindowedGame> game_;
    std::vector<std::string> script_;
    std::size_t next_line_ = 0;
    bool script_ok_ = true;
    bool script_done_ = false;
    std::string first_error_;
    bool stopped_ = false;
    double last_frame_ = 0;
    double last_animation_frame_ = now_seconds();
    bool timer_frames_ = false;
    bool was_locked_ = false;
    bool menu_marked_ = false;
    std::uint64_t seen_changes_ = 0;
    bool dirty_ = false;
    double last_flush_ = -1e9;
    int seen_failures_ = 0;
    bool failure_reported_ = false;
};

std::unique_ptr<WebGame> g_game;

}  // namespace

}  // namespace mf::app

extern "C" {

// window.marrowfall.exec(line) on the page.
EMSCRIPTEN_KEEPALIVE const char* mf_exec(const char* line) {
    static std::string result;
    result = mf::app::g_game ? mf::app::g_game->exec(line ? line : "") : "error: the game is not running\n";
    return result.c_str();
}

}  // extern "C"

int main() {
    mf::app::g_game = std::make_unique<mf::app::WebGame>();
    // 0: the browser's animation frames set the pace, one game frame each.
    emscripten_set_main_loop([] { mf::app::g_game->animation_frame(); }, 0, false);
    mf::web::every_while_visible([] { mf::app::g_game->timer(); }, mf::app::kTimerFrameMs);
    return 0;
}
