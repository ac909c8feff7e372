#include "engine/platform/ads.hpp"

#include <cmath>
#include <utility>

#include "engine/base/log.hpp"

namespace mf {

RewardedAds::RewardedAds(PlatformMode mode) : mode_(mode) {}

void RewardedAds::request(std::string_view type) {
    type_ = std::string(type);
    load();
}

void RewardedAds::load() {
    if (mode_ == PlatformMode::headless && fake_mode_ == FakeAdMode::not_loaded) {
        log_engine("ads: no {} available", type_);
        loaded_ = false;
        return;
    }
    loaded_ = true;
}

bool RewardedAds::show() {
    if (!loaded_) {
        log_engine("ads: show with no {} loaded", type_);
        return false;
    }
    if (desktop_pending_) {
        log_engine("ads: show while a video is still playing");
        return false;
    }
    loaded_ = false;
    const ShowId id = next_show_id_++;
    open_shows_.emplace(id, ShowState{});

    if (mode_ == PlatformMode::desktop) {
        desktop_pending_ = DesktopShow{id, std::nullopt};
        return true;
    }
    switch (fake_mode_) {
        case FakeAdMode::closed_early:
            report(id, AdEvent::closed);
            break;
        case FakeAdMode::duplicate_report:
            report(id, AdEvent::reward_earned);
            report(id, AdEvent::reward_earned);
            report(id, AdEvent::closed);
            break;
        case FakeAdMode::not_loaded:  // loaded before the mode changed: play it out
        case FakeAdMode::earned:
            report(id, AdEvent::reward_earned);
            report(id, AdEvent::closed);
            break;
    }
    return true;
}

void RewardedAds::report(ShowId show, AdEvent event) {
    const std::lock_guard lock(queue_mutex_);
    queue_.push_back({show, event});
}

void RewardedAds::drain() {
    std::vector<Queued> batch;
    {
        const std::lock_guard lock(queue_mutex_);
        // Swapping empties the queue under a short lock; the listener then runs without it, so it
        // can call report() without deadlocking.
        batch.swap(queue_);
    }
    // Whatever a listener triggers (another show, a report) waits for the next drain.
    for (const Queued& q : batch) {
        const auto it = open_shows_.find(q.show);
        if (it == open_shows_.end()) continue;  // unknown or already closed
        if (q.event == AdEvent::reward_earned) {
            // For the queued run reward, reward, closed the listener hears one reward and one
            // closed.
            if (it->second.rewarded) continue;
            it->second.rewarded = true;
        } else {
            open_shows_.erase(it);
        }
        // A copy, so a listener may replace itself while being called.
        if (const Listener listener = listener_) listener(q.event);
    }
}

void RewardedAds::set_desktop_delay(double seconds) {
    desktop_delay_ = (std::isnan(seconds) || seconds < 0.0) ? 0.0 : seconds;
}

void RewardedAds::update(double unscaled_now) {
    if (!desktop_pending_) return;
    DesktopShow& pending = *desktop_pending_;
    // With a delay of 1.0 and a first update at 12.5, the video ends at the first update from 13.5
    // on.
    if (!pending.started) pending.started = unscaled_now;
    if (unscaled_now - *pending.started < desktop_delay_) return;
    // The id is copied first because reset() destroys the object `pending` refers to.
    const ShowId id = pending.show;
    desktop_pending_.reset();
    // The reward goes first: closed erases the record, and drain() would skip a reward behind it.
    report(id, AdEvent::reward_earned);
    report(id, AdEvent::closed);
}

}  // namespace mf
