#include "engine/audio/audio_system.hpp"

#include "engine/audio/audio_source.hpp"
#include "engine/audio/openal_backend.hpp"
#include "engine/base/log.hpp"
#include "engine/core/world.hpp"

namespace mf {

namespace {
template <class T>
void keep_newest(std::vector<T>& list, T item) {
    if (list.size() >= AudioSystem::record_limit) list.erase(list.begin());
    list.push_back(std::move(item));
}
}  // namespace

AudioSystem::AudioSystem() : backend_(std::make_unique<NullAudioBackend>()) {
    one_shots_.reserve(record_limit);
    schedules_.reserve(record_limit);
}
AudioSystem::~AudioSystem() = default;

bool AudioSystem::use_openal() {
    if (dynamic_cast<const OpenAlBackend*>(backend_.get())) return true;  // one device is enough
    std::string error;
    auto openal = OpenAlBackend::open(&error);
    if (!openal) {
        log_engine("audio: {}; staying silent", error);
        return false;
    }
    log_engine("audio: {}", openal->description());
    backend_ = std::move(openal);
    return true;
}

void AudioSystem::use_null_backend() { backend_ = std::make_unique<NullAudioBackend>(); }

void AudioSystem::track(AudioSource& source) { tracked_.emplace_back(&source); }

void AudioSystem::record(OneShotRecord r) { keep_newest(one_shots_, std::move(r)); }
void AudioSystem::record(ScheduleRecord r) { keep_newest(schedules_, std::move(r)); }

void AudioSystem::present(World& world) {
    const double from = audio_time_;
    // The backend's clock is read every frame, frozen or not, so thawing does not jump.
    const double step = backend_->clock_step(world.clock().real_dt);
    if (!frozen_) audio_time_ += step;

    // Sources that fell silent leave the list and rejoin on their next start.
    std::erase_if(tracked_, [&](const Handle<AudioSource>& h) {
        AudioSource* src = h.get();
        if (!src) return true;
        // Objects awaiting destruction get no more calls; they leave with it.
        if (src->live()) src->advance(from, audio_time_);
        if (!src->idle()) return false;
        src->tracked_ = false;
        return true;
    });
    backend_->sync(world, tracked_, clips_);
}

}  // namespace mf
