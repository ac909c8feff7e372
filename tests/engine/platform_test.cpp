/*
 * Checks the platform services and the rewarded ads without opening a browser or playing a video.
 * Links, sharing and reachability are driven through replaceable hooks, injected values and
 * captured log lines, with the desktop and headless modes set against each other. For ads the path
 * is load, show, reports from a backend, then drain, which hands the queued events to the
 * listener. The reports come from a fake mode, from the test itself, from threads or from the
 * desktop clock in update(), and the tests check that each show pays out at most once.
 */
#include <gtest/gtest.h>
#include <net/if.h>
#include <sys/socket.h>

#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/base/log.hpp"
#include "engine/platform/ads.hpp"
#include "engine/platform/services.hpp"

using mf::AdEvent;
using mf::FakeAdMode;
using mf::NetInterface;
using mf::PlatformMode;
using mf::PlatformServices;
using mf::Reachability;
using mf::RewardedAds;

namespace {

// Engine diagnostics to stderr would only clutter the test output.
class QuietEngineLog : public ::testing::Test {
protected:
    // The log is one instance shared by the whole process, so TearDown has to restore the setting
    // for tests that do not use this fixture. LogCapture still receives lines while stderr output
    // is off.
    void SetUp() override { mf::Log::instance().set_diagnostics_to_stderr(false); }
    void TearDown() override { mf::Log::instance().set_diagnostics_to_stderr(true); }
};

// ---- open_url ---------------------------------------------------------------

struct UrlCase {
    // Becomes the test name's suffix, so it must be unique and made of letters, digits and
    // underscores.
    const char* name;
    std::string url;
    bool allowed;
};

class OpenUrlFilter : public QuietEngineLog, public ::testing::WithParamInterface<UrlCase> {};

TEST_P(OpenUrlFilter, OnlyWebAndStoreLinksReachTheLauncher) {
    const UrlCase& c = GetParam();
    PlatformServices services(PlatformMode::desktop);
    std::vector<std::vector<std::string>> launched;
    // Records the arguments instead of starting a program. Returning true stands for a successful
    // launch, which open_url passes on as its own result.
    services.set_launcher([&](const std::vector<std::string>& argv) {
        launched.push_back(argv);
        return true;
    });
    mf::LogCapture log;

    EXPECT_EQ(services.open_url(c.url), c.allowed);
    // The static check must agree with what open_url does, since callers can ask it without
    // opening anything.
    EXPECT_EQ(PlatformServices::is_allowed_url(c.url), c.allowed);
    if (c.allowed) {
        ASSERT_EQ(launched.size(), 1u);
        // The URL is a single argument of its own and arrives unchanged, so an upper-case scheme
        // is accepted but not rewritten.
        EXPECT_EQ(launched[0], (std::vector<std::string>{"xdg-open", c.url}));
        EXPECT_FALSE(log.contains("refused"));
    } else {
        // A refusal has to happen before the launcher is called, and leaves exactly one log line.
        EXPECT_TRUE(launched.empty());
        EXPECT_EQ(log.count("[engine] open_url refused"), 1u);
    }
}

// An accepted link starts with http, https or market in any letter case, followed by "://" and
// something after it. A space or control character leads to refusal even behind a good scheme, and
// a scheme further inside the text does not count.
INSTANTIATE_TEST_SUITE_P(
    Schemes, OpenUrlFilter,
    ::testing::Values(UrlCase{"http", "http://example.com/a?b=c#d", true},
                      UrlCase{"https", "https://example.com", true},
                      UrlCase{"market", "market://details?id=com.marrowfall.game", true},
                      UrlCase{"upper_case_scheme", "HTTPS://Example.com", true},
                      UrlCase{"mixed_case_scheme", "MaRkEt://details?id=x", true},
                      UrlCase{"file", "file:///etc/passwd", false},
                      UrlCase{"javascript", "javascript:alert(1)", false},
                      UrlCase{"ftp", "ftp://example.com", false},
                      UrlCase{"inner_space", "http://x y", false},
                      UrlCase{"leading_space", " https://x", false},
                      UrlCase{"tab", "https://x\ty", false},
                      UrlCase{"newline", "https://x\n--help", false},
                      UrlCase{"nul", std::string("https://x\0y", 11), false},
                      UrlCase{"del", "https://x\x7fy", false},
                      UrlCase{"shell_injection", "; rm -rf /", false},
                      UrlCase{"option_like", "--version", false},
                      UrlCase{"scheme_only", "http://", false},
                      UrlCase{"scheme_without_slashes", "http:example.com", false},
                      UrlCase{"scheme_in_middle", "xhttp://example.com", false},
                      UrlCase{"empty", "", false}),
    [](const ::testing::TestParamInfo<UrlCase>& info) { return std::string(info.param.name); });

TEST_F(QuietEngineLog, OpenUrlReportsLauncherFailure) {
    PlatformServices services(PlatformMode::desktop);
    services.set_launcher([](const std::vector<std::string>&) { return false; });
    // The link itself is allowed, so the false result can come from the launcher alone.
    EXPECT_FALSE(services.open_url("https://example.com"));
}

TEST_F(QuietEngineLog, RefusedUrlIsLoggedOnOnePrintableLine) {
    PlatformServices services(PlatformMode::headless);
    mf::LogCapture log;
    // The URL carries a line break and an escape byte. Written raw, the break would start a second
    // line that looks like an engine message; it has to appear as the four characters \x0a
    // instead.
    EXPECT_FALSE(services.open_url("https://x\n[engine] fake line\x1b[2J"));
    ASSERT_EQ(log.lines().size(), 1u);
    const std::string& line = log.lines()[0];
    EXPECT_EQ(line.find('\n'), std::string::npos);
    EXPECT_EQ(line.find('\x1b'), std::string::npos);
    EXPECT_NE(line.find("\\x0a"), std::string::npos);
}

TEST_F(QuietEngineLog, HeadlessOpenUrlOnlyLogs) {
    PlatformServices services(PlatformMode::headless);
    int launches = 0;
    services.set_launcher([&](const std::vector<std::string>&) {
        ++launches;
        return true;
    });
    mf::LogCapture log;

    // Headless mode reports success for an allowed link although nothing is launched, so calling
    // code takes the same path as after a real launch. The filter still applies.
    EXPECT_TRUE(services.open_url("https://example.com/page"));
    EXPECT_FALSE(services.open_url("file:///etc/passwd"));

    EXPECT_EQ(launches, 0);
    // The full list is compared, so an extra line or a different order fails too. The refused URL
    // is logged in quotes, the accepted one without.
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"[engine] open_url https://example.com/page",
                                                     "[engine] open_url refused: \"file:///etc/passwd\""}));
}

