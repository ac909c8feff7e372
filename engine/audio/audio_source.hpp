#pragma once
// AudioSource: plays a clip from a scene object. The main voice follows the
// play/pause/stop state machine; one-shots are extra voices that play to their
// end on their own. Voices are advanced by the AudioSystem in the present
// phase, so nothing here depends on the game clock or the time scale.
#include <optional>
#include <vector>

#include "engine/audio/voice.hpp"
#include "engine/core/component.hpp"
#include "engine/core/types.hpp"

namespace mf {

class AudioSystem;

// How a 3-D source fades with distance.
enum class Rolloff { logarithmic, linear };

template <>
struct EnumNames<Rolloff> {
    static constexpr std::pair<const char*, int> values[] = {{"Logarithmic", 0}, {"Linear", 1}};
};

class AudioSource : public Component {
public:
    static constexpr const char* type_name = "AudioSource";
    static void reflect(TypeBuilder<AudioSource>& t);

    enum class State { stopped, playing, paused };

    float volume = 1;
    float pitch = 1;  // 0 holds the position, negative plays backwards from the end
    bool loop = false;
    bool play_on_awake = false;
    float spatial_blend = 0;  // 0 = 2-D, 1 = fully 3-D
    float min_distance = 1;
    float max_distance = 500;
    // Logarithmic: inverse distance from min_distance, clamped at max_distance.
    // Linear: full volume at min_distance down to silence at max_distance.
    Rolloff rolloff = Rolloff::logarithmic;
    float stereo_pan = 0;     // 2-D sources: -1 left .. 1 right
    float doppler_level = 1;  // kept for content; the mix has no doppler shift
    bool bypass_effects = false;  // kept for content; there are no effects to bypass
    // Interface sounds (clicks, result stings) stay audible while the game
    // mutes the world's audio volume for a pause or a result panel.
    bool ignore_listener_volume = false;

    const AssetRef& clip() const { return clip_; }
    // A different clip stops the main voice; one-shots carry on.
    void set_clip(AssetRef clip);

    // Restarts the main voice from the beginning (the end, for negative pitch).
    void play();
    // Only from playing.
    void pause();
    // Only from paused: a source that never started stays silent.
    void unpause();
    // Stops the main voice, cancels a scheduled start and cuts the one-shots.
    void stop();
    void play_one_shot(AssetRef clip, float volume_scale = 1);
    // Starts the main voice when the audio clock reaches `audio_time`.
    void play_scheduled(double audio_time);

    State state() const { return state_; }
    bool is_playing() const { return state_ == State::playing; }
    bool is_paused() const { return state_ == State::paused; }
    bool is_scheduled() const { return scheduled_at_.has_value(); }
    // Playback position of the main voice in seconds; 0 when stopped.
    float time() const { return state_ == State::stopped ? 0.f : static_cast<float>(main_.position); }
    const std::vector<Voice>& one_shots() const { return one_shots_; }
    // Meaningful while playing or paused.
    const Voice& main_voice() const { return main_; }
    // Main-voice starts plus one-shots since creation.
    int started_voices() const { return started_voices_; }

    void on_enable() override;
    void on_disable() override;

private:
    friend class AudioSystem;

    // Moves every voice over one step of the audio clock, [from, to].
    void advance(double from, double to);
    bool idle() const { return state_ == State::stopped && !scheduled_at_ && one_shots_.empty(); }
    float safe_pitch() const;
    // False, with a warning, when the source cannot make sound right now.
    bool can_start(const AssetRef& clip, const char* what) const;
    ClipInfo clip_info(const AssetRef& clip) const;
    void start_main();
    void stop_main();
    void track();

    AssetRef clip_;
    State state_ = State::stopped;
    Voice main_;
    std::optional<double> scheduled_at_;
    std::vector<Voice> one_shots_;
    int started_voices_ = 0;
    bool tracked_ = false;  // listed by the AudioSystem
};

// The source volume after the global (settings) volume.
float effective_volume(const AudioSource& source);

}  // namespace mf
