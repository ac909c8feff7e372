#pragma once
// OpenAL Soft output. Each voice (a source's main voice or a one-shot) gets
// an AL source from a pool for as long as the AudioSystem keeps it alive; the
// state machine stays in AudioSource, this only mirrors it. Clip samples are
// uploaded once per clip into a shared buffer. The listener sits on the main
// camera with the global volume as its gain.
#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio_backend.hpp"
#include "engine/audio/clip_info.hpp"

namespace mf {

struct Voice;

class OpenAlBackend final : public AudioBackend {
public:
    // The default device, or null with the reason in `error`.
    static std::unique_ptr<OpenAlBackend> open(std::string* error);
    ~OpenAlBackend() override;
    OpenAlBackend(const OpenAlBackend&) = delete;
    OpenAlBackend& operator=(const OpenAlBackend&) = delete;

    std::string_view name() const override { return "openal"; }
    double clock_step(double real_dt) override;
    void sync(World& world, std::span<const Handle<AudioSource>> sources, const AudioClips& clips) override;

    std::string description() const;
    bool has_device_clock() const { return get_int64_ != nullptr; }
    bool has_source_distance_model() const { return source_distance_model_; }
    std::size_t active_voices() const { return voices_.size(); }

private:
    struct DeviceCloser {
        void operator()(ALCdevice* d) const { alcCloseDevice(d); }
    };
    struct ContextCloser {
        void operator()(ALCcontext* c) const {
            alcMakeContextCurrent(nullptr);
            alcDestroyContext(c);
        }
    };
    struct Output {
        ALuint source = 0;  // 0 when the voice could not get one; it is not retried
        bool started = false;
        bool seen = false;
    };
    struct Buffer {
        std::shared_ptr<const ClipData> data;  // keeps the key's address unique
        ALuint buffer = 0;
    };

    OpenAlBackend() = default;
    void place_listener(World& world);
    void update_voice(const AudioSource& src, const Voice& voice, bool main, const AudioClips& clips);
    Output start_output(const AudioSource& src, const Voice& voice, bool main, const AudioClips& clips);
    void apply(const AudioSource& src, const Voice& voice, bool main, Output& out);
    ALuint buffer_for(const std::shared_ptr<const ClipData>& data);
    ALuint take_source();
    void release(Output& out);

    std::unique_ptr<ALCdevice, DeviceCloser> device_;
    std::unique_ptr<ALCcontext, ContextCloser> context_;
    LPALCGETINTEGER64VSOFT get_int64_ = nullptr;
    std::int64_t last_clock_ns_ = 0;
    bool source_distance_model_ = false;
    std::size_t source_limit_ = 64;
    std::size_t sources_made_ = 0;
    std::vector<ALuint> free_sources_;
    std::map<std::uint64_t, Output> voices_;  // by voice id
    std::map<const ClipData*, Buffer> buffers_;
};

}  // namespace mf
