#pragma once
// The OpenGL renderer: draws every enabled camera of the scene, then the UI
// canvases, into the GL context that is current when present() runs (the
// window makes its context current before the frame). Shaders are written
// once and compiled as GLSL 3.30 core on desktop and GLSL ES 3.00 on phones.
#include <filesystem>
#include <memory>
#include <string>

#include "engine/core/subsystem.hpp"

namespace mf {

struct RenderStats {
    int draw_calls = 0;
    int triangles = 0;
    double cpu_ms = 0;  // time spent in present()
};

class GlRenderer : public Subsystem {
public:
    GlRenderer();
    ~GlRenderer() override;

    int order() const override { return 0; }  // before audio (100) in the present phase

    // Compiles shaders and builds GL objects; needs a current GL 3.3 / ES 3.0 context.
    bool init(std::string* error);
    // The drawable size in pixels (window size times the display scale).
    void set_viewport(int width_px, int height_px);
    int viewport_width() const;
    int viewport_height() const;

    // Writes a PNG of the next drawn frame.
    void request_screenshot(std::filesystem::path file);
    // True from the request until the frame that writes it.
    bool screenshot_pending() const;
    // The last screenshot written (empty until one was taken) and whether it succeeded.
    const std::filesystem::path& last_screenshot() const;
    bool last_screenshot_ok() const;
    // Screenshots that could not be written, since start.
    int screenshot_failures() const;

    // Compiles every shader in the phone dialect too (a check for tests and tools).
    bool check_es_shaders(std::string* error) const;
    bool initialised() const;

    const RenderStats& stats() const;

    void present(World& world) override;
    void object_destroyed(SceneObject& obj) override;
    void scene_unloading(World& world) override;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace mf
