#include "engine/audio/audio_system.hpp"

#include "engine/audio/audio_source.hpp"
#include "engine/core/world.hpp"

namespace mf {

void AudioSystem::track(AudioSource& source) { tracked_.emplace_back(&source); }

void AudioSystem::present(World& world) {
    const double from = audio_time_;
    if (!frozen_) audio_time_ += world.clock().real_dt;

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
}

}  // namespace mf
