/*
 * Runs timed value tweens and rotation punches, and samples smooth paths. Starting one only queues
 * an entry; advance() then moves the entries present at its start, sends tween results to the
 * target object as named messages and writes punch rotations straight to the transform. Stopping
 * or finishing marks an entry dead, and compact() erases dead entries only outside a pass, so
 * indices stay valid while callbacks start or stop tweens.
 */
#include "engine/ui/tween.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/base/log.hpp"
#include "engine/core/object.hpp"
#include "engine/core/world.hpp"

namespace mf {

namespace {

// Full wobbles over a punch; the amplitude falls off linearly to zero.
constexpr float kPunchCycles = 4.f;

bool exposes_message(const SceneObject& obj, std::string_view name) {
    for (const auto& c : obj.components()) {
        const MethodInfo* m = c->type().method(name);
        if (m && !m->is_routine && (m->expose & expose_message)) return true;
    }
    return false;
}

void deliver(SceneObject& obj, const std::string& name, const Value& arg) {
    if (name.empty()) return;
    // A missing receiver is only logged, once per object and name; the message is sent regardless.
    if (!exposes_message(obj, name))
        log_once(fmt::format("tween-receiver:{}#{}:{}", obj.path(), obj.seq(), name),
                 fmt::format("tween callback '{}': nothing on '{}' receives it", name, obj.path()));
    send(obj, name, arg);
}

bool gone(const SceneObject* obj) { return !obj || obj->pending_destroy(); }

// An infinite or NaN length becomes 0, which finishes on the first active step instead of never
// ending.
float safe_seconds(float s) { return std::isfinite(s) ? s : 0.f; }

}  // namespace

float ease_value(Ease ease, float x) {
    switch (ease) {
        case Ease::linear: return clamp01(x);
        // Rises fast, then settles: x = 0.5 already gives 1 - 2^-5, about 0.97. The formula only
        // approaches 1, so the end is set exactly.
        case Ease::expo_out: return x >= 1.f ? 1.f : 1.f - std::pow(2.f, -10.f * x);
    }
    return x;
}

int Tweens::value(SceneObject& target, float from, float to, float seconds, Ease ease, std::string on_update,
                  std::string on_complete, std::string id, bool ignore_time_scale) {
    ValueTween tw;
    tw.id = next_id_++;
    tw.target = Handle<SceneObject>(&target);
    tw.from = from;
    tw.to = to;
    tw.duration = safe_seconds(seconds);
    tw.ease = ease;
    tw.on_update = std::move(on_update);
    tw.on_complete = std::move(on_complete);
    tw.label = std::move(id);
    tw.unscaled = ignore_time_scale;
    values_.push_back(std::move(tw));
    return values_.back().id;
}

void Tweens::stop(SceneObject& target) {
    for (auto& tw : values_)
        if (tw.target == &target) tw.dead = true;
    // Punches have no label, so only this overload of stop() ends them; the rotation goes back to
    // where it was.
    for (auto& p : punches_)
        if (!p.dead && p.target == &target) restore(p);
    compact();
}

void Tweens::stop(SceneObject& target, std::string_view id) {
    for (auto& tw : values_)
        if (tw.target == &target && tw.label == id) tw.dead = true;
    compact();
}

bool Tweens::running(int tween_id) const {
    return std::any_of(values_.begin(), values_.end(),
                       [tween_id](const ValueTween& tw) { return tw.id == tween_id && !tw.dead; });
}

std::size_t Tweens::running_count() const {
    return static_cast<std::size_t>(
        std::count_if(values_.begin(), values_.end(), [](const ValueTween& tw) { return !tw.dead; }));
}

void Tweens::punch_rotation(SceneObject& obj, Vec3 amount_deg, float seconds) {
    // A running punch is undone first; otherwise the tilted pose would be recorded as the start
    // and the object would stay askew.
    for (auto& p : punches_)
        if (!p.dead && p.target == &obj) restore(p);
    Punch p;
    p.target = Handle<SceneObject>(&obj);
    p.start_rotation = obj.transform().local_rotation();
    p.start_euler = obj.transform().local_euler();
    p.amount = amount_deg;
    p.duration = safe_seconds(seconds);
    punches_.push_back(p);
}

bool Tweens::punching(const SceneObject& obj) const {
    return std::any_of(punches_.begin(), punches_.end(),
                       [&obj](const Punch& p) { return !p.dead && p.target == &obj; });
}

void Tweens::restore(Punch& p) {
    // Uses the saved rotation itself, so no error from Euler angles is left behind.
    if (SceneObject* obj = p.target.get()) obj->transform().set_local_rotation(p.start_rotation);
    p.dead = true;
}

void Tweens::advance(World& world) {
    const float scaled_dt = static_cast<float>(world.clock().dt);
    const float real_dt = static_cast<float>(world.clock().real_dt);
    advancing_ = true;
    // Index loops over the entries present now: callbacks may start tweens
    // (they wait for the next frame) or stop any tween.
    const std::size_t value_count = values_.size();
    const std::size_t punch_count = punches_.size();
    for (std::size_t i = 0; i < value_count; ++i) step_value(i, scaled_dt, real_dt);
    // Punches after the value callbacks, so they win while they run.
    for (std::size_t i = 0; i < punch_count; ++i) step_punch(punches_[i], scaled_dt);
    advancing_ = false;
    compact();
}

void Tweens::step_value(std::size_t i, float scaled_dt, float real_dt) {
    if (values_[i].dead) return;
    SceneObject* obj = values_[i].target.get();
    if (gone(obj)) {
        values_[i].dead = true;  // dies with its target, silently
        return;
    }
    if (!obj->active_in_hierarchy()) return;  // paused, t kept
    ValueTween& tw = values_[i];
    tw.t += tw.unscaled ? real_dt : scaled_dt;
    const bool done = tw.duration <= 0 || tw.t >= tw.duration;
    // The finished case gives exactly `to` and keeps a zero duration out of the division. From 10
    // to 20 over 2 seconds, linear, t = 0.5 gives 12.5.
    const float v = done ? tw.to : tw.from + (tw.to - tw.from) * ease_value(tw.ease, tw.t / tw.duration);
    // Copies: the callbacks may grow values_ and move the entry.
    const std::string on_update = tw.on_update;
    const std::string on_complete = tw.on_complete;
    deliver(*obj, on_update, Value(v));
    if (!done || values_[i].dead) return;  // stopped from on_update: no completion
    // Marked before on_complete, so running() is already false when that callback asks.
    values_[i].dead = true;
    if (!gone(obj)) deliver(*obj, on_complete, Value{});
}

void Tweens::step_punch(Punch& p, float dt) {
    if (p.dead) return;
    SceneObject* obj = p.target.get();
    if (gone(obj)) {
        p.dead = true;
        return;
    }
    if (!obj->active_in_hierarchy()) return;
    p.t += dt;
    if (p.duration <= 0 || p.t >= p.duration) {
        restore(p);
        return;
    }
    const float x = p.t / p.duration;
    // Starts and ends at zero. At x = 1/16 the sine peaks at 1 and the falloff is 15/16, so an
    // amount of 10 degrees tilts by 9.375.
    const float wobble = std::sin(2.f * std::numbers::pi_v<float> * kPunchCycles * x) * (1.f - x);
    obj->transform().set_local_euler(p.start_euler + p.amount * wobble);
}

void Tweens::compact() {
    if (advancing_) return;  // erased once the pass is over
    std::erase_if(values_, [](const ValueTween& tw) { return tw.dead; });
    std::erase_if(punches_, [](const Punch& p) { return p.dead; });
}

Tweens& tweens() {
    return world().require_subsystem<Tweens>();
}

// A Catmull-Rom spline: it passes through every point, with p0 and p3 shaping the tangents at p1
// and p2.
Vec3 path_point(std::span<const Vec3> points, float p) {
    const std::size_t n = points.size();
    if (n == 0) {
        log_once("path_point:empty", "path_point: a path needs at least one point; the origin is used");
        return Vec3{0.f};
    }
    if (n == 1) return points[0];
    p = std::isnan(p) ? 0.f : clamp01(p);
    const std::size_t segments = n - 1;
    if (p >= 1.f) return points[n - 1];
    // Each segment gets an equal share of p whatever its length: with 5 points, p = 0.6 gives s =
    // 2.4, so segment 2 at u = 0.4.
    const float s = p * static_cast<float>(segments);
    const std::size_t i = std::min(static_cast<std::size_t>(s), segments - 1);
    const float u = s - static_cast<float>(i);
    const Vec3 p1 = points[i];
    const Vec3 p2 = points[i + 1];
    if (u <= 0.f) return p1;
    // The ends lack a neighbour, so one is mirrored from the two points at hand; with just two
    // points the curve becomes a straight line.
    const Vec3 p0 = i == 0 ? 2.f * p1 - p2 : points[i - 1];
    const Vec3 p3 = i + 2 < n ? points[i + 2] : 2.f * p2 - p1;
    const float u2 = u * u;
    const float u3 = u2 * u;
    return 0.5f * ((2.f * p1) + (p2 - p0) * u + (2.f * p0 - 5.f * p1 + 4.f * p2 - p3) * u2 +
                   (3.f * p1 - p0 - 3.f * p2 + p3) * u3);
}

}  // namespace mf
