#pragma once
// The game in a window: each frame pumps the window's events into the input
// phase, steps the world, lets the GL renderer draw and swaps. The console's
// `frames` and friends step through here too, so scripted runs are drawn.
#include <chrono>
#include <filesystem>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "engine/input/input_event.hpp"

namespace mf {
class GlRenderer;
class Window;
}  // namespace mf

namespace mf::app {

class ConsoleOverlay;
class PerfOverlay;
class Session;

class WindowedGame {
public:
    // nullptr (with the reason in *error) when the renderer cannot start.
    static std::unique_ptr<WindowedGame> create(Session& session, Window& window, std::string* error);
    ~WindowedGame();
    WindowedGame(const WindowedGame&) = delete;
    WindowedGame& operator=(const WindowedGame&) = delete;

    // One drawn frame of `dt` seconds.
    void frame(double dt);
    // Frames at the wall clock's pace until something asks to quit.
    void run();
    // Runs the lines typed into the console overlay since the last call.
    void run_console_input();
    // Draws one more frame when a screenshot is still waiting for one.
    void flush_screenshot();
    // Queues a PNG of the next drawn frame; false (said on err) when the file cannot be written there.
    bool request_screenshot(const std::filesystem::path& file, std::ostream& err);
    // Screenshots whose file could not be written when their frame was drawn.
    int screenshot_failures() const;

private:
    WindowedGame(Session& session, Window& window, GlRenderer& renderer);
    void feed_events();
    void dispatch();
    void back_key();
    void run_console_line(const std::string& line);
    void update_mouse_mode();
    double frame_seconds() const;
    void draw_load_step(bool first);

    Session& session_;
    Window& window_;
    GlRenderer& renderer_;
    std::unique_ptr<ConsoleOverlay> console_;
    std::unique_ptr<PerfOverlay> perf_;
    std::vector<InputEvent> events_;
    std::chrono::steady_clock::time_point last_frame_{};
    std::chrono::steady_clock::time_point last_load_draw_{};
};

}  // namespace mf::app
