// The frame loop, phase by phase, top to bottom. Every frame of the game -
// windowed, headless, tests and the autopilot - runs exactly this sequence.
#include <algorithm>
#include <cmath>

#include "engine/base/log.hpp"
#include "engine/core/world.hpp"

namespace mf {

namespace {
enum PhaseList { list_physics = 0, list_frame = 1, list_after_frame = 2, list_gui = 3 };
constexpr double kMaxRealDt = 1.0 / 3.0;
constexpr int kMaxPhysicsSteps = 10;
}  // namespace

void World::step_frame(double real_dt) {
    // F1 Time. The time scale written during the last frame applies from here.
    phase_ = Phase::time;
    if (!std::isfinite(real_dt)) {
        // NaN would reach every clock and pose; the last good step stands in.
        log_once("frame_loop.dt", fmt::format("frame step {} is not allowed; the last one ({}) is used", real_dt,
                                              clock_.real_dt));
        real_dt = clock_.real_dt;
    }
    real_dt = std::clamp(real_dt, 0.0, kMaxRealDt);
    clock_.real_dt = real_dt;
    clock_.dt = real_dt * clock_.time_scale;
    clock_.now += clock_.dt;
    clock_.unscaled_now += real_dt;
    clock_.time_since_load += clock_.dt;
    if (clock_.dt == 0) clock_.smooth_dt = 0;
    else if (clock_.smooth_dt == 0) clock_.smooth_dt = clock_.dt;
    else clock_.smooth_dt += 0.2 * (clock_.dt - clock_.smooth_dt);
    ++clock_.frame_count;
    if (phase_hook) phase_hook(Phase::time);

    // F2 Input: backend posts, platform events, touch kit, UI events (unscaled).
    phase_ = Phase::input;
    {
        std::vector<std::function<void()>> posted;
        {
            std::lock_guard lock(posted_mutex_);
            posted.swap(posted_);
        }
        for (auto& fn : posted) fn();
    }
    for (auto& s : subsystems_) s->input(*this);
    if (phase_hook) phase_hook(Phase::input);

    // F3 Start flush.
    phase_ = Phase::start;
    start_flush();

    // F4 Physics, in fixed steps; skipped entirely at time scale 0.
    phase_ = Phase::physics;
    if (clock_.time_scale > 0) {
        const double frame_now = clock_.now;
        const double frame_dt = clock_.dt;
        clock_.physics_accumulator += frame_dt;
        int steps = 0;
        while (steps < kMaxPhysicsSteps) {
            clock_.physics_step = clock_.pending_physics_step;
            const double step = clock_.physics_step;
            if (clock_.physics_accumulator + 1e-9 < step) break;
            clock_.physics_accumulator -= step;
            clock_.physics_now += step;
            clock_.now = clock_.physics_now;
            clock_.dt = step;
            run_phase_list(list_physics, [](Component& c) { c.on_physics_step(); });
            for (auto& s : subsystems_) s->physics_step(*this);
            ++steps;
        }
        if (steps == kMaxPhysicsSteps) clock_.physics_accumulator = 0;  // do not spiral
        clock_.now = frame_now;
        clock_.dt = frame_dt;
    }
    if (phase_hook) phase_hook(Phase::physics);

    // F5 Start flush for objects created by physics callbacks.
    phase_ = Phase::start;
    start_flush();

    // F6 Frame callbacks.
    phase_ = Phase::frame;
    run_phase_list(list_frame, [](Component& c) { c.on_frame(); });
    if (phase_hook) phase_hook(Phase::frame);

    // F7 Scheduler: due timed calls, then routines whose waits ended.
    phase_ = Phase::scheduler;
    scheduler_.run_phase();
    if (phase_hook) phase_hook(Phase::scheduler);

    // F8 Navigation agents, tweens, UI animation (subsystem order).
    phase_ = Phase::advance;
    for (auto& s : subsystems_) s->advance(*this);
    if (phase_hook) phase_hook(Phase::advance);

    // F9 Animation evaluation and events.
    phase_ = Phase::animate;
    for (auto& s : subsystems_) s->animate(*this);
    if (phase_hook) phase_hook(Phase::animate);

    // F10 After-frame callbacks.
    phase_ = Phase::after_frame;
    run_phase_list(list_after_frame, [](Component& c) { c.on_after_frame(); });
    if (phase_hook) phase_hook(Phase::after_frame);

    // F11 GUI pass.
    phase_ = Phase::gui;
    run_phase_list(list_gui, [](Component& c) { c.on_gui_pass(); });
    if (phase_hook) phase_hook(Phase::gui);

    // F12 Render (or headless visibility), then audio.
    phase_ = Phase::present;
    for (auto& s : subsystems_) s->present(*this);
    if (phase_hook) phase_hook(Phase::present);

    // F13 End of frame: delayed destroys, the destroy queue, the scene load, quit.
    phase_ = Phase::end;
    run_delayed_destroys();
    process_destroy_queue();
    if (pending_scene_ >= 0) perform_scene_load();
    if (phase_hook) phase_hook(Phase::end);
    phase_ = Phase::idle;
}

// Runs pending first-frame callbacks sorted by (execution order, creation
// order) until none are left: objects created during the flush start in it.
void World::start_flush() {
    // The batch and the queue trade buffers, so flushing allocates nothing once both have grown.
    std::vector<Component*>& batch = start_batch_;
    while (!start_queue_.empty()) {
        batch.clear();
        batch.swap(start_queue_);
        std::sort(batch.begin(), batch.end(), [](const Component* a, const Component* b) {
            return a->type().order != b->type().order ? a->type().order < b->type().order : a->seq() < b->seq();
        });
        for (Component* c : batch) c->start_queued_ = false;
        for (Component* c : batch) {
            if (c->started_) continue;
            if (!c->live_) continue;  // it starts when it next becomes live
            c->started_ = true;
            c->on_first_frame();
            add_to_phase_lists(*c);
        }
    }
}

void World::add_to_phase_lists(Component& c) {
    const unsigned mask = c.type().callbacks;
    for (int i = 0; i < 4; ++i) {
        if (!(mask & (1u << i))) continue;
        phase_lists_[i].push_back(&c);
        phase_dirty_[i] = true;
    }
}

template <class Fn>
void World::run_phase_list(int which, Fn&& fn) {
    auto& list = phase_lists_[which];
    if (phase_dirty_[which]) {
        std::erase(list, nullptr);
        // The order is total (creation breaks ties), so a plain sort: a stable
        // one takes a buffer from the heap.
        std::sort(list.begin(), list.end(), [](const Component* a, const Component* b) {
            return a->type().order != b->type().order ? a->type().order < b->type().order : a->seq() < b->seq();
        });
        phase_dirty_[which] = false;
    }
    // Components started during this phase join the list at its end and wait
    // for the next frame; destroyed ones are nulled, never erased mid-walk.
    const std::size_t n = list.size();
    for (std::size_t i = 0; i < n; ++i) {
        Component* c = list[i];
        if (c && c->live_) fn(*c);
    }
}

}  // namespace mf
