/*
 * Gives tests an OpenGL 3.3 core context on a hidden SDL window, and an offscreen target to draw
 * into and read back. The context is made at the first call of have_gl_context, which must succeed
 * before a RenderTarget is built, since its constructor calls GL at once. Leak checking pauses
 * while SDL and the driver start up.
 */
#include "support/gl_context.hpp"

#include <SDL.h>

#include "support/display.hpp"

// Present only in sanitizer builds.
extern "C" {
// Weak, so without the sanitizer the addresses are null instead of a link error; hence the tests
// before each call.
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
    // Runs once per process, and a failure is remembered too. On success the window and context
    // are left alive and current for later tests.
    static const bool ok = [] {
        if (!have_display()) return false;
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

RenderTarget::RenderTarget(int w, int h) : w_(w), h_(h) {
    glGenFramebuffers(1, &fbo_);
    glGenRenderbuffers(2, rb_);
    glBindRenderbuffer(GL_RENDERBUFFER, rb_[0]);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, w, h);
    glBindRenderbuffer(GL_RENDERBUFFER, rb_[1]);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, w, h);
    // The target stays bound after construction.
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, rb_[0]);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, rb_[1]);
}

RenderTarget::~RenderTarget() {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteRenderbuffers(2, rb_);
    glDeleteFramebuffers(1, &fbo_);
}

// The status query looks at the bound framebuffer, so this binds the target first.
bool RenderTarget::complete() const {
    bind();
    return glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
}

// y counts from the bottom row, as GL does.
Rgb RenderTarget::pixel(int x, int y) const {
    unsigned char p[4] = {};
    glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo_);
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
    return {p[0], p[1], p[2]};
}

std::vector<unsigned char> RenderTarget::all() const {
    std::vector<unsigned char> px(static_cast<std::size_t>(w_) * static_cast<std::size_t>(h_) * 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo_);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w_, h_, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    return px;
}

}  // namespace mf::test
