#pragma once
// GL test support: one hidden window's GL 3.3 core context for the process,
// a pause of the leak checker while system libraries set themselves up, and
// an offscreen target the renderer draws into.
#include <vector>

#include <epoxy/gl.h>

#include "engine/math/math.hpp"

namespace mf::test {

// D-Bus and the GL driver keep allocations made while SDL starts for the
// life of the process; the leak checker must not count those as ours.
class LeakCheckPause {
public:
    LeakCheckPause();
    ~LeakCheckPause();
    LeakCheckPause(const LeakCheckPause&) = delete;
    LeakCheckPause& operator=(const LeakCheckPause&) = delete;
};

// Made current on first use and kept until exit, like the driver that made
// it; false without a display or when no GL 3.3 context can be had.
bool have_gl_context();

struct Rgb {
    int r, g, b;
};

// Colour + depth renderbuffers on a framebuffer of their own, so a hidden
// window's pixel ownership never matters. Needs a current context.
class RenderTarget {
public:
    RenderTarget(int w, int h);
    ~RenderTarget();
    RenderTarget(const RenderTarget&) = delete;
    RenderTarget& operator=(const RenderTarget&) = delete;

    void bind() const { glBindFramebuffer(GL_FRAMEBUFFER, fbo_); }
    bool complete() const;
    // x, y in pixels from the bottom-left (fractions are cut off).
    Rgb pixel(int x, int y) const;
    Rgb pixel(Vec2 at) const { return pixel(static_cast<int>(at.x), static_cast<int>(at.y)); }
    // Every pixel, RGBA rows from the bottom.
    std::vector<unsigned char> all() const;

private:
    int w_, h_;
    GLuint fbo_ = 0;
    GLuint rb_[2] = {};
};

}  // namespace mf::test
