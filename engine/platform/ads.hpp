#pragma once
// Rewarded-video ads stand-in. The engine only reports what happened to a shown
// video; the game keeps its own pending request and decides what the reward is.
//
// Backend reports are queued (they may come from another thread) and reach the
// listener only in drain(), which the frame loop calls on the main thread in
// its input phase. Each shown video yields at most one reward_earned, and no
// report about a video is delivered after its closed.
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/platform/platform_mode.hpp"

namespace mf {

enum class AdEvent { reward_earned, closed };

// How the headless fake behaves.
enum class FakeAdMode {
    not_loaded,        // load() never succeeds
    earned,            // show(): reward_earned, then closed
    closed_early,      // show(): closed only
    duplicate_report,  // show(): reward_earned reported twice, then closed
};

class RewardedAds {
public:
    using Listener = std::function<void(AdEvent)>;
    using ShowId = std::uint64_t;

    explicit RewardedAds(PlatformMode mode = PlatformMode::headless);
    RewardedAds(const RewardedAds&) = delete;
    RewardedAds& operator=(const RewardedAds&) = delete;

    PlatformMode mode() const { return mode_; }

    // Remembers the ad type (placement) and loads it.
    void request(std::string_view type);
    void load();
    bool is_loaded() const { return loaded_; }
    const std::string& type() const { return type_; }

    // Plays the loaded video and uses it up. False when nothing is loaded or a
    // video is still playing.
    bool show();
    bool showing() const { return desktop_pending_.has_value(); }

    void set_listener(Listener listener) { listener_ = std::move(listener); }
    // Main thread, input phase: delivers the queued events in order.
    void drain();

    // Backend entry point, safe from any thread. Reports for a video that was
    // never shown or is already closed are dropped in drain().
    void report(ShowId show, AdEvent event);
    // The id of the latest show() (0 before the first).
    ShowId last_show_id() const { return next_show_id_ - 1; }

    void set_fake_mode(FakeAdMode mode) { fake_mode_ = mode; }
    FakeAdMode fake_mode() const { return fake_mode_; }

    // Desktop: the reward arrives this many real seconds after the show is
    // first seen by update(). Negative or NaN counts as zero.
    void set_desktop_delay(double seconds);
    double desktop_delay() const { return desktop_delay_; }
    // Called each frame with unscaled time, so a paused game still finishes the video.
    void update(double unscaled_now);

    // Formats this build does not carry.
    void show_banner() {}
    void hide_banner() {}
    void show_interstitial() {}
    bool consent_given() const { return true; }

private:
    struct Queued {
        ShowId show;
        AdEvent event;
    };
    struct ShowState {
        bool rewarded = false;
    };
    struct DesktopShow {
        ShowId show;
        std::optional<double> started;  // set by the first update() after show()
    };

    PlatformMode mode_;
    FakeAdMode fake_mode_ = FakeAdMode::earned;
    std::string type_ = "rewarded_video";
    bool loaded_ = false;
    ShowId next_show_id_ = 1;
    double desktop_delay_ = 1.0;
    std::optional<DesktopShow> desktop_pending_;
    std::unordered_map<ShowId, ShowState> open_shows_;  // shown and not yet closed (main thread)
    Listener listener_;

    std::mutex queue_mutex_;
    std::vector<Queued> queue_;
};

}  // namespace mf
