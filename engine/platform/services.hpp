#pragma once
// Outward-facing platform services: opening links, sharing, a rough network
// check, the app id and the quit request. One instance is owned by the app and
// handed to the World; everything here runs on the main thread.
#include <sys/types.h>

#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/platform/platform_mode.hpp"

namespace mf {

enum class Reachability { none, carrier, lan };

// One address entry of a network interface, as getifaddrs reports it.
struct NetInterface {
    std::string name;
    unsigned flags = 0;  // IFF_* bits
    int family = 0;      // AF_* of the entry's address, 0 when it has none
};

// lan when some non-loopback interface is up with an IPv4 or IPv6 address.
Reachability classify_interfaces(std::span<const NetInterface> interfaces);

class PlatformServices {
public:
    // Receives the argv that would be spawned; returns whether the launch worked.
    using Launcher = std::function<bool(const std::vector<std::string>& argv)>;
    using ClipboardHook = std::function<void(std::string_view text)>;

    static constexpr std::string_view store_url_prefix = "market://details?id=";
    static constexpr std::string_view app_id() { return "com.marrowfall.game"; }

    explicit PlatformServices(PlatformMode mode = PlatformMode::headless);
    ~PlatformServices();
    PlatformServices(const PlatformServices&) = delete;
    PlatformServices& operator=(const PlatformServices&) = delete;

    PlatformMode mode() const { return mode_; }

    // Only http://, https:// and market:// links with no whitespace or control
    // characters get through; links can come from content, so nothing else may.
    static bool is_allowed_url(std::string_view url);

    // Refused links log and return false. Desktop hands the link to xdg-open
    // (or the launcher hook when one is set) without waiting; headless only logs.
    bool open_url(std::string_view url);
    void set_launcher(Launcher launcher) { launcher_ = std::move(launcher); }

    std::string store_url() const;

    // Logs the share; on desktop the text also goes to the clipboard hook.
    void share(std::string_view subject, std::string_view text);
    void set_clipboard_hook(ClipboardHook hook) { clipboard_ = std::move(hook); }

    // Headless answers the injected value; desktop looks at the local interfaces
    // only (no traffic), so it can say lan or none but never carrier.
    Reachability reachability() const;
    void set_reachability(Reachability r) { injected_reachability_ = r; }
    bool online() const { return reachability() != Reachability::none; }

    // The frame loop ends the app at the end of the frame in which this was asked.
    void request_quit() { quit_requested_ = true; }
    bool quit_requested() const { return quit_requested_; }

private:
    bool spawn_detached(const std::vector<std::string>& argv);
    void reap_children();

    PlatformMode mode_;
    Launcher launcher_;
    ClipboardHook clipboard_;
    Reachability injected_reachability_ = Reachability::lan;
    bool quit_requested_ = false;
    std::vector<pid_t> children_;  // spawned launchers not yet reaped
};

}  // namespace mf
