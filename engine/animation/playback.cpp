/*
 * Runs one clip through time and reports the events it passes. Each frame, step() moves the fade
 * and the time and sets the sample time, the caller reads the pose there, and end_frame() then
 * carries out a stop that step() only marked as pending. time_ is the playing position and may run
 * past the clip, while sample_ is where the curves are read.
 */
#include "engine/animation/playback.hpp"

#include <algorithm>
#include <cmath>

#include "engine/math/math.hpp"

namespace mf {

namespace {
// A tiny looping clip at a big delta must not flood the frame with events.
constexpr int kMaxEventsPerStep = 256;
}  // namespace

void Playback::set_time(float t) {
    time_ = t;
    sample_ = t;
    include_start_ = true;
}

float Playback::normalized_time() const {
    const float len = length();
    return len > 0 ? time_ / len : 0.f;
}

void Playback::set_normalized_time(float n) { set_time(n * length()); }

// Only a start from rest counts the current time as not yet passed, so calling this on a playing
// state repeats no event. It also cancels a stop still waiting for end_frame().
void Playback::start() {
    if (!playing_) include_start_ = true;
    playing_ = true;
    weight = 1;
    fading_ = false;
    stop_pending_ = false;
}

void Playback::stop() {
    playing_ = false;
    fading_ = false;
    stop_pending_ = false;
    rewind();
}

void Playback::fade_to(float target, float seconds, bool stop_at_zero) {
    stop_pending_ = false;
    if (seconds <= 0) {
        weight = target;
        fading_ = false;
        if (stop_at_zero && target <= 0) stop();
        return;
    }
    fading_ = true;
    fade_target_ = target;
    // Weight per second: going from 1 to 0.2 in 0.4 seconds gives a rate of 2.
    fade_rate_ = std::abs(target - weight) / seconds;
    stop_at_zero_ = stop_at_zero;
}

void Playback::collect_events(float from, float to, std::vector<std::string>& events) const {
    if (!clip_ || clip_->events.empty() || from == to) return;
    const bool forward = to > from;
    const float len = clip_->length;
    // Crossing a time means passing it; the start point counts only right
    // after a start, so a frame boundary never fires an event twice.
    const auto crossed = [&](float t) {
        if (forward) return (include_start_ ? t >= from : t > from) && t <= to;
        return (include_start_ ? t <= from : t < from) && t >= to;
    };
    std::vector<std::pair<float, const std::string*>> hits;
    if (wrap == WrapMode::Loop) {
        const float lo = std::min(from, to), hi = std::max(from, to);
        for (const ClipEvent& e : clip_->events) {
            // k numbers the cycles, starting with the last occurrence at or before lo. With length
            // 2, an event at 0.5 and a step from 3.8 to 4.6, k = 1 gives 2.5, not crossed, and k =
            // 2 gives 4.5, crossed.
            for (float k = std::floor((lo - e.time) / len); e.time + k * len <= hi; k += 1) {
                const float t = e.time + k * len;
                if (crossed(t)) hits.emplace_back(t, &e.name);
                if (hits.size() >= kMaxEventsPerStep) break;
            }
        }
    } else {
        for (const ClipEvent& e : clip_->events)
            if (crossed(e.time)) hits.emplace_back(e.time, &e.name);
    }
    // Hits were gathered event by event, so they are put in crossing order here, latest first when
    // playing backwards.
    std::stable_sort(hits.begin(), hits.end(), [forward](const auto& a, const auto& b) {
        return forward ? a.first < b.first : a.first > b.first;
    });
    for (const auto& h : hits) events.push_back(*h.second);
}

void Playback::step(float dt, std::vector<std::string>& events) {
    if (!playing_) return;
    if (fading_) {
        weight = move_towards(weight, fade_target_, fade_rate_ * dt);
        if (weight == fade_target_) {
            fading_ = false;
            if (stop_at_zero_ && fade_target_ <= 0) stop_pending_ = true;
        }
    }
    const float len = length();
    const float from = time_;
    float to = from + dt * speed;
    if (len <= 0) {
        sample_ = 0;
        include_start_ = false;
        return;
    }
    if (wrap == WrapMode::Once) {
        // The end pose is written, then the state stops and rewinds.
        if ((speed > 0 && to >= len) || (speed < 0 && to <= 0)) {
            // Clamped before events are collected, so one placed exactly at the end still fires.
            to = std::clamp(to, 0.f, len);
            stop_pending_ = true;
        }
    }
    // Needs the unwrapped end time, so it comes before the wrap below, and before include_start_
    // is cleared.
    collect_events(from, to, events);
    include_start_ = false;
    switch (wrap) {
        case WrapMode::Once:
        case WrapMode::HoldEnd:
            time_ = to;
            sample_ = std::clamp(to, 0.f, len);
            break;
        case WrapMode::Loop:
            sample_ = repeat(to, len);
            time_ = keep_cycles ? to : sample_;
            break;
    }
}

float Playback::sample_time() const { return sample_; }

void Playback::end_frame() {
    if (stop_pending_) stop();
}

}  // namespace mf
