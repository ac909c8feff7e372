/*
 * Plays the engine's voices through an OpenAL device by copying their state across on each sync. A
 * sync places the listener, marks the known outputs unseen, then walks the live sources: a voice
 * id met for the first time gets an AL source and a shared buffer, and its gain, pitch, position
 * and play state are sent again on later syncs. Outputs still unseen at the end go back to the
 * pool. The AL calls act on whichever context is current, so open has to make one current first.
 * The device can also supply the time step, which otherwise falls back to the frame's delta.
 */
#include "engine/audio/openal_backend.hpp"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "engine/audio/audio_clips.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/core/error.hpp"
#include "engine/base/log.hpp"
#include "engine/core/world.hpp"
#include "engine/render/camera.hpp"

namespace mf {

namespace {

// Upper bound on the pool even when the device offers more: 255 mono sources give a limit of 128,
// while 32 give 32.
constexpr std::size_t kMaxSources = 128;

// The engine is left-handed (+Z forward); OpenAL is right-handed. Mirroring Z
// keeps +X on the listener's right.
void to_al(Vec3 v, ALfloat out[3]) {
    out[0] = v.x;
    out[1] = v.y;
    out[2] = -v.z;
}

}  // namespace

std::unique_ptr<OpenAlBackend> OpenAlBackend::open(std::string* error) {
    // The constructor is private, so make_unique cannot reach it. An early return below destroys a
    // half-built object, which is why the destructor checks context_ first.
    std::unique_ptr<OpenAlBackend> backend(new OpenAlBackend());
    backend->device_.reset(alcOpenDevice(nullptr));
    if (!backend->device_) {
        set_error(error, "no OpenAL device could be opened");
        return nullptr;
    }
    ALCdevice* device = backend->device_.get();
    backend->context_.reset(alcCreateContext(device, nullptr));
    if (!backend->context_ || !alcMakeContextCurrent(backend->context_.get())) {
        set_error(error, "the OpenAL device gave no context");
        return nullptr;
    }
    if (alcIsExtensionPresent(device, "ALC_SOFT_device_clock")) {
        backend->get_int64_ = reinterpret_cast<LPALCGETINTEGER64VSOFT>(alcGetProcAddress(device, "alcGetInteger64vSOFT"));
        // Reads the clock once now, so that the first clock_step measures from this moment and not
        // from zero.
        if (backend->get_int64_) backend->get_int64_(device, ALC_DEVICE_CLOCK_SOFT, 1, &backend->last_clock_ns_);
    }
    ALCint mono = 0;
    alcGetIntegerv(device, ALC_MONO_SOURCES, 1, &mono);
    if (mono > 0) backend->source_limit_ = std::min<std::size_t>(static_cast<std::size_t>(mono), kMaxSources);

    // Context-wide model, in force when the per-source extension is absent; with the extension
    // enabled, apply chooses a model for each spatial source.
    alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
    alDopplerFactor(0);  // doppler levels are kept on sources but not simulated
    backend->source_distance_model_ = alIsExtensionPresent("AL_EXT_source_distance_model");
    if (backend->source_distance_model_) alEnable(AL_SOURCE_DISTANCE_MODEL);
    alGetError();
    return backend;
}

OpenAlBackend::~OpenAlBackend() {
    if (!context_) return;
    // Sources and buffers belong to this context; another world may have made its own current.
    alcMakeContextCurrent(context_.get());
    // release moves the sources in use into free_sources_, so the single delete after it covers
    // the whole pool. Sources go before buffers because AL refuses to delete a buffer that is
    // still attached to a source.
    for (auto& [id, out] : voices_) release(out);
    if (!free_sources_.empty()) alDeleteSources(static_cast<ALsizei>(free_sources_.size()), free_sources_.data());
    for (auto& [key, b] : buffers_) alDeleteBuffers(1, &b.buffer);
}

std::string OpenAlBackend::description() const {
    const ALCchar* device_name = alcGetString(device_.get(), ALC_DEVICE_SPECIFIER);
    return fmt::format("OpenAL on '{}' ({} sources, {} clock{})", device_name ? device_name : "?", source_limit_,
                       get_int64_ ? "device" : "frame",
                       source_distance_model_ ? ", linear roll-off" : "");
}

double OpenAlBackend::clock_step(double real_dt) {
    if (!get_int64_) return real_dt;
    ALCint64SOFT now = 0;
    get_int64_(device_.get(), ALC_DEVICE_CLOCK_SOFT, 1, &now);
    // The device counts nanoseconds: 1,000,000,000 followed by 1,016,000,000 gives 0.016 s. A
    // reading that goes backwards gives 0, and last_clock_ns_ keeps the higher value so the same
    // stretch is not counted twice.
    const double step = static_cast<double>(std::max<ALCint64SOFT>(now - last_clock_ns_, 0)) * 1e-9;
    last_clock_ns_ = std::max(now, last_clock_ns_);
    return step;
}

void OpenAlBackend::sync(World& world, std::span<const Handle<AudioSource>> sources, const AudioClips& clips) {
    place_listener(world);
    for (auto& [id, out] : voices_) out.seen = false;
    for (const Handle<AudioSource>& h : sources) {
        const AudioSource* src = h.get();
        // Voices of a source that is gone or no longer live stay unseen, so the loop at the end
        // releases them in this same sync.
        if (!src || !src->live()) continue;
        // A paused main voice still counts as seen and keeps its AL source, which is what lets it
        // resume in place.
        if (src->state() != AudioSource::State::stopped) update_voice(*src, src->main_voice(), true, clips);
        for (const Voice& v : src->one_shots()) update_voice(*src, v, false, clips);
    }
    // Voices the state machine dropped: stopped, restarted, ended or cut.
    for (auto it = voices_.begin(); it != voices_.end();) {
        if (it->second.seen) {
            ++it;
            continue;
        }
        // Must come before the erase: the map entry holds the only copy of the AL source id, and a
        // lost id would still count against source_limit_.
        release(it->second);
        it = voices_.erase(it);
    }
}

void OpenAlBackend::place_listener(World& world) {
    // The world's volume is applied per source (some sources ignore it).
    alListenerf(AL_GAIN, 1.f);
    ALfloat pos[3] = {0, 0, 0};
    // Three floats of forward, then three of up, already in AL axes: -Z here is the engine's +Z.
    ALfloat orientation[6] = {0, 0, -1, 0, 1, 0};
    // With no camera the listener stays at the origin looking down +Z.
    if (const Camera* cam = main_camera(world)) {
        const Transform& t = cam->object().transform();
        to_al(t.position(), pos);
        to_al(t.forward(), orientation);
        to_al(t.up(), orientation + 3);
    }
    alListenerfv(AL_POSITION, pos);
    alListenerfv(AL_ORIENTATION, orientation);
}

void OpenAlBackend::update_voice(const AudioSource& src, const Voice& voice, bool main, const AudioClips& clips) {
    auto it = voices_.find(voice.id);
    // The entry is stored even when no AL source was obtained, so a failed voice is found here on
    // the next sync and not started again.
    if (it == voices_.end()) it = voices_.emplace(voice.id, start_output(src, voice, main, clips)).first;
    it->second.seen = true;
    if (it->second.source) apply(src, voice, main, it->second);
}

OpenAlBackend::Output OpenAlBackend::start_output(const AudioSource& src, const Voice& voice, bool main,
                                                  const AudioClips& clips) {
    Output out;
    const std::shared_ptr<const ClipData> data = clips.data(voice.clip);
    if (!data) {
        log_once(fmt::format("audio-nodata:{}", voice.clip),
                 fmt::format("audio clip '{}' has no samples; it plays silently", voice.clip));
        return out;
    }
    const ALuint buffer = buffer_for(data);
    if (!buffer) return out;
    out.source = take_source();
    if (!out.source) {
        log_once("audio-nosources", "audio: every OpenAL source is busy; new voices are dropped");
        return out;
    }
    // AL accepts a new buffer only on a source that is not playing or paused; release stops
    // sources before pooling them, so a reused one qualifies.
    alSourcei(out.source, AL_BUFFER, static_cast<ALint>(buffer));
    // A scheduled start lands part-way into its frame: begin where the voice already is.
    const float p = src.pitch;
    // With negative pitch the offset is taken from the clip's other end, since the device plays
    // forwards: length 2 and position 1.5 give 0.5.
    const double offset = p < 0 ? voice.length - voice.position : voice.position;
    if (main && offset > 0 && offset < voice.length) alSourcef(out.source, AL_SEC_OFFSET, static_cast<ALfloat>(offset));
    return out;
}

void OpenAlBackend::apply(const AudioSource& src, const Voice& voice, bool main, Output& out) {
    const ALuint s = out.source;
    alSourcef(s, AL_GAIN, effective_volume(src) * voice.volume_scale);
    // A pitch that is NaN or infinite becomes 0 and so holds the voice.
    const float pitch = std::isfinite(src.pitch) ? src.pitch : 0.f;
    if (pitch < 0)
        log_once(fmt::format("audio-negpitch:{}", src.object().path()),
                 fmt::format("negative pitch on the AudioSource of '{}' plays forwards at {}", src.object().path(), -pitch));
    if (pitch != 0) alSourcef(s, AL_PITCH, std::fabs(pitch));
    alSourcei(s, AL_LOOPING, main && src.loop ? AL_TRUE : AL_FALSE);

    ALfloat pos[3];
    if (src.spatial_blend <= 0) {
        // 2-D: a point on a circle around the listener's head gives the pan.
        const float pan = std::isfinite(src.stereo_pan) ? std::clamp(src.stereo_pan, -1.f, 1.f) : 0.f;
        alSourcei(s, AL_SOURCE_RELATIVE, AL_TRUE);
        alSourcef(s, AL_ROLLOFF_FACTOR, 0);
        pos[0] = pan;
        pos[1] = 0;
        // Keeps the point at distance 1, in AL axes: pan 0 is straight ahead at (0, 0, -1), pan
        // 0.6 gives (0.6, 0, -0.8) and pan 1 is fully right.
        pos[2] = -std::sqrt(1 - pan * pan);
    } else {
        // The reference distance stays above zero and the maximum never drops below it: min 5 with
        // max 2 gives 5 and 5.
        const float ref = std::max(std::isfinite(src.min_distance) ? src.min_distance : 1.f, 0.01f);
        const float far = std::max(std::isfinite(src.max_distance) ? src.max_distance : ref, ref);
        alSourcei(s, AL_SOURCE_RELATIVE, AL_FALSE);
        alSourcef(s, AL_ROLLOFF_FACTOR, 1);
        alSourcef(s, AL_REFERENCE_DISTANCE, ref);
        alSourcef(s, AL_MAX_DISTANCE, far);
        if (source_distance_model_) {
            alSourcei(s, AL_DISTANCE_MODEL,
                      src.rolloff == Rolloff::linear ? AL_LINEAR_DISTANCE_CLAMPED : AL_INVERSE_DISTANCE_CLAMPED);
        } else if (src.rolloff == Rolloff::linear) {
            log_once("audio-nolinear", "audio: this OpenAL has no per-source distance model; linear roll-off plays as logarithmic");
        }
        to_al(src.object().transform().position(), pos);
    }
    alSourcefv(s, AL_POSITION, pos);

    // Pitch 0 holds the voice: AL refuses a zero pitch, so it is paused instead.
    const bool want_playing = pitch != 0 && (!main || src.state() == AudioSource::State::playing);
    // The device's own state decides whether a call is needed, so a voice that is already playing
    // is not restarted by a second alSourcePlay.
    ALint state = AL_INITIAL;
    alGetSourcei(s, AL_SOURCE_STATE, &state);
    if (want_playing && state != AL_PLAYING) {
        // A voice that ran out on the device a moment before the state machine
        // noticed stays quiet rather than starting over.
        if (!out.started || state == AL_PAUSED) alSourcePlay(s);
        out.started = true;
    } else if (!want_playing && state == AL_PLAYING) {
        alSourcePause(s);
    }
}

ALuint OpenAlBackend::buffer_for(const std::shared_ptr<const ClipData>& data) {
    // Keyed by the sample data's address, so voices that share a clip share one buffer, which
    // lives until the backend is destroyed.
    if (const auto it = buffers_.find(data.get()); it != buffers_.end()) return it->second.buffer;
    ALenum format = 0;
    if (data->channels == 1) format = AL_FORMAT_MONO16;
    else if (data->channels == 2) format = AL_FORMAT_STEREO16;
    ALuint buffer = 0;
    if (format) {
        // Clears any older error, so the check below reports only on this upload.
        alGetError();
        alGenBuffers(1, &buffer);
        alBufferData(buffer, format, data->samples.data(), static_cast<ALsizei>(data->samples.size() * sizeof(std::int16_t)),
                     data->sample_rate);
        if (alGetError() != AL_NO_ERROR) {
            alDeleteBuffers(1, &buffer);
            buffer = 0;
        }
    }
    if (!buffer) log_engine("audio: a clip with {} channels could not be uploaded", data->channels);
    // Remembered even when it failed, so the upload is not retried every frame.
    buffers_.emplace(data.get(), Buffer{data, buffer});
    return buffer;
}

ALuint OpenAlBackend::take_source() {
    if (!free_sources_.empty()) {
        const ALuint s = free_sources_.back();
        free_sources_.pop_back();
        return s;
    }
    // Returning 0 tells start_output to drop the voice. Sources are not deleted while the backend
    // lives, so sources_made_ only grows.
    if (sources_made_ >= source_limit_) return 0;
    alGetError();
    ALuint s = 0;
    alGenSources(1, &s);
    if (alGetError() != AL_NO_ERROR) return 0;
    ++sources_made_;
    return s;
}

void OpenAlBackend::release(Output& out) {
    if (!out.source) return;
    alSourceStop(out.source);
    alSourcei(out.source, AL_BUFFER, 0);
    free_sources_.push_back(out.source);
    // Makes a second release of the same output do nothing, so an id cannot enter the pool twice.
    out.source = 0;
}

}  // namespace mf
