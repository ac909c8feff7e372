/*
 * Owns the SDL2 window, its GL context and the opened game controllers, and turns SDL's event
 * queue into InputEvents. Window::create builds these parts in order and returns a Window only if
 * each required step worked; an early return releases whatever had been built. After that, poll is
 * the heart of it: it feeds each queued SDL event to translate, which appends at most one
 * InputEvent and also keeps the visible and focused flags and the controller map current. Those
 * flags therefore change only when poll runs.
 */
#include "engine/platform/window.hpp"

#include <SDL.h>
#if defined(__EMSCRIPTEN__)
#include <emscripten/html5.h>
#endif
#include <epoxy/gl.h>

#if !defined(__ANDROID__) && !defined(__APPLE__) && !defined(__EMSCRIPTEN__)
// Where this stays undefined, the preprocessor reads it as 0 in the #if tests below, and
// keep_gl_driver_loaded becomes an empty function.
#define MF_PIN_GL_DRIVER 1
#include <dlfcn.h>
#include <link.h>
#endif

#include <algorithm>
#include <map>
#include <optional>
#include <utility>

namespace mf {

namespace {

#if defined(__ANDROID__) || defined(__IPHONEOS__)
// __IPHONEOS__ is defined by SDL's own platform header, so this test has to stay below the SDL
// include.
constexpr bool kPhone = true;
#else
constexpr bool kPhone = false;
#endif
// A browser's WebGL2 is GLES 3.0; the page owns the canvas size, full screen
// and the frame pacing (one frame per animation frame).
#if defined(__EMSCRIPTEN__)
constexpr bool kBrowser = true;
#else
constexpr bool kBrowser = false;
#endif

// SDL_Init and SDL_Quit as one owned value, so a half-built window still
// shuts SDL down.
struct SdlLibrary {
    SdlLibrary() = default;
    // A copy would run SDL_Quit a second time.
    SdlLibrary(const SdlLibrary&) = delete;
    SdlLibrary& operator=(const SdlLibrary&) = delete;
    ~SdlLibrary() {
        // Stays false when SDL_Init fails, so SDL_Quit pairs only with an init that succeeded.
        if (started) SDL_Quit();
    }
    bool started = false;
};

// A unique_ptr calls its deleter only for a non-null pointer, so none of these three deleters
// checks for null.
struct WindowDeleter {
    void operator()(SDL_Window* w) const { SDL_DestroyWindow(w); }
};
// SDL2's SDL_GLContext is a plain void pointer, hence the void parameter and the unique_ptr<void>
// in Parts.
struct ContextDeleter {
    void operator()(void* c) const { SDL_GL_DeleteContext(c); }
};
struct ControllerDeleter {
    void operator()(SDL_GameController* c) const { SDL_GameControllerClose(c); }
};

using ControllerPtr = std::unique_ptr<SDL_GameController, ControllerDeleter>;

// Tries the layout's key symbol first and the physical scancode last. Letters, digits and function
// keys are mapped by offset, so KeyCode must keep a..z, num0..num9 and f1..f12 as unbroken runs in
// that order: SDLK_c is 2 past SDLK_a and becomes KeyCode::a + 2.
KeyCode key_from_sdl(SDL_Keycode sym, SDL_Scancode scan) {
    if (sym >= SDLK_a && sym <= SDLK_z) return static_cast<KeyCode>(static_cast<int>(KeyCode::a) + (sym - SDLK_a));
    if (sym >= SDLK_0 && sym <= SDLK_9)
        return static_cast<KeyCode>(static_cast<int>(KeyCode::num0) + (sym - SDLK_0));
    // SDL's F13 does not follow F12 directly, so this range cannot simply be stretched to cover
    // it.
    if (sym >= SDLK_F1 && sym <= SDLK_F12)
        return static_cast<KeyCode>(static_cast<int>(KeyCode::f1) + (sym - SDLK_F1));
    static const std::pair<SDL_Keycode, KeyCode> table[] = {
        {SDLK_SPACE, KeyCode::space},       {SDLK_LSHIFT, KeyCode::left_shift},
        {SDLK_RSHIFT, KeyCode::right_shift}, {SDLK_LCTRL, KeyCode::left_ctrl},
        {SDLK_ESCAPE, KeyCode::escape},     {SDLK_AC_BACK, KeyCode::escape},  // the phone's back button
        {SDLK_TAB, KeyCode::tab},           {SDLK_BACKQUOTE, KeyCode::backquote},
        {SDLK_RETURN, KeyCode::enter},      {SDLK_KP_ENTER, KeyCode::enter},
        {SDLK_BACKSPACE, KeyCode::backspace}, {SDLK_LEFTBRACKET, KeyCode::left_bracket},
        {SDLK_RIGHTBRACKET, KeyCode::right_bracket}, {SDLK_UP, KeyCode::up},
        {SDLK_DOWN, KeyCode::down},         {SDLK_LEFT, KeyCode::left},
        {SDLK_RIGHT, KeyCode::right},
    };
    // Several symbols may share a KeyCode: both enter keys arrive as enter, and the caller cannot
    // tell them apart.
    for (const auto& [s, k] : table)
        if (s == sym) return k;
    // The key left of 1 is the console key whatever the layout prints on it.
    if (scan == SDL_SCANCODE_GRAVE) return KeyCode::backquote;
    return KeyCode::unknown;
}

// Returns false and leaves out untouched for a button without an entry, such as the guide button
// or a stick click; translate then drops the event.
bool pad_button_from_sdl(Uint8 b, PadButton& out) {
    static const std::pair<Uint8, PadButton> table[] = {
        {SDL_CONTROLLER_BUTTON_A, PadButton::a},
        {SDL_CONTROLLER_BUTTON_B, PadButton::b},
        {SDL_CONTROLLER_BUTTON_X, PadButton::x},
        {SDL_CONTROLLER_BUTTON_Y, PadButton::y},
        {SDL_CONTROLLER_BUTTON_BACK, PadButton::back},
        {SDL_CONTROLLER_BUTTON_START, PadButton::start},
        {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, PadButton::left_shoulder},
        {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, PadButton::right_shoulder},
        {SDL_CONTROLLER_BUTTON_DPAD_UP, PadButton::dpad_up},
        {SDL_CONTROLLER_BUTTON_DPAD_DOWN, PadButton::dpad_down},
        {SDL_CONTROLLER_BUTTON_DPAD_LEFT, PadButton::dpad_left},
        {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, PadButton::dpad_right},
    };
    for (const auto& [s, p] : table)
        if (s == b) {
            out = p;
            return true;
        }
    return false;
}

// Same contract as pad_button_from_sdl: out is written only when the result is true.
bool pad_axis_from_sdl(Uint8 a, PadAxis& out) {
    static const std::pair<Uint8, PadAxis> table[] = {
        {SDL_CONTROLLER_AXIS_LEFTX, PadAxis::left_x},
        {SDL_CONTROLLER_AXIS_LEFTY, PadAxis::left_y},
        {SDL_CONTROLLER_AXIS_RIGHTX, PadAxis::right_x},
        {SDL_CONTROLLER_AXIS_RIGHTY, PadAxis::right_y},
        {SDL_CONTROLLER_AXIS_TRIGGERLEFT, PadAxis::trigger_left},
        {SDL_CONTROLLER_AXIS_TRIGGERRIGHT, PadAxis::trigger_right},
    };
    for (const auto& [s, p] : table)
        if (s == a) {
            out = p;
            return true;
        }
    return false;
}

// Maps SDL's 16-bit axis to -1..1, or 0..1 for a trigger. The range is lopsided: -32768 / 32767 is
// slightly below -1, which the clamp corrects. No dead zone is applied, so small values from a
// resting stick pass through.
float normalise_axis(Sint16 raw, bool trigger) {
    const float v = std::clamp(static_cast<float>(raw) / 32767.f, -1.f, 1.f);
    return trigger ? std::max(v, 0.f) : v;
}

std::optional<MouseButton> mouse_button_from_sdl(Uint8 b) {
    switch (b) {
        case SDL_BUTTON_LEFT: return MouseButton::left;
        case SDL_BUTTON_MIDDLE: return MouseButton::middle;
        case SDL_BUTTON_RIGHT: return MouseButton::right;
        // Extra side buttons have no MouseButton, and translate skips them.
        default: return std::nullopt;
    }
}

// SDL reads these attributes when it creates the window and the context, so this must run after
// SDL_Init and before SDL_CreateWindow. The browser build passes true as well, because WebGL2
// needs the ES profile.
void request_context(bool phone) {
    if (phone) {
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    } else {
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    }
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    // Depth and stencil sizes are minimums; the driver may give more.
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
}

// SDL keeps just the latest error text, so call this right after the failing call. In create the
// message is built before the parts are torn down, so shutting SDL down cannot replace it.
std::string sdl_failure(std::string_view what) { return std::string(what) + ": " + SDL_GetError(); }

// Drivers that draw nowhere a player can see; SDL picks them when it finds no display.
bool invisible_driver(std::string_view driver) { return driver == "offscreen" || driver == "dummy"; }

// SDL_GetHint also sees the SDL_VIDEODRIVER environment variable. The match ignores case but
// covers the whole value. The view is copied into a string because SDL needs a terminated one.
bool asked_for_driver(std::string_view driver) {
    const char* wanted = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    return wanted && SDL_strcasecmp(wanted, std::string(driver).c_str()) == 0;
}

#if MF_PIN_GL_DRIVER
// Mesa unloads its driver when the display closes, before the leak checker
// runs at exit; pinned, the driver's own lifetime allocations show up under
// its name and the suppressions below can tell them from ours.
int pin_driver_library(dl_phdr_info* info, std::size_t, void*) {
    // The main program is listed with an empty name, and an empty name matches neither test below.
    const std::string_view name = info->dlpi_name ? info->dlpi_name : "";
    // RTLD_NOLOAD takes hold of a library only if it is already loaded, and RTLD_NODELETE keeps it
    // mapped from then on. The returned handle is not needed, since nothing will close it.
    if (name.find("_dri.so") != std::string_view::npos || name.find("libgallium") != std::string_view::npos)
        dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
    // Zero tells dl_iterate_phdr to go on to the next library; any other value would end the walk.
    return 0;
}
#endif

}  // namespace

void keep_gl_driver_loaded() {
#if MF_PIN_GL_DRIVER
    // Visits the libraries loaded at this moment, so it has an effect only once a GL context has
    // brought its driver in.
    dl_iterate_phdr(pin_driver_library, nullptr);
#endif
}

}  // namespace mf