TEST(PlatformServicesTest, StoreUrlIsAnAllowedLinkToThisApp) {
    const PlatformServices services;
    EXPECT_EQ(services.store_url(), "market://details?id=com.marrowfall.game");
    // Ties the store link to the filter: if either changes alone, the game's own link could stop
    // opening.
    EXPECT_TRUE(PlatformServices::is_allowed_url(services.store_url()));
    // Evaluated by the compiler, so app_id() has to stay usable in constant expressions.
    static_assert(PlatformServices::app_id() == "com.marrowfall.game");
}

// ---- share --------------------------------------------------------------------

TEST_F(QuietEngineLog, ShareLogsAndFillsTheClipboardOnDesktop) {
    // The clipboard is filled when the mode is desktop and a hook is set; taking away either one
    // leaves it untouched.
    struct Case {
        PlatformMode mode;
        bool hook;
        bool expect_clipboard;
    };
    for (const Case c : {Case{PlatformMode::desktop, true, true}, Case{PlatformMode::desktop, false, false},
                         Case{PlatformMode::headless, true, false}}) {
        SCOPED_TRACE(c.mode == PlatformMode::desktop ? "desktop" : "headless");
        PlatformServices services(c.mode);
        // Optional, so that a hook that never ran differs from one called with empty text.
        std::optional<std::string> clipboard;
        if (c.hook) services.set_clipboard_hook([&](std::string_view text) { clipboard = std::string(text); });
        mf::LogCapture log;

        services.share("New record", "I reached depth 12 in Marrowfall; rm -rf $(echo hi)");

        // Title and text share one log line. The shell characters in the text are plain data and
        // must come through unchanged.
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_TRUE(log.lines()[0].starts_with("[engine] share"));
        EXPECT_TRUE(log.contains("New record"));
        EXPECT_TRUE(log.contains("I reached depth 12 in Marrowfall; rm -rf $(echo hi)"));
        if (c.expect_clipboard) {
            // The clipboard receives the text without the title.
            EXPECT_EQ(clipboard, "I reached depth 12 in Marrowfall; rm -rf $(echo hi)");
        } else {
            EXPECT_FALSE(clipboard.has_value());
        }
    }
}

