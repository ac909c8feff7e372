#pragma once
// What every start of the game and of the menu sets up from the profile: the
// launch count, the five setting mirrors of the cross-scene record, the
// carried weapons; and the statistics page's play-time text.
#include <string>

namespace mf {
class World;
}

namespace game::menu_start {

// Once per launch, before the first scene: "launchCounter" + 1 and the setting mirrors.
void on_launch(mf::World& world);
// "sound", "music", "autoshoot", "lowquality" and "sensivity" into IsSoundOn, IsMusicOn,
// AutoFire, IsQualityLow and Sensitivity (first-run values for absent keys), and the
// graphics quality level they choose.
void load_setting_mirrors(mf::World& world);
// The graphics quality level the "lowquality" choice stands for at start-up.
inline constexpr int kLowQualityLevel = 3, kHighQualityLevel = 4;
// "Primary" and "Secandary" into primarygun and secondarygun, each bounded by the shop's list.
void load_weapon_roles(int weapon_count);
// Seconds played as "mm:ss" (whole seconds, halves up; minutes may run past 99).
std::string play_time_text(float seconds);

}  // namespace game::menu_start
