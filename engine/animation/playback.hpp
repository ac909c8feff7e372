#pragma once
// The running side of one clip: its time, speed, weight and fade, and which
// events it crossed this frame. Shared by the clip player's named states and
// the controller's states.
#include <memory>
#include <utility>
#include <string>
#include <vector>

#include "engine/animation/clip.hpp"
#include "engine/core/types.hpp"

namespace mf {

// Once: stops at its end and rewinds. Loop: wraps. HoldEnd: keeps playing
// on its end pose while time runs on past it.
enum class WrapMode { Once, Loop, HoldEnd };

template <>
struct EnumNames<WrapMode> {
    static constexpr std::pair<const char*, int> values[] = {{"Once", 0}, {"Loop", 1}, {"HoldEnd", 2}};
};

class Playback {
public:
    Playback() = default;
    explicit Playback(std::shared_ptr<const Clip> clip) : clip_(std::move(clip)) {}

    const Clip* clip() const { return clip_.get(); }
    float length() const { return clip_ ? clip_->length : 0.f; }

    WrapMode wrap = WrapMode::Once;
    float speed = 1;
    float weight = 1;
    int layer = 0;
    // Looping time normally wraps into [0, length); controllers keep the
    // cycle count so exit times can count loops.
    bool keep_cycles = false;

    bool playing() const { return playing_; }
    float time() const { return time_; }
    void set_time(float t);
    float normalized_time() const;
    void set_normalized_time(float n);

    // Starts (or keeps) playing at full weight from the current time.
    void start();
    // Stops at once and rewinds.
    void stop();
    void rewind() { set_time(0); }
    // Moves the weight to `target` over `seconds`; at zero it stops.
    void fade_to(float target, float seconds, bool stop_at_zero);
    bool fading() const { return fading_; }

    // Advances by a positive scaled delta: time, wrap and fade. Crossed event
    // names are appended in crossing order.
    void step(float dt, std::vector<std::string>& events);
    // Where the curves are read this frame.
    float sample_time() const;
    // Ends the frame: a Once state that reached its end, or a state that
    // faded out, stops here, after its last pose was written.
    void end_frame();

private:
    void collect_events(float from, float to, std::vector<std::string>& events) const;

    std::shared_ptr<const Clip> clip_;
    float time_ = 0;
    bool playing_ = false;
    // Events exactly at the start time fire on the first step after a start
    // or a time write.
    bool include_start_ = true;
    bool fading_ = false;
    float fade_target_ = 1;
    float fade_rate_ = 0;
    bool stop_at_zero_ = false;
    bool stop_pending_ = false;
    float sample_ = 0;
};

}  // namespace mf