// ---- reachability -------------------------------------------------------------

TEST(PlatformServicesTest, HeadlessReachabilityIsInjected) {
    PlatformServices services(PlatformMode::headless);
    // Until a value is injected, headless mode counts as connected over lan.
    EXPECT_EQ(services.reachability(), Reachability::lan);
    EXPECT_TRUE(services.online());

    for (const auto& [r, online] : {std::pair{Reachability::none, false}, std::pair{Reachability::carrier, true},
                                   std::pair{Reachability::lan, true}}) {
        services.set_reachability(r);
        EXPECT_EQ(services.reachability(), r);
        EXPECT_EQ(services.online(), online);
    }
}

TEST(PlatformServicesTest, InterfaceClassification) {
    const unsigned up = IFF_UP | IFF_RUNNING;
    struct Case {
        const char* name;
        std::vector<NetInterface> interfaces;
        Reachability expected;
    };
    // In these rows an interface yields lan when it is up and running, is not loopback and has an
    // IPv4 or IPv6 address. One interface may appear several times, once per address family, so
    // the AF_PACKET entry in the last row must not hide the AF_INET6 one.
    const std::vector<Case> cases = {
        {"nothing", {}, Reachability::none},
        {"loopback only", {{"lo", up | IFF_LOOPBACK, AF_INET}, {"lo", up | IFF_LOOPBACK, AF_INET6}}, Reachability::none},
        {"interface down", {{"eth0", IFF_BROADCAST, AF_INET}}, Reachability::none},
        {"link layer only", {{"eth0", up, AF_PACKET}}, Reachability::none},
        {"no address", {{"eth0", up, 0}}, Reachability::none},
        {"ipv4", {{"lo", up | IFF_LOOPBACK, AF_INET}, {"wlan0", up, AF_INET}}, Reachability::lan},
        {"ipv6 only", {{"eth0", up, AF_PACKET}, {"eth0", up, AF_INET6}}, Reachability::lan},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(mf::classify_interfaces(c.interfaces), c.expected);
    }
}

TEST(PlatformServicesTest, DesktopReachabilityNeverClaimsCarrier) {
    const PlatformServices services(PlatformMode::desktop);
    const Reachability r = services.reachability();
    // The answer depends on the network of the machine running the test, so both results are
    // accepted and carrier alone is ruled out.
    EXPECT_TRUE(r == Reachability::none || r == Reachability::lan);
    EXPECT_EQ(services.online(), r == Reachability::lan);
}

TEST(PlatformServicesTest, QuitIsOnlyARequest) {
    PlatformServices services;
    EXPECT_FALSE(services.quit_requested());
    services.request_quit();
    // request_quit() sets a state that can be polled and returns; the process goes on running.
    EXPECT_TRUE(services.quit_requested());
}

// ---- rewarded ads -------------------------------------------------------------

class AdsTest : public QuietEngineLog {
protected:
    // The listener captures the fixture. The ads object is a local of the test body, so it is gone
    // before the fixture and its events vector.
    void listen(RewardedAds& ads) {
        ads.set_listener([this](AdEvent e) { events.push_back(e); });
    }
    std::vector<AdEvent> events;
};

