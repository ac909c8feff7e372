#pragma once
// Animation: the clip player. Each entry of `clips` becomes a named state
// with its own speed (negative plays backwards), time, weight, layer and wrap
// mode. States keep their values while the object is inactive.
//
// play(name) stops the other states on its layer; cross_fade(name, t) fades
// them out over t seconds and then stops them. Stopping rewinds. A name with
// no state is ignored (logged once), so optional clips need no checks.
#include <string>
#include <string_view>
#include <vector>

#include "engine/animation/animation_system.hpp"
#include "engine/animation/playback.hpp"
#include "engine/animation/pose.hpp"

namespace mf {

struct AnimationClipEntry {
    static constexpr const char* type_name = "AnimationClipEntry";
    static void reflect(RecordBuilder<AnimationClipEntry>& r);

    std::string name;
    std::string clip;  // content path, e.g. "animations/camera_jump.json"
    WrapMode wrap = WrapMode::Once;
    float speed = 1;
    int layer = 0;
};

// One named state. Pointers from Animation::state() stay valid for the
// component's life, but keep the name, not the pointer, across frames.
class AnimationState {
public:
    AnimationState(std::string name, Playback playback) : name_(std::move(name)), playback_(std::move(playback)) {}

    const std::string& name() const { return name_; }
    float length() const { return playback_.length(); }
    bool playing() const { return playback_.playing(); }

    float speed() const { return playback_.speed; }
    void set_speed(float s) { playback_.speed = s; }
    float weight() const { return playback_.weight; }
    void set_weight(float w) { playback_.weight = w; }
    int layer() const { return playback_.layer; }
    void set_layer(int l) { playback_.layer = l; }
    WrapMode wrap() const { return playback_.wrap; }
    void set_wrap(WrapMode w) { playback_.wrap = w; }
    float time() const { return playback_.time(); }
    void set_time(float t) { playback_.set_time(t); }
    float normalized_time() const { return playback_.normalized_time(); }
    void set_normalized_time(float n) { playback_.set_normalized_time(n); }

private:
    friend class Animation;
    std::string name_;
    Playback playback_;
    CurveTargets targets_;
};

class Animation : public AnimatedComponent {
public:
    static constexpr const char* type_name = "Animation";
    static void reflect(TypeBuilder<Animation>& t);

    std::vector<AnimationClipEntry> clips;
    bool play_automatically = false;  // plays the first entry when the component first starts

    // False when there is no such state.
    bool play(const std::string& name);
    bool cross_fade(const std::string& name, float seconds);
    void stop(const std::string& name);
    void stop_all();
    void rewind(const std::string& name);
    void rewind_all();
    bool is_playing() const;
    bool is_playing(const std::string& name) const;
    bool has(const std::string& name) const;
    // nullptr when there is no such state (not logged).
    AnimationState* state(std::string_view name);
    const std::vector<AnimationState>& states();

    void on_enable() override;
    void on_first_frame() override;
    void animate(float dt) override;

private:
    // States are built from `clips` on first use, after scene data or code filled it.
    void build_states() const;
    // The state, or nullptr after logging the missing name once.
    AnimationState* require(std::string_view name);
    AnimationState* find(std::string_view name) const;

    mutable std::vector<AnimationState> states_;
    PoseBlender blender_;  // kept between frames, so a pass allocates nothing
    mutable bool built_ = false;
};

}  // namespace mf
