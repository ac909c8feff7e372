#pragma once
// Where the sound goes. The AudioSystem runs the state machine and the clock
// for every backend; a backend only makes its output follow the voices and
// may supply its own clock.
#include <span>
#include <string_view>

#include "engine/core/handle.hpp"

namespace mf {

class AudioClips;
class AudioSource;
class World;

class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    virtual std::string_view name() const = 0;
    // How far the audio clock moved since the last call; called once a frame.
    virtual double clock_step(double real_dt) { return real_dt; }
    // After the sources advanced: start, update and drop output voices to match.
    virtual void sync(World&, std::span<const Handle<AudioSource>>, const AudioClips&) {}
};

// No device: the clock follows the frame's unscaled time and nothing is heard.
class NullAudioBackend final : public AudioBackend {
public:
    std::string_view name() const override { return "null"; }
};

}  // namespace mf