struct FakeCase {
    const char* name;
    FakeAdMode mode;
    // Expected from both is_loaded() and show(), since a show without a loaded video must fail.
    bool loads;
    std::vector<AdEvent> expected;
};

class FakeAds : public AdsTest, public ::testing::WithParamInterface<FakeCase> {};

TEST_P(FakeAds, EventsArriveOnlyInDrain) {
    const FakeCase& c = GetParam();
    RewardedAds ads(PlatformMode::headless);
    ads.set_fake_mode(c.mode);
    listen(ads);

    ads.request("rewarded_video");
    EXPECT_EQ(ads.is_loaded(), c.loads);
    EXPECT_EQ(ads.show(), c.loads);
    // False in every mode: either nothing was loaded, or show() has just used the video up.
    EXPECT_FALSE(ads.is_loaded());
    EXPECT_TRUE(events.empty()) << "delivered before drain";

    ads.drain();
    EXPECT_EQ(events, c.expected);

    // Cleared so that the second drain shows whether the first one emptied the queue.
    events.clear();
    ads.drain();
    EXPECT_TRUE(events.empty()) << "delivered twice";
}

// duplicate_report expects the same events as earned, so the repeated reward has to be dropped
// before it reaches the listener.
INSTANTIATE_TEST_SUITE_P(
    Modes, FakeAds,
    ::testing::Values(FakeCase{"not_loaded", FakeAdMode::not_loaded, false, {}},
                      FakeCase{"earned", FakeAdMode::earned, true, {AdEvent::reward_earned, AdEvent::closed}},
                      FakeCase{"closed_early", FakeAdMode::closed_early, true, {AdEvent::closed}},
                      FakeCase{"duplicate_report", FakeAdMode::duplicate_report, true,
                               {AdEvent::reward_earned, AdEvent::closed}}),
    [](const ::testing::TestParamInfo<FakeCase>& info) { return std::string(info.param.name); });

TEST_F(AdsTest, EachShowUsesUpItsVideoAndCanEarnAgainAfterReload) {
    RewardedAds ads(PlatformMode::headless);
    ads.set_fake_mode(FakeAdMode::duplicate_report);
    listen(ads);

    ads.load();
    ASSERT_TRUE(ads.show());
    EXPECT_FALSE(ads.show()) << "the same video was shown twice";
    // Loading and showing again works before any drain, so the events of two shows wait in the
    // queue together. Duplicates are dropped per show: the second video still earns its own
    // reward.
    ads.load();
    ASSERT_TRUE(ads.show());
    ads.drain();

    EXPECT_EQ(events, (std::vector<AdEvent>{AdEvent::reward_earned, AdEvent::closed, AdEvent::reward_earned,
                                            AdEvent::closed}));
}

TEST_F(AdsTest, ReportsForClosedOrUnknownVideosAreDropped) {
    RewardedAds ads(PlatformMode::headless);
    ads.set_fake_mode(FakeAdMode::closed_early);
    listen(ads);

    ads.load();
    ASSERT_TRUE(ads.show());
    // Taken after show(), as it names the show whose reports are tested. In closed_early mode that
    // show is already closed here, so a late reward for it must be ignored.
    const RewardedAds::ShowId shown = ads.last_show_id();
    // The backend changes its mind after the player closed the video.
    ads.report(shown, AdEvent::reward_earned);
    // Neither the next id nor 0 belongs to a show made here, so both reports must leave the queue
    // as it is.
    ads.report(shown + 1, AdEvent::reward_earned);
    ads.report(0, AdEvent::closed);
    ads.drain();
    EXPECT_EQ(events, std::vector<AdEvent>{AdEvent::closed});

    events.clear();
    // Draining does not reopen the show; a late reward is still dropped afterwards.
    ads.report(shown, AdEvent::reward_earned);
    ads.drain();
    EXPECT_TRUE(events.empty());
}

