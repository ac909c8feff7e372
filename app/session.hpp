#pragma once
// One running game: the world with its store, platform stand-ins, subsystems
// and console, started up exactly as the executable does it. Tests and
// benchmarks build one in-process:
//     Session s(opts);
//     s.console().execute("frames 10", out, err);
#include <filesystem>
#include <functional>
#include <iostream>
#include <memory>

#include "app/options.hpp"

namespace mf {
class Console;
class PlatformServices;
class RewardedAds;
class SettingsStore;
class World;
}  // namespace mf

namespace mf::app {

class LogFile;

class Session {
public:
    using Demo = std::function<int(Session&)>;
    // Queues a PNG of the next drawn frame; false (with a message on err) when it cannot.
    using Screenshooter = std::function<bool(const std::filesystem::path& file, std::ostream& err)>;

    // Sets everything up, loads scene 0 and runs its first frame; problems are
    // reported on err and counted in startup_problems().
    explicit Session(Options options, std::ostream& out = std::cout, std::ostream& err = std::cerr);
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    const Options& options() const { return options_; }
    World& world() { return *world_; }
    Console& console() { return *console_; }
    SettingsStore& store() { return *store_; }
    PlatformServices& platform() { return *platform_; }
    RewardedAds& ads() { return *ads_; }
    std::ostream& out() { return out_; }
    std::ostream& err() { return err_; }

    // The splash scene did not load, the log file did not open, ...
    int startup_problems() const { return startup_problems_; }

    // Inline so game code can install its demo without linking the app.
    void set_demo(Demo demo) { demo_ = std::move(demo); }
    bool has_demo() const { return static_cast<bool>(demo_); }
    // The demo's exit status; 2 when none is installed.
    int run_demo();

    // The window installs this; without one `screenshot` reports that nothing draws.
    void set_screenshooter(Screenshooter s) { screenshooter_ = std::move(s); }

private:
    void open_log();
    void open_store();
    void build_world();
    void add_app_commands();
    void start();

    Options options_;
    std::ostream& out_;
    std::ostream& err_;
    int startup_problems_ = 0;
    std::unique_ptr<LogFile> log_file_;
    // Declared before the world: it reads them until its last object is gone.
    std::unique_ptr<SettingsStore> store_;
    std::unique_ptr<PlatformServices> platform_;
    std::unique_ptr<RewardedAds> ads_;
    std::unique_ptr<World> world_;
    std::unique_ptr<Console> console_;
    Demo demo_;
    Screenshooter screenshooter_;
};

}  // namespace mf::app
