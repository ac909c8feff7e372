#include "engine/store/profile_dir.hpp"

#include <cstdlib>
#include <string>
#include <system_error>

namespace mf {

namespace fs = std::filesystem;

std::filesystem::path default_profile_dir(std::string_view app_name) {
    const std::string app(app_name);
    // The XDG rules say a relative XDG_DATA_HOME is invalid and must be ignored.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg && fs::path(xdg).is_absolute()) {
        return fs::path(xdg) / app;
    }
    if (const char* home = std::getenv("HOME"); home && *home) return fs::path(home) / ".local" / "share" / app;
    std::error_code ec;
    fs::path cwd = fs::current_path(ec);
    if (ec) cwd = ".";
    return cwd / ("." + app);
}

}  // namespace mf