// Read by the leak checker of sanitizer builds: D-Bus and the system GL
// driver keep allocations for the life of the process. Weak, so a test
// binary may bring its own list.
extern "C" __attribute__((weak)) const char* __lsan_default_suppressions() {
    // One string holding a rule per line; each rule needs its newline, because the literals are
    // joined. The text after "leak:" is matched against the names in a leak's call stack.
    return "leak:libdbus-1.so\n"
           "leak:libGLX_mesa.so\n"
           "leak:_dri.so\n"
           "leak:libgallium\n";
}

namespace mf {

// Member order is teardown order in reverse: controllers and the context go
// before the window, and SDL itself last.
struct Window::Parts {
    // Declared first so that it is destroyed last: the deleters of the members below still call
    // into SDL.
    SdlLibrary sdl;
    std::unique_ptr<SDL_Window, WindowDeleter> window;
    std::unique_ptr<void, ContextDeleter> context;
    // Keyed by joystick instance id, the id that SDL's removal events carry, not by the device
    // index that its added events carry.
    std::map<SDL_JoystickID, ControllerPtr> controllers;
};

// Each resource goes into parts as soon as it exists, so a return at any step undoes just the
// steps that succeeded, in reverse order. The order of the steps is fixed by SDL: init,
// attributes, window, context, then the version and swap interval, which need a current context.
std::unique_ptr<Window> Window::create(const WindowConfig& config, std::string* error) {
    // Accepts a null error pointer, and returns the null window so that a failing step can be a
    // single return statement.
    auto fail = [&](std::string message) -> std::unique_ptr<Window> {
        if (error) *error = std::move(message);
        return nullptr;
    };
    auto parts = std::make_unique<Parts>();
    // Touches arrive as touches and mice as mice; no synthetic crossover.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER | SDL_INIT_EVENTS) != 0) return fail(sdl_failure("SDL_Init"));
    parts->sdl.started = true;
    // The driver is known only after SDL_Init. With "dummy" chosen by SDL itself this fails; with
    // SDL_VIDEODRIVER set to dummy it goes on, which lets tests run without a display.
    if (const char* driver = SDL_GetCurrentVideoDriver(); driver && invisible_driver(driver) && !asked_for_driver(driver))
        return fail(std::string("no display (SDL would use its '") + driver + "' video driver, which shows nothing)");
    request_context(kPhone || kBrowser);
    Uint32 flags = SDL_WINDOW_OPENGL;
    if (config.resizable) flags |= SDL_WINDOW_RESIZABLE;
    if (config.high_dpi) flags |= SDL_WINDOW_ALLOW_HIGHDPI;
    flags |= config.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
    // fullscreen_ is set from kPhone at the end to agree with this flag.
    if (kPhone) flags |= SDL_WINDOW_FULLSCREEN;
    parts->window.reset(SDL_CreateWindow(config.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                         config.width, config.height, flags));
    if (!parts->window) return fail(sdl_failure("SDL_CreateWindow"));
    parts->context.reset(SDL_GL_CreateContext(parts->window.get()));
    if (!parts->context) return fail(sdl_failure("SDL_GL_CreateContext"));
    // The epoxy queries below ask whichever context is current on this thread.
    if (SDL_GL_MakeCurrent(parts->window.get(), parts->context.get()) != 0)
        return fail(sdl_failure("SDL_GL_MakeCurrent"));
    keep_gl_driver_loaded();
    const bool es = !epoxy_is_desktop_gl();
    const int version = epoxy_gl_version();
    // epoxy reports major * 10 + minor, so 3.3 is 33. A desktop context of version 31 fails and is
    // reported as 3.1, while an ES context of version 31 passes, its limit being 30.
    if (version < (es ? 30 : 33))
        return fail("the GL context is version " + std::to_string(version / 10) + "." + std::to_string(version % 10) +
                    (es ? " ES; 3.0 ES is needed" : "; 3.3 core is needed"));
    // Interval -1 is adaptive sync, and a nonzero result means it is not supported, so plain sync
    // is tried. The result of that second call is ignored: a window without vsync is still usable.
    if (!kBrowser && config.vsync && SDL_GL_SetSwapInterval(-1) != 0) SDL_GL_SetSwapInterval(1);  // adaptive when offered
    if (!kBrowser && !config.vsync) SDL_GL_SetSwapInterval(0);
    SDL_StopTextInput();  // on until the console asks, or phones pop up their keyboard
    // The constructor is private, so std::make_unique cannot reach it.
    auto window = std::unique_ptr<Window>(new Window(std::move(parts)));
    window->gles_ = es;
    window->fullscreen_ = kPhone;
    return window;
}

Window::Window(std::unique_ptr<Parts> parts) : parts_(std::move(parts)) {}

Window::~Window() {
    // Relative mode belongs to SDL as a whole, not to this window. The destructor body runs before
    // parts_ is destroyed, so SDL is still up here.
    if (relative_mouse_) SDL_SetRelativeMouseMode(SDL_FALSE);
}

// Drains the whole queue and appends to out without clearing it; emptying it between frames is the
// caller's job.
void Window::poll(std::vector<InputEvent>& out) {
    SDL_Event e;
    while (SDL_PollEvent(&e)) translate(&e, out);
}

// The event comes in as a void pointer so that the header needs no SDL types; it must point to an
// SDL_Event.
void Window::translate(const void* sdl_event, std::vector<InputEvent>& out) {
    const SDL_Event& e = *static_cast<const SDL_Event*>(sdl_event);
    InputEvent ev;
    // Pushes a copy of ev as it stands, so a case has to fill its fields before calling this.
    auto emit = [&](InputEvent::Kind kind) {
        ev.kind = kind;
        out.push_back(ev);
    };
    switch (e.type) {
        // Only reports the wish to quit; the window stays open until its owner destroys it.
        case SDL_QUIT:
        case SDL_APP_TERMINATING:
            emit(InputEvent::Kind::quit);
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            ev.key = key_from_sdl(e.key.keysym.sym, e.key.keysym.scancode);
            // A held key sends further key_down events with repeat set.
            ev.repeat = e.key.repeat != 0;
            if (ev.key != KeyCode::unknown)
                emit(e.type == SDL_KEYDOWN ? InputEvent::Kind::key_down : InputEvent::Kind::key_up);
            break;
        case SDL_TEXTINPUT:
            if (!text_input_) break;  // an IME may still deliver after it was closed
            ev.text = e.text.text;
            emit(InputEvent::Kind::text);
            break;
        case SDL_MOUSEMOTION:
            // The finger behind such an event is reported by the touch cases below, and passing
            // both on would count one touch twice.
            if (e.motion.which == SDL_TOUCH_MOUSEID) break;
            ev.position = Vec2(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y));
            ev.delta = Vec2(static_cast<float>(e.motion.xrel), static_cast<float>(e.motion.yrel));
            emit(InputEvent::Kind::mouse_move);
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            const auto button = mouse_button_from_sdl(e.button.button);
            // The empty check must come before the dereference on the next line.
            if (e.button.which == SDL_TOUCH_MOUSEID || !button) break;
            ev.button = *button;
            ev.position = Vec2(static_cast<float>(e.button.x), static_cast<float>(e.button.y));
            emit(e.type == SDL_MOUSEBUTTONDOWN ? InputEvent::Kind::mouse_down : InputEvent::Kind::mouse_up);
            break;
        }
        case SDL_MOUSEWHEEL: {
            // SDL marks the wheel as flipped when the system reverses scrolling, and the values
            // then have the opposite sign: a flipped -1 becomes 1 here. preciseY keeps the
            // fractions that smooth wheels and trackpads send.
            const float flip = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.f : 1.f;
            ev.value = flip * e.wheel.preciseY;
            emit(InputEvent::Kind::wheel);
            break;
        }
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            // SDL reports fingers as fractions of the window.
            const Vec2 size = window_size();
            ev.finger = static_cast<std::int64_t>(e.tfinger.fingerId);
            // Scaled to window units so touches and mouse share one space: in a 1280 by 720
            // window, (0.5, 0.25) becomes (640, 180).
            ev.position = Vec2(e.tfinger.x * size.x, e.tfinger.y * size.y);
            ev.delta = Vec2(e.tfinger.dx * size.x, e.tfinger.dy * size.y);
            emit(e.type == SDL_FINGERDOWN   ? InputEvent::Kind::touch_down
                 : e.type == SDL_FINGERUP   ? InputEvent::Kind::touch_up
                                            : InputEvent::Kind::touch_move);
            break;
        }
        case SDL_CONTROLLERDEVICEADDED:
            // Here cdevice.which is a device index, while in the removal event it is an instance
            // id, so the id is looked up once the pad is open. A pad that fails to open is
            // skipped.
            if (SDL_GameController* pad = SDL_GameControllerOpen(e.cdevice.which))
                parts_->controllers[SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad))] = ControllerPtr(pad);
            break;
        case SDL_CONTROLLERDEVICEREMOVED:
            // Erasing the entry closes the controller through its deleter; an id that is not in
            // the map does nothing.
            parts_->controllers.erase(e.cdevice.which);
            break;
        case SDL_CONTROLLERAXISMOTION:
            if (!pad_axis_from_sdl(e.caxis.axis, ev.pad_axis)) break;
            // No pad id is written to the event, so input from several pads arrives mixed
            // together.
            ev.value = normalise_axis(e.caxis.value, ev.pad_axis == PadAxis::trigger_left ||
                                                         ev.pad_axis == PadAxis::trigger_right);
            emit(InputEvent::Kind::pad_axis);
            break;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
            if (!pad_button_from_sdl(e.cbutton.button, ev.pad_button)) break;
            emit(e.type == SDL_CONTROLLERBUTTONDOWN ? InputEvent::Kind::pad_down : InputEvent::Kind::pad_up);
            break;
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
                case SDL_WINDOWEVENT_HIDDEN:
                // Visibility and focus changes only set flags and append no event; callers read
                // them through visible() and focused().
                case SDL_WINDOWEVENT_MINIMIZED: visible_ = false; break;
                case SDL_WINDOWEVENT_SHOWN:
                case SDL_WINDOWEVENT_RESTORED:
                case SDL_WINDOWEVENT_MAXIMIZED:
                case SDL_WINDOWEVENT_EXPOSED: visible_ = true; break;
                case SDL_WINDOWEVENT_FOCUS_GAINED: focused_ = true; break;
                case SDL_WINDOWEVENT_FOCUS_LOST: focused_ = false; break;
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                    // Here position carries the new size in framebuffer pixels, not in the window
                    // units that mouse events use.
                    ev.position = drawable_size();
                    emit(InputEvent::Kind::window_resized);
                    break;
                default: break;
            }
            break;
        default:
            break;
    }
}

