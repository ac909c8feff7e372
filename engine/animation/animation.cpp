/*
 * Plays clips by name on one object. A list of states is built from `clips` the first time a state
 * is looked up or listed, and it is not rebuilt, so later edits to `clips` have no effect. Playing
 * and fading only change playback values; the pose is written in animate(), which steps the
 * playing states, blends them by layer and weight, and then sends the events they crossed.
 * Enabling the component puts it on the animation system's list, which leads to animate() being
 * called.
 */
#include "engine/animation/animation.hpp"

#include <algorithm>

#include "engine/base/log.hpp"
#include "engine/core/object.hpp"

namespace mf {

void AnimationClipEntry::reflect(RecordBuilder<AnimationClipEntry>& r) {
    r.field("name", &AnimationClipEntry::name)
        .field("clip", &AnimationClipEntry::clip)
        .field("wrap", &AnimationClipEntry::wrap)
        .field("speed", &AnimationClipEntry::speed)
        .field("layer", &AnimationClipEntry::layer);
}

void Animation::reflect(TypeBuilder<Animation>& t) {
    t.field("clips", &Animation::clips).field("play_automatically", &Animation::play_automatically);
    t.method("play", &Animation::play, expose_calls)
        .method("cross_fade", &Animation::cross_fade, expose_calls)
        .method("stop", &Animation::stop, expose_calls)
        .method("rewind", &Animation::rewind, expose_calls);
}

void Animation::build_states() const {
    if (built_) return;
    // Set before the loop because find() below calls back into build_states(); set afterwards,
    // that call would recurse without end.
    built_ = true;
    ClipLibrary& lib = const_cast<Animation*>(this)->library();
    for (const AnimationClipEntry& e : clips) {
        std::string error;
        auto clip = lib.clip(e.clip, &error);
        // A failed clip leaves no state behind, so playing its name later is treated like any
        // unknown name.
        if (!clip) {
            log_once("anim-clip:" + e.clip, "[animation] " + object().path() + ": state '" + e.name + "': " + error);
            continue;
        }
        // The first entry to load under a name keeps it.
        if (find(e.name)) {
            log_once("anim-dup:" + object().path() + ":" + e.name,
                     "[animation] " + object().path() + ": duplicate state '" + e.name + "'");
            continue;
        }
        Playback p(std::move(clip));
        p.wrap = e.wrap;
        p.speed = e.speed;
        p.layer = e.layer;
        states_.emplace_back(e.name, std::move(p));
    }
}

AnimationState* Animation::find(std::string_view name) const {
    build_states();
    for (AnimationState& s : states_)
        if (s.name_ == name) return &s;
    return nullptr;
}

AnimationState* Animation::require(std::string_view name) {
    AnimationState* s = find(name);
    if (!s)
        log_once("anim-missing:" + object().path() + ":" + std::string(name),
                 "[animation] " + object().path() + ": no animation state '" + std::string(name) + "'");
    return s;
}

bool Animation::play(const std::string& name) {
    AnimationState* s = require(name);
    if (!s) return false;
    // The name was resolved first, so an unknown one leaves the layer playing as it was. States on
    // other layers go on.
    for (AnimationState& other : states_)
        if (&other != s && other.layer() == s->layer()) other.playback_.stop();
    s->playback_.start();
    return true;
}

bool Animation::cross_fade(const std::string& name, float seconds) {
    if (seconds <= 0) return play(name);
    AnimationState* s = require(name);
    if (!s) return false;
    for (AnimationState& other : states_)
        if (&other != s && other.layer() == s->layer() && other.playing()) other.playback_.fade_to(0, seconds, true);
    Playback& p = s->playback_;
    // A state that was not playing rises from nothing.
    const float from = p.playing() ? p.weight : 0.f;
    // The old weight is read before start() and put back after it, so a state caught fading out at
    // 0.4 climbs from 0.4 to 1 instead of jumping.
    p.start();
    p.weight = from;
    p.fade_to(1, seconds, false);
    return true;
}

void Animation::stop(const std::string& name) {
    if (AnimationState* s = require(name)) s->playback_.stop();
}

void Animation::stop_all() {
    build_states();
    for (AnimationState& s : states_) s.playback_.stop();
}

void Animation::rewind(const std::string& name) {
    if (AnimationState* s = require(name)) s->playback_.rewind();
}

void Animation::rewind_all() {
    build_states();
    for (AnimationState& s : states_) s.playback_.rewind();
}

bool Animation::is_playing() const {
    build_states();
    return std::any_of(states_.begin(), states_.end(), [](const AnimationState& s) { return s.playing(); });
}

bool Animation::is_playing(const std::string& name) const {
    const AnimationState* s = find(name);
    return s && s->playing();
}

bool Animation::has(const std::string& name) const { return find(name) != nullptr; }

AnimationState* Animation::state(std::string_view name) { return find(name); }

const std::vector<AnimationState>& Animation::states() {
    build_states();
    return states_;
}

void Animation::on_enable() { track(); }

void Animation::on_first_frame() {
    // Only the first entry is tried: if its clip failed to load, nothing starts.
    if (play_automatically && !clips.empty()) play(clips.front().name);
}

void Animation::animate(float dt) {
    build_states();
    std::vector<std::string> events;
    PoseBlender& blender = blender_;
    SceneObject& root = object();
    for (AnimationState& s : states_) {
        if (!s.playing()) continue;
        // Playing is not tested again after the step, so a state that reaches its end here still
        // adds its sample to this frame's pose.
        s.playback_.step(dt, events);
        blender.add(root, *s.playback_.clip(), s.targets_, s.playback_.sample_time(), s.playback_.weight, s.layer());
    }
    blender.apply([](int) { return 1.f; });
    for (AnimationState& s : states_) s.playback_.end_frame();
    // Sent last, since a handler may play or stop states here, or take the object away; by now the
    // pose is written and states_ is no longer being walked.
    send_events(events);
}

}  // namespace mf
