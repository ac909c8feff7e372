#pragma once
// The F3 overlay: frame rate, frame time, the time of each frame phase and
// what the renderer drew. Phase times come from the world's phase hook; the
// figures are averages over a quarter second so they can be read.
#include <array>
#include <chrono>
#include <string>

#include "engine/core/handle.hpp"

namespace mf {
struct RenderStats;
class SceneObject;
class Text;
class World;
}  // namespace mf

namespace mf::app {

class PerfOverlay {
public:
    // The phases shown, in frame order.
    enum Slot { physics, frame, scheduler, advance, animation, render, slot_count };

    explicit PerfOverlay(World& world);
    ~PerfOverlay();
    PerfOverlay(const PerfOverlay&) = delete;
    PerfOverlay& operator=(const PerfOverlay&) = delete;

    bool visible() const { return visible_; }
    void set_visible(bool on);

    // After each drawn frame: the wall time since the previous one and the
    // renderer's figures (nullptr without a renderer).
    void frame_done(double frame_ms, const RenderStats* stats);

    const std::string& text() const { return text_; }

private:
    using Clock = std::chrono::steady_clock;
    void on_phase(int phase);
    void publish(const RenderStats* stats);

    World& world_;
    Handle<SceneObject> root_;
    Handle<Text> label_;
    Clock::time_point last_mark_{};
    std::array<double, slot_count> phase_ms_{};  // summed over the window
    double frame_ms_sum_ = 0;
    int frames_ = 0;
    std::string text_;
    bool visible_ = false;
};

}  // namespace mf::app