// With a swap interval of 1 or -1 this call may block until the display refreshes.
void Window::swap() { SDL_GL_SwapWindow(parts_->window.get()); }

int Window::refresh_rate() const {
    SDL_DisplayMode mode{};
    // SDL gives a rate of 0 when the display does not state one.
    if (SDL_GetWindowDisplayMode(parts_->window.get(), &mode) == 0 && mode.refresh_rate > 0) return mode.refresh_rate;
    return 60;
}

void Window::wait_for_events(double seconds) {
    // Caps the sleep at one second and cuts to whole milliseconds: 0.25 waits 250 ms, 5 waits
    // 1000, and 0.0005 becomes 0 and returns at once.
    const int ms = static_cast<int>(std::clamp(seconds, 0.0, 1.0) * 1000.0);
    // The null event pointer is what leaves the event in the queue for the next poll.
    if (ms > 0) SDL_WaitEventTimeout(nullptr, ms);
}

Vec2 Window::drawable_size() const {
    int w = 0;
    int h = 0;
#if defined(__EMSCRIPTEN__)
    // The page sizes the canvas's pixels itself (its CSS size times a capped
    // pixel ratio); SDL only knows the CSS size.
    emscripten_get_canvas_element_size("#canvas", &w, &h);
#else
    // On a display with a scale of 2, a 1280 by 720 window can give 2560 by 1440 here while
    // window_size still says 1280 by 720.
    SDL_GL_GetDrawableSize(parts_->window.get(), &w, &h);
#endif
    return Vec2(static_cast<float>(w), static_cast<float>(h));
}

