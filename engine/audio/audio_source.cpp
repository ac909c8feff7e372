/*
 * Plays one main voice through the stopped, playing and paused states, with a list of independent
 * one-shot voices beside it. The starting calls first pass can_start, then set up a voice or a
 * scheduled time and call track, which lists the source with the world's AudioSystem. From then on
 * advance moves the voices along the audio clock, starts a scheduled voice when its time comes and
 * drops those that have ended. Without that system a source can change state, but its voices do
 * not move.
 */
#include "engine/audio/audio_source.hpp"

#include <algorithm>
#include <cmath>

#include "engine/audio/audio_system.hpp"
#include "engine/base/log.hpp"
#include "engine/core/world.hpp"

namespace mf {

namespace {

// "Root/Child/Grandchild", written straight into the record.
void append_path(const SceneObject& o, RecordText& out) {
    if (const SceneObject* parent = o.parent()) {
        append_path(*parent, out);
        out.append("/");
    }
    out.append(o.name());
}

RecordText path_text(const SceneObject& o) {
    RecordText t;
    append_path(o, t);
    return t;
}

}  // namespace

void AudioSource::reflect(TypeBuilder<AudioSource>& t) {
    t.field("clip", &AudioSource::clip_)
        .field("volume", &AudioSource::volume)
        .field("pitch", &AudioSource::pitch)
        .field("loop", &AudioSource::loop)
        .field("play_on_awake", &AudioSource::play_on_awake)
        .field("spatial_blend", &AudioSource::spatial_blend)
        .field("min_distance", &AudioSource::min_distance)
        .field("max_distance", &AudioSource::max_distance)
        .field("rolloff", &AudioSource::rolloff)
        .field("stereo_pan", &AudioSource::stereo_pan)
        .field("doppler_level", &AudioSource::doppler_level)
        .field("bypass_effects", &AudioSource::bypass_effects)
        .field("ignore_listener_volume", &AudioSource::ignore_listener_volume);
    t.method("play", &AudioSource::play, expose_calls)
        .method("pause", &AudioSource::pause, expose_calls)
        .method("unpause", &AudioSource::unpause, expose_calls)
        .method("stop", &AudioSource::stop, expose_calls);
}

void AudioSource::set_clip(AssetRef clip) {
    // Setting the same clip again leaves a running voice and a pending schedule alone.
    if (clip == clip_) return;
    clip_ = std::move(clip);
    scheduled_at_.reset();
    stop_main();
}

void AudioSource::play() {
    // Cleared before the check, so even a refused play cancels a pending scheduled start.
    scheduled_at_.reset();
    if (!can_start(clip_, "play")) return;
    start_main();
    track();
}

void AudioSource::pause() {
    // Only the state changes: advance skips a paused main voice, which keeps its position, while
    // one-shots run on.
    if (state_ == State::playing) state_ = State::paused;
}

void AudioSource::unpause() {
    if (state_ == State::paused) state_ = State::playing;
}

void AudioSource::stop() {
    scheduled_at_.reset();
    stop_main();
    one_shots_.clear();
}

void AudioSource::play_one_shot(AssetRef clip, float volume_scale) {
    if (!can_start(clip, "play_one_shot")) return;
    // Negative or non-finite scales become 0, but there is no upper limit: 2.5 stays 2.5.
    const float scale = std::isfinite(volume_scale) ? std::max(volume_scale, 0.f) : 0.f;
    one_shots_.push_back(Voice::start(clip_info(clip), safe_pitch(), scale));
    ++started_voices_;
    track();
    if (AudioSystem* sys = object().world().subsystem<AudioSystem>())
        sys->record(AudioSystem::OneShotRecord{path_text(object()), RecordText(clip.name), scale, sys->audio_time()});
}

void AudioSource::play_scheduled(double audio_time) {
    // Unlike play, a refused call changes nothing, so an earlier schedule stays in force. An
    // accepted one silences the main voice until the new time.
    if (!can_start(clip_, "play_scheduled")) return;
    stop_main();
    scheduled_at_ = audio_time;
    track();
    if (AudioSystem* sys = object().world().subsystem<AudioSystem>())
        sys->record(AudioSystem::ScheduleRecord{path_text(object()), RecordText(clip_.name), audio_time});
}

void AudioSource::on_enable() {
    if (play_on_awake) play();
}

// Covers both the component being disabled and its object going inactive.
void AudioSource::on_disable() { stop(); }

void AudioSource::advance(double from, double to) {
    const double dt = to - from;
    const float p = safe_pitch();
    // The clip field can also be written by scene data or the console, which
    // bypasses set_clip: the main voice belongs to the clip it started with.
    if (state_ != State::stopped && main_.clip != clip_.name) stop_main();

    if (scheduled_at_ && to >= *scheduled_at_) {
        // Start at the scheduled moment inside this step, not at its end.
        const double lead = std::clamp(to - *scheduled_at_, 0.0, dt);
        scheduled_at_.reset();
        // The clip may have been cleared since the call was accepted; the schedule is then simply
        // dropped.
        if (!clip_.empty()) {
            start_main();
            // A clip shorter than the lead ends within this same step. The other branch is
            // skipped, so a voice started here is not advanced twice.
            if (!main_.advance(lead, p, loop)) stop_main();
        }
    } else if (state_ == State::playing) {
        if (!main_.advance(dt, p, loop)) stop_main();
    }
    // One-shots never loop.
    std::erase_if(one_shots_, [&](Voice& v) { return !v.advance(dt, p, false); });
}

// A NaN or infinite pitch becomes 0, which holds the position instead of spoiling it.
float AudioSource::safe_pitch() const { return std::isfinite(pitch) ? pitch : 0.f; }

// Warnings are keyed by object path and call name, so a script that retries every frame logs each
// problem once.
bool AudioSource::can_start(const AssetRef& clip, const char* what) const {
    if (!live()) {
        log_once(fmt::format("audio-off:{}:{}", object().path(), what),
                 fmt::format("{} on the disabled or inactive AudioSource of '{}' is ignored", what, object().path()));
        return false;
    }
    if (clip.empty()) {
        log_once(fmt::format("audio-noclip:{}:{}", object().path(), what),
                 fmt::format("{} on the AudioSource of '{}' has no clip", what, object().path()));
        return false;
    }
    return true;
}

ClipInfo AudioSource::clip_info(const AssetRef& clip) const {
    if (const AudioSystem* sys = object().world().subsystem<AudioSystem>()) return sys->clips().info(clip.name);
    return {clip.name, AudioClips::default_length, nullptr};
}

// Leaves scheduled_at_ alone; both callers clear it first, or the voice would start a second time.
void AudioSource::start_main() {
    main_ = Voice::start(clip_info(clip_), safe_pitch());
    state_ = State::playing;
    ++started_voices_;
}

// The old voice keeps its clip name, which is harmless because advance compares it only when the
// state is not stopped.
void AudioSource::stop_main() {
    state_ = State::stopped;
    main_.position = 0;
}

void AudioSource::track() {
    // Prevents listing the source twice. With no system the flag stays false, so the next start
    // tries again.
    if (tracked_) return;
    if (AudioSystem* sys = object().world().subsystem<AudioSystem>()) {
        sys->track(*this);
        tracked_ = true;
    } else {
        log_once("audio-nosystem", "no AudioSystem in this world; audio sources will not advance");
    }
}

float effective_volume(const AudioSource& source) {
    // Volume 0.8 with a world volume of 0.5 gives 0.4, or 0.8 when the source ignores the
    // listener. A non-finite volume is silent.
    const float v = std::isfinite(source.volume) ? std::clamp(source.volume, 0.f, 1.f) : 0.f;
    return source.ignore_listener_volume ? v : v * source.object().world().audio_volume();
}

}  // namespace mf
