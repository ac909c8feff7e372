/*
 * Measures how long the phases of a frame take and shows the averages as text. The world's phase
 * hook calls on_phase(), which adds elapsed time to a slot; frame_done() closes each frame and,
 * after fifteen, has publish() write the text and then starts new sums. None of this depends on
 * visibility, so the latest text is there when set_visible() first builds the widgets. The hook
 * points at this object and the destructor clears it, so the world must outlive the overlay.
 */
#include "app/perf_overlay.hpp"

#include <fmt/format.h>

#include "app/overlay_ui.hpp"
#include "engine/core/object.hpp"
#include "engine/core/world.hpp"
#include "engine/render/gl/gl_renderer.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/text.hpp"

namespace mf::app {

namespace {

constexpr int kFramesPerUpdate = 15;

// Indexed by Slot in publish(), so the order has to match the enum.
constexpr const char* kSlotNames[PerfOverlay::slot_count] = {"physics", "frame", "scheduler",
                                                             "advance", "animation", "render"};

// The hook fires at the end of phases; each measured slot ends at one of them.
int slot_of(Phase p) {
    switch (p) {
        case Phase::physics: return PerfOverlay::physics;
        case Phase::frame: return PerfOverlay::frame;
        case Phase::scheduler: return PerfOverlay::scheduler;
        case Phase::advance: return PerfOverlay::advance;
        case Phase::animate: return PerfOverlay::animation;
        case Phase::present: return PerfOverlay::render;
        default: return -1;
    }
}

}  // namespace

PerfOverlay::PerfOverlay(World& world) : world_(world) {
    world_.phase_hook = [this](Phase p) { on_phase(static_cast<int>(p)); };
}

PerfOverlay::~PerfOverlay() { world_.phase_hook = nullptr; }

void PerfOverlay::set_visible(bool on) {
    visible_ = on;
    if (on && !root_) {
        // Sorting order 999 is one below the console's 1000, so the console covers it.
        SceneObject& root = make_overlay_canvas(world_, "PerfOverlay", 999);
        // Top centre under the mission clock: the cash and medal counts on the
        // left and the kill count and menu buttons on the right stay readable.
        SceneObject& panel = make_ui_child(world_, root, "Panel",
                                           RectSpec{.anchor_min = {0.5f, 1.f}, .anchor_max = {0.5f, 1.f},
                                                    .pivot = {0.5f, 1.f}, .position = {0.f, -110.f},
                                                    .size = {520.f, 330.f}});
        add_panel(panel, Color{0.f, 0.f, 0.f, 0.6f});
        panel.get<Image>()->hit_target = false;  // a read-out: presses reach the game beneath
        Text& text = make_text(world_, panel, "Stats", RectSpec{.size = {-24.f, -24.f}}, 26);
        text.color = Color{0.55f, 1.f, 0.55f, 1.f};
        text.text = text_;
        label_ = Handle<Text>(text);
        root_ = root.handle();
    }
    if (SceneObject* root = root_.get()) root->set_active(on);
}

void PerfOverlay::on_phase(int phase) {
    const auto now = Clock::now();
    const auto p = static_cast<Phase>(phase);
    // Phase::time only restarts the clock, so the gap before it is charged to no slot. Marks at 0,
    // 2 and 5 ms for time, physics and frame give physics 2 and frame 3. A phase without a slot
    // still moves the mark, so its time is dropped.
    if (p != Phase::time) {
        const int slot = slot_of(p);
        if (slot >= 0) phase_ms_[static_cast<std::size_t>(slot)] +=
            std::chrono::duration<double, std::milli>(now - last_mark_).count();
    }
    last_mark_ = now;
}

void PerfOverlay::frame_done(double frame_ms, const RenderStats* stats) {
    frame_ms_sum_ += frame_ms;
    if (++frames_ < kFramesPerUpdate) return;
    // Runs before the resets because publish() divides by frames_.
    publish(stats);
    frames_ = 0;
    frame_ms_sum_ = 0;
    phase_ms_.fill(0);
}

void PerfOverlay::publish(const RenderStats* stats) {
    const double n = frames_;
    // 15 frames in 250 ms give 16.67 ms per frame and 60 fps.
    const double frame_ms = frame_ms_sum_ / n;
    std::string s = fmt::format("{:.0f} fps   {:.2f} ms/frame\n", frame_ms > 0 ? 1000.0 / frame_ms : 0.0, frame_ms);
    for (int i = 0; i < slot_count; ++i)
        s += fmt::format("{:<10} {:6.2f} ms\n", kSlotNames[i], phase_ms_[static_cast<std::size_t>(i)] / n);
    // These counts are those of the latest frame, not averages.
    if (stats) s += fmt::format("draw calls {}\ntriangles  {}", stats->draw_calls, stats->triangles);
    else s += "no renderer";
    text_ = std::move(s);
    if (Text* t = label_.get()) t->text = text_;
}

}  // namespace mf::app
