/*
 * Dumps the shared static record to JSON and puts it back to its starting values. Both methods
 * work directly on the static fields of PlayerPref, so they see whatever the running scene last
 * wrote and need no instance. They name the fields by hand, so a field added to the struct has to
 * be added in both places.
 */
#include "game/profile/PlayerPref.hpp"

#include "engine/core/object.hpp"

namespace game {

nlohmann::json PlayerPref::to_json() {
    // Turns a weak handle into the object's path, or JSON null when the handle no longer leads to
    // an object, so a dump taken after a scene change still works.
    auto obj_name = [](const mf::Handle<mf::SceneObject>& h) -> nlohmann::json {
        if (mf::SceneObject* o = h.get()) return o->path();
        return nullptr;
    };
    // Each entry is a pair that starts with a string, which is what makes nlohmann::json build an
    // object; one entry of another shape would turn the whole result into an array.
    return {
        {"Fov", Fov},
        {"Range_AutoFire", Range_AutoFire},
        {"Health", Health},
        {"TotalEnemy", TotalEnemy},
        {"KillEnemy", KillEnemy},
        {"BulletLeft", BulletLeft},
        {"Ammo", Ammo},
        {"LevelNo", LevelNo},
        {"MissionNo", MissionNo},
        {"TotalDoller", TotalDoller},
        {"TotalMedal", TotalMedal},
        {"TotalGrenade", TotalGrenade},
        {"TotalArmor", TotalArmor},
        {"TotalQuest", TotalQuest},
        {"primarygun", primarygun},
        {"secondarygun", secondarygun},
        {"CurrentGunIndex", CurrentGunIndex},
        {"DefuseBombTime", DefuseBombTime},
        {"ExtraTask_achivement", ExtraTask_achivement},
        {"TotalExtraTask", TotalExtraTask},
        {"Total_Enemy_Instantitale", Total_Enemy_Instantitale},
        {"TotalTimePlayed", TotalTimePlayed},
        {"Sensitivity", Sensitivity},
        {"is_apply_chang", is_apply_chang},
        {"AutoFire", AutoFire},
        {"IsGameOver", IsGameOver},
        {"IsGamePause", IsGamePause},
        {"IsSoundOn", IsSoundOn},
        {"IsMusicOn", IsMusicOn},
        {"IsQualityLow", IsQualityLow},
        {"IsZoom", IsZoom},
        {"IsPickArmor", IsPickArmor},
        {"IsStartArmor", IsStartArmor},
        {"IsComeFromMenu", IsComeFromMenu},
        {"IsReplayGame", IsReplayGame},
        {"isMinesTextShow", isMinesTextShow},
        {"isExtraItemPick", isExtraItemPick},
        {"isSkipCamera", isSkipCamera},
        {"CurrentGun", obj_name(CurrentGun)},
        {"Menu_Loading", obj_name(Menu_Loading)},
        {"CurrentWeaponName", CurrentWeaponName},
        {"RewardedBonusType", RewardedBonusType},
        {"MissionTask", MissionTask},
        {"MissionName", MissionName},
    };
}

// Repeats the initialisers from the header, so a changed default must be changed here too. A field
// left out would carry its value from one test into the next.
void PlayerPref::reset_for_tests() {
    Fov = 1; Range_AutoFire = 500; Health = 0; TotalEnemy = 10; KillEnemy = 0; BulletLeft = 0; Ammo = 0;
    LevelNo = 0; MissionNo = 1; TotalDoller = 0; TotalMedal = 0; TotalGrenade = 0; TotalArmor = 0;
    TotalQuest = 0; primarygun = 0; secondarygun = 2; CurrentGunIndex = 0; DefuseBombTime = 0;
    ExtraTask_achivement = 0; TotalExtraTask = 0; Total_Enemy_Instantitale = 0; TotalTimePlayed = 0;
    Sensitivity = 0; is_apply_chang = true; AutoFire = true; IsGameOver = false; IsGamePause = false;
    IsSoundOn = true; IsMusicOn = true; IsQualityLow = true; IsZoom = false; IsPickArmor = false;
    IsStartArmor = false; IsComeFromMenu = true; IsReplayGame = false; isMinesTextShow = false;
    isExtraItemPick = false; isSkipCamera = false; CurrentGun = {}; Menu_Loading = {};
    CurrentWeaponName = "Sniper"; RewardedBonusType = "Cash";
    MissionTask = "Eleminate all Enemies in the first mission"; MissionName = "SuicideFactory";
}

}  // namespace game