Vec2 Window::window_size() const {
    int w = 0;
    int h = 0;
    SDL_GetWindowSize(parts_->window.get(), &w, &h);
    return Vec2(static_cast<float>(w), static_cast<float>(h));
}

void Window::set_relative_mouse(bool on) {
    if (on == relative_mouse_) return;
    // Recorded only on success, so relative_mouse() tells the real mode and a refused request can
    // be tried again.
    if (SDL_SetRelativeMouseMode(on ? SDL_TRUE : SDL_FALSE) == 0) relative_mouse_ = on;
}

void Window::toggle_fullscreen() {
    // Desktop full-screen keeps the desktop's mode, so nothing flickers or resizes the monitor.
    const Uint32 flag = fullscreen_ ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP;
    // The flag flips only if SDL made the switch, so the next toggle starts from the true state.
    if (SDL_SetWindowFullscreen(parts_->window.get(), flag) == 0) fullscreen_ = !fullscreen_;
}

void Window::set_text_input(bool on) {
    // translate checks this flag too, so text still queued when input is turned off is dropped.
    text_input_ = on;
    if (on) SDL_StartTextInput();
    else SDL_StopTextInput();
}

// The copy adds the terminator SDL needs; text after an embedded zero byte would be cut off.
void Window::set_clipboard(std::string_view text) { SDL_SetClipboardText(std::string(text).c_str()); }

// True means the system accepted the request, not that a page has opened.
bool open_url_with_system(std::string_view url) { return SDL_OpenURL(std::string(url).c_str()) == 0; }

}  // namespace mf