TEST_F(AdsTest, ConcurrentBackendReportsYieldOneReward) {
    // Desktop leaves reporting to the backend until update() runs, so every
    // report here comes from the threads below.
    RewardedAds desktop(PlatformMode::desktop);
    listen(desktop);
    desktop.load();
    ASSERT_TRUE(desktop.show());
    const RewardedAds::ShowId id = desktop.last_show_id();
    {
        // The jthreads join when this block ends, so all 8 * 50 = 400 reports are finished before
        // the show is closed below. Closing it earlier would make later rewards count as reports
        // for a closed video.
        std::vector<std::jthread> threads;
        for (int t = 0; t < 8; ++t) {
            threads.emplace_back([&desktop, id] {
                for (int i = 0; i < 50; ++i) desktop.report(id, AdEvent::reward_earned);
            });
        }
    }
    desktop.report(id, AdEvent::closed);
    desktop.drain();
    EXPECT_EQ(events, (std::vector<AdEvent>{AdEvent::reward_earned, AdEvent::closed}));
}

TEST_F(AdsTest, ListenerMayShowAgainDuringDrain) {
    RewardedAds ads(PlatformMode::headless);
    int shows = 0;
    ads.set_listener([&](AdEvent e) {
        events.push_back(e);
        // The listener calls back into ads while drain() is delivering. The limit of two extra
        // shows ends the chain, as each one queues another closed event.
        if (e == AdEvent::closed && shows < 2) {
            ads.load();
            if (ads.show()) ++shows;
        }
    });
    ads.load();
    ASSERT_TRUE(ads.show());

    ads.drain();
    // Events queued by the listener are not delivered by the drain that is running. Otherwise this
    // list would be longer, and shows would already be 2.
    EXPECT_EQ(events, (std::vector<AdEvent>{AdEvent::reward_earned, AdEvent::closed}));
    EXPECT_EQ(shows, 1);
    ads.drain();
    EXPECT_EQ(events.size(), 4u) << "the second video's events wait for the next drain";
}

TEST_F(AdsTest, DesktopRewardFollowsTheRealTimeDelay) {
    RewardedAds ads(PlatformMode::desktop);
    EXPECT_DOUBLE_EQ(ads.desktop_delay(), 1.0);
    ads.set_desktop_delay(0.5);
    listen(ads);

    ads.load();
    ASSERT_TRUE(ads.show());
    // Loading is allowed while a video plays, but showing is not. The loaded video is kept and is
    // used at the end of the test.
    ads.load();
    EXPECT_FALSE(ads.show()) << "a second video over a playing one";

    // The clock starts at the first update after show, whatever its value.
    for (const double now : {100.0, 100.2, 100.49}) {
        ads.update(now);
        ads.drain();
        EXPECT_TRUE(events.empty()) << "at " << now;
    }
    // The first update at 100.0 set the start, so 100.5 is exactly 0.5 seconds later and enough,
    // whereas 100.49 was still short.
    ads.update(100.5);
    EXPECT_TRUE(events.empty()) << "posted, but not drained yet";
    ads.drain();
    EXPECT_EQ(events, (std::vector<AdEvent>{AdEvent::reward_earned, AdEvent::closed}));

    events.clear();
    // Long after the delay, yet nothing is posted: the finished show does not report again, and
    // the waiting video has not been shown.
    ads.update(200.0);
    ads.drain();
    EXPECT_TRUE(events.empty());
    EXPECT_TRUE(ads.show()) << "the video loaded while the first one played";
}

TEST_F(AdsTest, DesktopDelayIgnoresNonsense) {
    RewardedAds ads(PlatformMode::desktop);
    // A negative delay and NaN both become 0. Left as it was, NaN would make each comparison with
    // the elapsed time false.
    for (const double bad : {-3.0, std::nan("")}) {
        ads.set_desktop_delay(bad);
        EXPECT_EQ(ads.desktop_delay(), 0.0);
    }
    listen(ads);
    ads.load();
    ASSERT_TRUE(ads.show());
    // With a delay of 0 the first update both starts the clock and reaches its end, so one call is
    // enough to post the events.
    ads.update(5.0);
    ads.drain();
    EXPECT_EQ(events, (std::vector<AdEvent>{AdEvent::reward_earned, AdEvent::closed}));
}

}  // namespace
