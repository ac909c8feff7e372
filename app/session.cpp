#include "app/session.hpp"

#include "app/layout_audit.hpp"
#include "app/log_file.hpp"
#include "app/registration.hpp"

#include <algorithm>
#include <chrono>

#include "engine/audio/audio_system.hpp"
#include "engine/console/command_text.hpp"
#include "engine/math/format.hpp"
#include "engine/render/gl/gl_renderer.hpp"
#include "engine/console/console.hpp"
#include "engine/console/simulation_commands.hpp"
#include "engine/input/touch_controls.hpp"
#include "engine/base/log.hpp"
#include "engine/core/world.hpp"
#include "engine/math/rng.hpp"
#include "engine/platform/ads.hpp"
#include "engine/platform/services.hpp"
#include "engine/runtime/engine_subsystems.hpp"
#include "engine/store/memory_store.hpp"
#include "engine/store/profile_dir.hpp"
#include "engine/store/sqlite_store.hpp"
#include "engine/ui/ui_screen.hpp"
#include "game/module.hpp"

namespace mf::app {

Session::Session(Options options, std::ostream& out, std::ostream& err)
    : options_(std::move(options)), out_(out), err_(err) {
    // Seeded first so that whatever draws random numbers while the world is built already uses the
    // chosen seed.
    seed_all(options_.seed);
    open_log();
    open_store();
    build_world();
    start();
}

Session::~Session() {
    // The world's teardown may still write settings, so flush after it.
    console_.reset();
    // The console was built on the world and must go first. log_file_ is still open here, so lines
    // logged during teardown reach the file.
    world_.reset();
    if (store_) store_->flush();
    // The log is shared by the process; a later session may not want game lines on stderr.
    if (options_.verbose) Log::instance().set_game_to_stderr(false);
}

void Session::open_log() {
    if (options_.verbose) Log::instance().set_game_to_stderr(true);
    if (options_.log_file.empty()) return;
    log_file_ = std::make_unique<LogFile>(options_.log_file);
    if (log_file_->is_open()) return;
    err_ << "error: cannot open log file " << options_.log_file.string() << '\n';
    ++startup_problems_;
}

// Leaves store_ set on each path. Falling back to memory is not counted as a start-up problem, so
// it does not change the exit status.
void Session::open_store() {
    if (options_.memory_profile) {
        store_ = std::make_unique<MemoryStore>();
        return;
    }
    const auto dir = options_.profile_dir.empty() ? default_profile_dir("marrowfall") : options_.profile_dir;
    // The store reports a damaged or unusable profile in the engine log, which
    // is on stderr already; repeating it here would say it twice.
    store_ = SqliteStore::open(dir);
    if (store_) return;
    // The game still runs; only this run's progress is lost.
    err_ << "the profile stays in memory for this run\n";
    store_ = std::make_unique<MemoryStore>();
}

void Session::build_world() {
    const game::Module& game = game::module();
    const PlatformMode mode = options_.headless ? PlatformMode::headless : PlatformMode::desktop;
    platform_ = std::make_unique<PlatformServices>(mode);
    ads_ = std::make_unique<RewardedAds>(mode);
    register_all_types();
    Services services;
    services.store = store_.get();
    services.platform = platform_.get();
    services.ads = ads_.get();
    world_ = std::make_unique<World>(World::Config{options_.content_dir, 0.02f, true, game.scenes, game.main_camera}, services,
                                     engine_subsystems());
    // Headless this is the screen the UI lays out for; a window's renderer keeps it to what it draws.
    UiScreen& screen = ui_screen(*world_);
    screen.set_size({static_cast<float>(options_.window_width), static_cast<float>(options_.window_height)});
    screen.set_safe_area(options_.safe_area);
    world_->require_subsystem<TouchControls>().set_screen_size(screen.size());
    AudioSystem& audio = world_->require_subsystem<AudioSystem>();
    // Clips are content (length tables, recipes, WAV and Ogg files); a content folder without sounds has none.
    const auto sounds = options_.content_dir / "sounds";
    if (std::string error; std::filesystem::is_directory(sounds) && !audio.clips().load_folder(sounds, &error)) {
        err_ << "error: " << error << "\n";
        ++startup_problems_;
    }
    console_ = std::make_unique<Console>(*world_);
    console_->set_frame_dt(options_.dt);
    add_engine_commands(*console_);
    add_simulation_commands(*console_);
    add_app_commands();
    game.add_commands(*console_);
    // Process-wide in the game; every session says where it stands.
    if (game.set_autopilot) game.set_autopilot(options_.autopilot);
    if (game.launched) game.launched(*world_);
    demo_ = [](Session& s) { return game::module().demo(s.console(), s.out(), s.err()); };
}

void Session::add_app_commands() {
    add_layout_command(*console_);
    // A benchmark, not a script step: its frames run back to back, even in a browser.
    console_->add("frametime", "N  run N frames at once; print their mean and slowest simulation time (ms)",
                  [this](CommandContext& c) {
                      constexpr int kMaxFrames = 3600;
                      const auto n = c.args.size() == 1 ? console_text::parse_int(c.args[0]) : std::nullopt;
                      if (!n || *n < 1 || *n > kMaxFrames) return c.fail("usage: frametime N (1 <= N <= 3600)");
                      const GlRenderer* renderer = world_->subsystem<GlRenderer>();
                      double total = 0;
                      double worst = 0;
                      for (int i = 0; i < *n && !console_->quit_requested(); ++i) {
                          const auto start = std::chrono::steady_clock::now();
                          console_->step_frame();
                          // Drawing is the renderer's: what is left is the game's own frame.
                          double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                                          .count();
                          if (renderer) ms = std::max(0.0, ms - renderer->stats().cpu_ms);
                          total += ms;
                          worst = std::max(worst, ms);
                      }
                      c.out << "{\"frames\":" << *n << ",\"mean_ms\":" << fmt_float(total / *n)
                            << ",\"max_ms\":" << fmt_float(worst) << "}\n";
                      return true;
                  });
    console_->add("screenshot", "FILE  write a PNG of the next drawn frame", [this](CommandContext& c) {
        if (c.args.size() != 1) return c.fail("usage: screenshot FILE");
        if (!screenshooter_) return c.fail("no renderer (headless)");
        return screenshooter_(c.args[0], c.err);
    });
}

void Session::start() {
    if (!world_->load_scene_now(0)) {
        const auto& scenes = world_->scene_names();
        err_ << "error: scene 0 (" << (scenes.empty() ? std::string("none") : scenes[0]) << ") did not load\n";
        ++startup_problems_;
    }
    console_->step_frame();
}

int Session::run_demo() {
    if (!demo_) {
        err_ << "error: no demo is installed\n";
        // The same value as the app's failure status.
        return 2;
    }
    return demo_(*this);
}

}  // namespace mf::app
