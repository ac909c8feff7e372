#pragma once
// The audio system: the audio clock and the voices of every source that is
// making sound, output through a backend (null by default, OpenAL when a
// device opens). It runs in the present phase, after rendering. With the null
// backend the clock advances by the frame's unscaled delta, so pause menus
// (time scale 0) keep their music and headless runs stay deterministic; with
// OpenAL it follows the device.
#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/audio_backend.hpp"
#include "engine/audio/audio_clips.hpp"
#include "engine/core/handle.hpp"
#include "engine/core/subsystem.hpp"

namespace mf {

class AudioSource;

// A record's text, held inline: every sound start is recorded, and that
// must not take the heap. Longer text is cut at the capacity.
class RecordText {
public:
    static constexpr std::size_t capacity = 94;
    RecordText() = default;
    RecordText(std::string_view s) { assign(s); }  // NOLINT: reads as the text it holds
    void assign(std::string_view s) {
        size_ = 0;
        append(s);
    }
    void append(std::string_view s) {
        const std::size_t n = std::min(s.size(), capacity - size_);
        std::copy_n(s.data(), n, chars_.data() + size_);
        size_ = static_cast<std::uint8_t>(size_ + n);
    }
    std::string_view view() const { return {chars_.data(), size_}; }
    operator std::string_view() const { return view(); }  // NOLINT
    friend bool operator==(const RecordText& a, std::string_view b) { return a.view() == b; }
    friend std::ostream& operator<<(std::ostream& os, const RecordText& t) { return os << t.view(); }

private:
    std::array<char, capacity> chars_{};
    std::uint8_t size_ = 0;
};

class AudioSystem : public Subsystem {
public:
    // What tests ask about: one-shots and scheduled starts as they were asked for.
    struct OneShotRecord {
        RecordText source;  // object path
        RecordText clip;
        float volume_scale = 1;
        double audio_time = 0;
    };
    struct ScheduleRecord {
        RecordText source;
        RecordText clip;
        double start_at = 0;
    };
    static constexpr std::size_t record_limit = 256;  // the newest are kept

    AudioSystem();
    ~AudioSystem() override;

    int order() const override { return 100; }  // after the renderer in the present phase
    void present(World& world) override;

    // Opens the default OpenAL device (once; later calls keep it). False,
    // keeping the null backend, when none opens; voices already playing carry
    // on in either case.
    bool use_openal();
    // Closes any device.
    void use_null_backend();
    std::string_view backend_name() const { return backend_->name(); }
    const AudioBackend& backend() const { return *backend_; }

    double audio_time() const { return audio_time_; }
    // Tests hold the clock still to check scheduled starts.
    void set_clock_frozen(bool frozen) { frozen_ = frozen; }
    bool clock_frozen() const { return frozen_; }

    AudioClips& clips() { return clips_; }
    const AudioClips& clips() const { return clips_; }
    // Sources with a voice, a pause or a scheduled start.
    std::size_t tracked_sources() const { return tracked_.size(); }
    const std::vector<OneShotRecord>& one_shot_records() const { return one_shots_; }
    const std::vector<ScheduleRecord>& schedule_records() const { return schedules_; }

private:
    friend class AudioSource;
    void track(AudioSource& source);
    void record(OneShotRecord r);
    void record(ScheduleRecord r);

    AudioClips clips_;
    std::unique_ptr<AudioBackend> backend_;
    std::vector<Handle<AudioSource>> tracked_;
    std::vector<OneShotRecord> one_shots_;
    std::vector<ScheduleRecord> schedules_;
    double audio_time_ = 0;
    bool frozen_ = false;
};

}  // namespace mf
