#pragma once
// How a Session starts: the command line's settings, also filled in directly
// by tests and benchmarks.
#include <cstdint>
#include <filesystem>

#include "engine/ui/ui_screen.hpp"

namespace mf::app {

struct Options {
    bool headless = true;  // in-process sessions never open a window; the command line opts in
    double dt = 1.0 / 60.0;
    std::uint64_t seed = 1;
    std::filesystem::path profile_dir{};  // empty: default_profile_dir("marrowfall")
    std::filesystem::path content_dir = MF_CONTENT_DIR;
    std::filesystem::path log_file{};     // empty: no log file
    bool verbose = false;               // game log lines to stderr too
    bool memory_profile = false;        // never touch the disk (benchmarks, tests)
    bool touch_layout = false;          // show the phone's on-screen controls; the mouse acts as a finger
    bool autopilot = false;             // every mission plays itself
    // The window's size; headless, the screen the UI is laid out for.
    int window_width = 1280;
    int window_height = 720;
    SafeArea safe_area{};               // screen pixels kept clear of widgets (a phone's notch)
};

}  // namespace mf::app
