#pragma once
// Window: the SDL2 window with its GL context, and the event pump that turns
// SDL events into platform-neutral InputEvents. Desktop asks for GL 3.3 core,
// phones for GLES 3.0; everything else is the same code on both.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/input/input_event.hpp"
#include "engine/math/math.hpp"

namespace mf {

struct WindowConfig {
    std::string title = "Marrowfall";
    int width = 1280;
    int height = 720;
    bool resizable = true;
    bool high_dpi = true;
    bool vsync = true;
    bool hidden = false;  // tests pump events through a window nobody sees
};

class Window {
public:
    // nullptr (with the reason in *error) when SDL, the window or a GL context
    // of the needed version cannot be had, and when SDL finds no display and
    // would fall back to its offscreen or dummy driver, which shows nothing:
    // those only when SDL_VIDEODRIVER names them.
    static std::unique_ptr<Window> create(const WindowConfig& config, std::string* error);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Appends this frame's events. Positions are window coordinates with the
    // origin top-left; pad sticks are -1..1 with y positive down, as SDL has
    // them, and triggers 0..1.
    void poll(std::vector<InputEvent>& out);
    void swap();

    // The GL framebuffer in pixels (the window size times the display scale).
    Vec2 drawable_size() const;
    // The window in the units mouse and touch positions use.
    Vec2 window_size() const;

    void set_relative_mouse(bool on);
    bool relative_mouse() const { return relative_mouse_; }
    void toggle_fullscreen();
    bool fullscreen() const { return fullscreen_; }
    // Text events only arrive while this is on; phones show their keyboard.
    void set_text_input(bool on);
    void set_clipboard(std::string_view text);

    // False while the window is hidden or minimised; focused() is false
    // while another window has the keyboard. Both start true.
    bool visible() const { return visible_; }
    bool focused() const { return focused_; }
    // The refresh rate of the window's display in Hz (60 when it does not say).
    int refresh_rate() const;
    // Sleeps until an event is waiting or `seconds` have passed; leaves the event queued.
    void wait_for_events(double seconds);

    // True for a GLES context (phones).
    bool gles() const { return gles_; }

    struct Parts;

private:
    explicit Window(std::unique_ptr<Parts> parts);
    void translate(const void* sdl_event, std::vector<InputEvent>& out);

    std::unique_ptr<Parts> parts_;
    bool relative_mouse_ = false;
    bool fullscreen_ = false;
    bool text_input_ = false;
    bool gles_ = false;
    bool visible_ = true;
    bool focused_ = true;
};

// Hands a link to the system's browser or store app, without a shell.
bool open_url_with_system(std::string_view url);

// Keeps the GL driver of the current context loaded until the process ends,
// so the leak checker of sanitizer builds can name (and skip) the driver's
// own lifetime allocations. Window::create does it; code that makes its own
// context (render tests) can call it too.
void keep_gl_driver_loaded();

}  // namespace mf
