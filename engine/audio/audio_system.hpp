#pragma once
// The null audio backend: no device, just the audio clock and the voices of
// every source that is making sound. It runs in the present phase, after
// rendering, and advances by the frame's unscaled delta, so pause menus
// (time scale 0) keep their music and headless runs stay deterministic.
#include <vector>

#include "engine/audio/audio_clips.hpp"
#include "engine/core/handle.hpp"
#include "engine/core/subsystem.hpp"

namespace mf {

class AudioSource;

class AudioSystem : public Subsystem {
public:
    int order() const override { return 100; }  // after the renderer in the present phase
    void present(World& world) override;

    double audio_time() const { return audio_time_; }
    // Tests hold the clock still to check scheduled starts.
    void set_clock_frozen(bool frozen) { frozen_ = frozen; }
    bool clock_frozen() const { return frozen_; }

    AudioClips& clips() { return clips_; }
    const AudioClips& clips() const { return clips_; }
    // Sources with a voice, a pause or a scheduled start.
    std::size_t tracked_sources() const { return tracked_.size(); }

private:
    friend class AudioSource;
    void track(AudioSource& source);

    AudioClips clips_;
    std::vector<Handle<AudioSource>> tracked_;
    double audio_time_ = 0;
    bool frozen_ = false;
};

}  // namespace mf
