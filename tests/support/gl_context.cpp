#include "support/gl_context.hpp"

#include <cstdlib>

#include <SDL.h>

// Present only in sanitizer builds.
extern "C" {
void __lsan_disable() __attribute__((weak));
void __lsan_enable() __attribute__((weak));
}

namespace mf::test {

LeakCheckPause::LeakCheckPause() {
    if (__lsan_disable) __lsan_disable();
}

LeakCheckPause::~LeakCheckPause() {
    if (__lsan_enable) __lsan_enable();
}

bool have_gl_context() {
    static const bool ok = [] {
        if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) return false;
        const LeakCheckPause system_libraries;
        if (SDL_Init(SDL_INIT_VIDEO) != 0) return false;
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
        // Tests draw into their own render targets; the window only carries the context.
        SDL_Window* window = SDL_CreateWindow("gl test", 0, 0, 64, 64, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        if (!window) return false;
        SDL_GLContext context = SDL_GL_CreateContext(window);
        return context && SDL_GL_MakeCurrent(window, context) == 0;
    }();
    return ok;
}

}  // namespace mf::test
