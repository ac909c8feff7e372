/*
 * Wraps the settings store for the rest of the game. Writes pass through report(), which turns the
 * store's status into a bool, while small pure functions bound or replace values read back. The
 * two load functions copy settings into PlayerPref's static fields, which hold their initial
 * values until then.
 */
#include "game/profile/Profile.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/base/log.hpp"
#include "engine/core/world.hpp"
#include "game/profile/PlayerPref.hpp"
#include "game/profile/ProfileKeys.hpp"

namespace game::profile {

mf::SettingsStore& store() { return mf::prefs(); }

namespace {
bool report(std::string_view key, mf::StoreStatus s) {
    if (s == mf::StoreStatus::ok) return true;
    // The log key includes the profile key, so a failure on one key doesn't silence the first
    // failure on another.
    mf::log_game_once(std::string("profile-write:") + std::string(key),
                      fmt::format("profile: writing '{}' failed; the value is kept in memory and retried", key));
    return false;
}
}  // namespace

bool write_int(std::string_view key, int v) { return report(key, store().set_int(key, v)); }
bool write_float(std::string_view key, float v) { return report(key, store().set_float(key, v)); }
bool write_string(std::string_view key, std::string_view v) { return report(key, store().set_string(key, v)); }

// A missing key counts as 0, so the first add stores the delta itself.
void add_int(std::string_view key, int delta) { write_int(key, saturating_add(store().get_int(key, 0), delta)); }

int saturating_add(int a, int b) {
    int sum = 0;
    if (!__builtin_add_overflow(a, b, &sum)) return sum;
    // A sum overflows only when both operands have the same sign, so the sign of b picks the end:
    // INT_MAX + 1 stays INT_MAX.
    return b > 0 ? std::numeric_limits<int>::max() : std::numeric_limits<int>::min();
}

int index_in_range(int value, int count, int fallback) { return value >= 0 && value < count ? value : fallback; }

int weapon_level(int stored) { return std::clamp(stored, 0, 4); }

int unlock_count(int stored) { return std::max(stored, 1); }

int balance(int stored) { return std::max(stored, 0); }

// Out-of-range values are replaced, not clamped: with range 0 to 10 and fallback 1, a stored 12
// gives 1.
float sensitivity(float stored, float lo, float hi, float fallback) {
    return std::isfinite(stored) && stored >= lo && stored <= hi ? stored : fallback;
}

float time_played(float stored) { return std::isfinite(stored) && stored >= 0 ? stored : 0.f; }

void load_audio_settings() {
    // Only exactly 1 means on; a stored 2 reads as off.
    PlayerPref::IsSoundOn = store().get_int(keys::sound, 1) == 1;
    PlayerPref::IsMusicOn = store().get_int(keys::music, 1) == 1;
}

void load_look_sensitivity() {
    const float stored = store().get_float(keys::sensivity, kSensitivityDefault);
    PlayerPref::Sensitivity = sensitivity(stored, kSensitivityMin, kSensitivityMax, kSensitivityDefault);
}

}  // namespace game::profile
