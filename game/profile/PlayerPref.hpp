#pragma once
// The cross-scene record: chosen mission, carried weapons, balances mirrored
// from the profile, and the running mission's shared scratch state. It lives
// as long as the process and is never persisted.
#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/handle.hpp"

namespace game {

struct PlayerPref {
    static inline int Fov = 1;
    static inline int Range_AutoFire = 500;
    static inline int Health = 0;
    static inline int TotalEnemy = 10;
    static inline int KillEnemy = 0;
    static inline int BulletLeft = 0;
    static inline int Ammo = 0;
    static inline int LevelNo = 0;
    static inline int MissionNo = 1;
    static inline int TotalDoller = 0;
    static inline int TotalMedal = 0;
    static inline int TotalGrenade = 0;
    static inline int TotalArmor = 0;
    static inline int TotalQuest = 0;
    static inline int primarygun = 0;
    static inline int secondarygun = 2;
    static inline int CurrentGunIndex = 0;
    static inline int DefuseBombTime = 0;
    static inline int ExtraTask_achivement = 0;
    static inline int TotalExtraTask = 0;
    static inline int Total_Enemy_Instantitale = 0;
    static inline float TotalTimePlayed = 0;
    static inline float Sensitivity = 0;
    static inline bool is_apply_chang = true;
    static inline bool AutoFire = true;
    static inline bool IsGameOver = false;
    static inline bool IsGamePause = false;
    static inline bool IsSoundOn = true;
    static inline bool IsMusicOn = true;
    static inline bool IsQualityLow = true;
    static inline bool IsZoom = false;
    static inline bool IsPickArmor = false;
    static inline bool IsStartArmor = false;
    static inline bool IsComeFromMenu = true;
    static inline bool IsReplayGame = false;
    static inline bool isMinesTextShow = false;
    static inline bool isExtraItemPick = false;
    static inline bool isSkipCamera = false;
    // Scene objects: weak handles, empty once their scene is gone.
    static inline mf::Handle<mf::SceneObject> CurrentGun{};
    static inline mf::Handle<mf::SceneObject> Menu_Loading{};
    static inline std::string CurrentWeaponName = "Sniper";
    static inline std::string RewardedBonusType = "Cash";
    static inline std::string MissionTask = "Eleminate all Enemies in the first mission";
    static inline std::string MissionName = "SuicideFactory";

    // The record as one JSON object (console `record`).
    static nlohmann::json to_json();
    // Back to the initial values (tests; the game never resets the record as a whole).
    static void reset_for_tests();
};

}  // namespace game
