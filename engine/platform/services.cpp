/*
 * Opens links, forwards shares and works out whether the machine has a network. open_url() first
 * collects finished launchers, then checks the link, and only then logs it (headless), gives it to
 * the launcher hook, or has spawn_detached() start a child process. The pids in children_ tie
 * these together: spawn_detached() adds them, and reap_children() removes them without waiting.
 */
#include "engine/platform/services.hpp"

#include <fcntl.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <memory>

#include "engine/base/log.hpp"

extern char** environ;

namespace mf {

namespace {

// Entries must be lower case: starts_with_nocase() folds the link's letters but not the prefix's.
constexpr std::array<std::string_view, 3> kAllowedSchemes = {"http://", "https://", "market://"};

bool starts_with_nocase(std::string_view s, std::string_view prefix) {
    if (s.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        char c = s[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != prefix[i]) return false;
    }
    return true;
}

// Refused links may hold anything; keep the log line on one printable line.
std::string printable(std::string_view s) {
    // The limit counts input bytes. An escape turns one byte into four, so the result can reach
    // 200 * 4 + 3 = 803 bytes.
    constexpr std::size_t kMax = 200;
    std::string out;
    for (const char ch : s.substr(0, kMax)) {
        // Where plain char is signed, UTF-8 bytes from 0x80 up would be negative and pass for
        // control characters without this cast.
        const auto c = static_cast<unsigned char>(ch);
        if (c < 0x20 || c == 0x7f) {
            out += fmt::format("\\x{:02x}", c);
        } else {
            out += ch;
        }
    }
    if (s.size() > kMax) out += "...";
    return out;
}

}  // namespace

Reachability classify_interfaces(std::span<const NetInterface> interfaces) {
    for (const NetInterface& itf : interfaces) {
        if ((itf.flags & IFF_UP) == 0 || (itf.flags & IFF_LOOPBACK) != 0) continue;
        // A system may list one interface several times, once per address, so an entry of another
        // family is passed over and the search goes on.
        if (itf.family == AF_INET || itf.family == AF_INET6) return Reachability::lan;
    }
    return Reachability::none;
}

PlatformServices::PlatformServices(PlatformMode mode) : mode_(mode) {}

PlatformServices::~PlatformServices() {
    // Never block shutdown on a browser launcher; whatever is still running
    // gets reparented when we exit.
    reap_children();
}

bool PlatformServices::is_allowed_url(std::string_view url) {
    for (const char ch : url) {
        const auto c = static_cast<unsigned char>(ch);
        if (c <= 0x20 || c == 0x7f) return false;  // controls and space
    }
    for (const std::string_view scheme : kAllowedSchemes) {
        if (starts_with_nocase(url, scheme)) return url.size() > scheme.size();
    }
    return false;
}

bool PlatformServices::open_url(std::string_view url) {
    // Collecting here keeps finished launchers from piling up as zombies during a long session.
    reap_children();
    if (!is_allowed_url(url)) {
        log_engine("open_url refused: \"{}\"", printable(url));
        return false;
    }
    if (mode_ == PlatformMode::headless) {
        log_engine("open_url {}", url);
        return true;
    }
    // The link is a single argument and posix_spawnp runs no shell, so an & in a query stays part
    // of it.
    const std::vector<std::string> argv = {"xdg-open", std::string(url)};
    if (launcher_) return launcher_(argv);
    return spawn_detached(argv);
}

bool PlatformServices::spawn_detached(const std::vector<std::string>& argv) {
    std::vector<std::string> args = argv;  // posix_spawn wants mutable char*
    // These pointers lead into the strings of `args`, which must stay unchanged until the spawn
    // call returns.
    std::vector<char*> raw;
    raw.reserve(args.size() + 1);
    for (std::string& a : args) raw.push_back(a.data());
    raw.push_back(nullptr);

    // The launcher has no business reading the game's stdin.
    posix_spawn_file_actions_t actions;
    if (posix_spawn_file_actions_init(&actions) != 0) {
        log_engine("open_url: cannot prepare {}", argv.front());
        return false;
    }
    // Created only after init succeeded, since an uninitialised object must not be destroyed; it
    // then covers both remaining returns.
    const std::unique_ptr<posix_spawn_file_actions_t, int (*)(posix_spawn_file_actions_t*)> actions_guard(
        &actions, posix_spawn_file_actions_destroy);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);

    pid_t pid = 0;
    // The error comes back as the return value, not in errno, hence strerror(rc). Success means
    // the launcher started, not that a page opened.
    const int rc = posix_spawnp(&pid, raw.front(), &actions, nullptr, raw.data(), environ);
    if (rc != 0) {
        log_engine("open_url: cannot start {}: {}", argv.front(), std::strerror(rc));
        return false;
    }
    children_.push_back(pid);
    return true;
}

void PlatformServices::reap_children() {
    // Returning true drops the pid. A collected pid must not stay listed, because the system may
    // give the number to another process.
    std::erase_if(children_, [](pid_t pid) {
        int status = 0;
        const pid_t r = waitpid(pid, &status, WNOHANG);
        if (r == 0) return false;  // still running
        if (r < 0 && errno == EINTR) return false;
        return true;  // reaped, or already gone (SIGCHLD ignored)
    });
}

std::string PlatformServices::store_url() const {
    std::string url(store_url_prefix);
    url += app_id();
    return url;
}

void PlatformServices::share(std::string_view subject, std::string_view text) {
    log_engine("share \"{}\": {}", subject, text);
    if (mode_ == PlatformMode::desktop && clipboard_) clipboard_(text);
}

Reachability PlatformServices::reachability() const {
    if (mode_ == PlatformMode::headless) return injected_reachability_;

    ifaddrs* raw = nullptr;
    if (getifaddrs(&raw) != 0) {
        log_once("platform.getifaddrs", fmt::format("reachability: getifaddrs failed: {}", std::strerror(errno)));
        // A failed query counts as no network, so online() answers false.
        return Reachability::none;
    }
    const std::unique_ptr<ifaddrs, void (*)(ifaddrs*)> list(raw, freeifaddrs);
    std::vector<NetInterface> interfaces;
    for (const ifaddrs* it = list.get(); it != nullptr; it = it->ifa_next) {
        // An entry may have no address; family 0 then matches neither AF_INET nor AF_INET6. The
        // name is copied, so nothing here points into the list once it is freed.
        interfaces.push_back({it->ifa_name ? it->ifa_name : "", it->ifa_flags,
                              it->ifa_addr ? static_cast<int>(it->ifa_addr->sa_family) : 0});
    }
    return classify_interfaces(interfaces);
}

}  // namespace mf
