#pragma once
// Where a player's profile lives by default, following the XDG base directories.
#include <filesystem>
#include <string_view>

namespace mf {

// $XDG_DATA_HOME/<app> when that is set and absolute, else $HOME/.local/share/<app>,
// else <current directory>/.<app>. app_name is a plain directory name chosen by
// the game, never player input.
std::filesystem::path default_profile_dir(std::string_view app_name);

}  // namespace mf
