#pragma once
// Profile access with the checks every use site needs: stored values may be
// stale, edited or of the wrong type, so values used as indices, counts or
// rates are validated where they are used. Stored values are never rewritten
// just to repair them.
#include <string_view>

#include "engine/store/settings_store.hpp"

namespace game::profile {

mf::SettingsStore& store();

// Writes; a refused write is logged once per key and the caller carries on
// with its other steps (the store keeps the value and retries it later).
bool write_int(std::string_view key, int v);
bool write_float(std::string_view key, float v);
bool write_string(std::string_view key, std::string_view v);

// Counter helpers: read, add, write on the same key. The sum stops at the
// ends of int range: an edited profile may already hold INT_MAX.
void add_int(std::string_view key, int delta);
int saturating_add(int a, int b);

// Use-site validation.
int index_in_range(int value, int count, int fallback);  // [0, count) or fallback
int weapon_level(int stored);                             // clamped to 0..4
int unlock_count(int stored);                             // at least 1
int balance(int stored);                                  // a currency or stock: at least 0
float sensitivity(float stored, float lo, float hi, float fallback);  // finite and in [lo, hi]
float time_played(float stored);                          // finite and >= 0, else 0

// The look sensitivity the settings slider stored ("sensivity"), checked and
// mirrored into the cross-scene record where the look component reads it.
inline constexpr float kSensitivityMin = 0.f, kSensitivityMax = 10.f, kSensitivityDefault = 1.f;
void load_look_sensitivity();
// "sound" and "music" (1 = on; a fresh profile has both on) into the record.
void load_audio_settings();

}  // namespace game::profile
