/*
 * Copies saved choices from the settings store into the static PlayerPref fields, with defaults
 * for absent keys, and formats the play time. on_launch raises the launch count and then calls
 * load_setting_mirrors, which can also run alone without changing the count.
 */
#include "game/menu/menu_start.hpp"

#include <cmath>

#include <fmt/format.h>

#include "engine/core/world.hpp"
#include "engine/render/render_state.hpp"
#include "game/profile/PlayerPref.hpp"
#include "game/profile/Profile.hpp"
#include "game/profile/ProfileKeys.hpp"

namespace game::menu_start {

using PP = PlayerPref;

void on_launch(mf::World& world) {
    mf::SettingsStore& store = world.store();
    // Absent reads as 1: the first launch stores 2, as every later one adds 1.
    store.set_int(keys::launchCounter, profile::saturating_add(store.get_int(keys::launchCounter, 1), 1));
    load_setting_mirrors(world);
}

void load_setting_mirrors(mf::World& world) {
    mf::SettingsStore& store = world.store();
    // A stored 1 means on and other values mean off. Absent keys read as 1, so a first run starts
    // with sound, music, auto fire and low quality on.
    PP::IsSoundOn = store.get_int(keys::sound, 1) == 1;
    PP::IsMusicOn = store.get_int(keys::music, 1) == 1;
    PP::AutoFire = store.get_int(keys::autoshoot, 1) == 1;
    PP::IsQualityLow = store.get_int(keys::lowquality, 1) == 1;
    PP::Sensitivity = profile::sensitivity(store.get_float(keys::sensivity, profile::kSensitivityDefault),
                                           profile::kSensitivityMin, profile::kSensitivityMax,
                                           profile::kSensitivityDefault);
    // Without a render state the quality choice is still recorded in PlayerPref.
    if (auto* rs = world.subsystem<mf::RenderState>())
        rs->set_quality(PP::IsQualityLow ? kLowQualityLevel : kHighQualityLevel);
}

void load_weapon_roles(int weapon_count) {
    mf::SettingsStore& store = profile::store();
    PP::primarygun = profile::index_in_range(store.get_int(keys::Primary), weapon_count, 0);
    PP::secondarygun = profile::index_in_range(store.get_int(keys::Secandary), weapon_count, 1);
}

std::string play_time_text(float seconds) {
    // Rounding comes before the split into minutes and seconds, so 59.6 seconds become 60 and
    // print as "01:00", not "00:60".
    const double w = std::floor(static_cast<double>(profile::time_played(seconds)) + 0.5);
    const auto whole = static_cast<long long>(w);
    return fmt::format("{:02}:{:02}", whole / 60, whole % 60);
}

}  // namespace game::menu_start
