#pragma once
// The profile key catalogue: every key the game reads or writes. Composite
// keys are a fixed prefix joined directly to a number or a name; a prefix
// that ends in a blank keeps it.
#include <string>
#include <string_view>

namespace game::keys {

inline constexpr std::string_view TotalDoller = "TotalDoller";
inline constexpr std::string_view TotalMedal = "TotalMedal";
inline constexpr std::string_view TotalGarnade = "TotalGarnade";
inline constexpr std::string_view TotalArmor = "TotalArmor";
inline constexpr std::string_view Total_unlock_levels = "Total_unlock_levels";
inline constexpr std::string_view IsRate = "IsRate";
inline constexpr std::string_view up = "up";
inline constexpr std::string_view TutotialComplete = "TutotialComplete";
inline constexpr std::string_view upgradegrenade = "upgradegrenade";
inline constexpr std::string_view upgradearmor = "upgradearmor";
inline constexpr std::string_view Primary = "Primary";
inline constexpr std::string_view Secandary = "Secandary";
inline constexpr std::string_view TotalKillsAllMissions = "Total Enemies Kills In All Missions";
inline constexpr std::string_view TotalTimePlayed = "Total Time Played";
inline constexpr std::string_view sound = "sound";
inline constexpr std::string_view music = "music";
inline constexpr std::string_view autoshoot = "autoshoot";
inline constexpr std::string_view lowquality = "lowquality";
inline constexpr std::string_view sensivity = "sensivity";
inline constexpr std::string_view launchCounter = "launchCounter";

inline std::string join(std::string_view prefix, long long n) { return std::string(prefix) + std::to_string(n); }
inline std::string join(std::string_view prefix, std::string_view name) { return std::string(prefix) + std::string(name); }

inline std::string Star(int i) { return join("Star ", i); }
inline std::string IsGunBuyed(int i) { return join("IsGunBuyed", i); }
inline std::string upgrade(int i) { return join("upgrade", i); }
inline std::string PlusRange(int i) { return join("PlusRange", i); }
inline std::string PlusDamage(int i) { return join("PlusDamage", i); }
inline std::string PlusAccuracy(int i) { return join("PlusAccuracy", i); }
// "Total Enemy In Mission 3": the prefix ends in a blank.
inline std::string TotalEnemyInMission(int m) { return join("Total Enemy In Mission ", m); }
// "Total Enemies Kill In Mission3": no blank before the number.
inline std::string BestKillsInMission(int m) { return join("Total Enemies Kill In Mission", m); }
inline std::string KillsByWeapon(std::string_view name) { return join("Total Enemies Kills By Weapon ", name); }
inline std::string TotalShot(std::string_view area) { return join("Total ", area); }
inline std::string TaskCompleted(int q) { return join("TaskCompleted", q); }
inline std::string TempPercentage(int q) { return join("Temp_percentage =", q); }

}  // namespace game::keys
