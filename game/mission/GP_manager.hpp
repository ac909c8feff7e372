#pragma once
// The one controller of a running mission: clock, kill count, completion and
// failure, the reward, pause and result panels, the statistics written to the
// profile, and the ways out of the mission.
#include <string>
#include <vector>

#include "engine/core/component.hpp"
#include "game/mission/AllMissionInfo.hpp"
#include "game/mission/GP_records.hpp"

namespace game {

class WeaponEffects;

class GP_manager : public mf::Component {
public:
    static constexpr const char* type_name = "GP_manager";
    static void reflect(mf::TypeBuilder<GP_manager>& t);

    bool is_apply_change = true;
    GP_MainC GPMain;
    Zoom GPZoom;
    GP_GameComplete GPGameCompleted;
    GP_GamePause GPGamePause;
    GP_GameOver GPGameOver;
    GP_MissionInfo GPMissionInfo;
    float minutes = 0;
    float seconds = 0;
    float tempt = 0;
    static inline float timer = 0;  // seconds of the current mission (scaled time)
    float armortime = 1.0f;
    int bulletLeft = 0;
    mf::Handle<AllMissionInfo> info;
    // The player's effects, taken at start; the time-out's explosion shows there.
    mf::Handle<WeaponEffects> WeaponEffectsComponent;
    std::vector<std::string> hints;
    // The in-mission settings panel that `setting` opens and `unsetting` closes.
    mf::Handle<mf::SceneObject> settings_panel;
    // Stings of the completion and failure panels.
    mf::AssetRef complete_sting;
    mf::AssetRef fail_sting;

    void on_first_frame() override;
    void on_frame() override;

    // Called by other components.
    void assigntotaleneimie(int totalenimeis);
    void KillEnemy();
    void CheckMissionCompleteCondition();
    void GameOver();
    void GameCompleted();
    void Timeover(mf::Vec3 point);
    void SaveTotalHeadShoot(std::string shottype);

    // HUD pieces the mission flow drives.
    void Health(float health);
    void Ammo();
    void Amo(int amo, int bulletleft);
    void usegarnade();
    void usearmor();
    void ValueChangeCheck();
    void CrossHairShow();
    void CrossHairHide();
    void CrossHairColer_red();
    void CrossHairColer_white();
    void healthTextanimate();
    void magzinefullanimation();
    void Reset();

    // Armour countdown and the scope view, driven by the player.
    void StartArmor();
    void UpdateArmor(float newvalue);
    void armorend();
    void ArmorAdsShow();
    void Zoom_in1();
    void Zoom_out();
    mf::Routine SetLayerOnAll(int layer, float delay);

    // Widget-bound.
    void Pause();
    void Resume();
    void Replay();
    void NextMission();
    void Home();
    void upgradebuttonclick();
    void RateUs();
    void EnjoyingWindow_out();
    void setting();
    void unsetting();
    // The platform back key: pauses a running mission.
    void BackKey();

    // Internal steps (named so timed calls and routines can reach them).
    void Resetvalues();
    void saveTotalEnemiesInMission();
    void SaveTotalEnemiesKillInAllMission();
    void SaveTotalEnemiesKillByWeapon();
    void saveTotalTime();
    void ratesusandlevelcompletesave();
    mf::Routine EnjoyingWindow_in();

    // Per-mission latches (read by tests and the console).
    bool ended() const { return ended_; }
    bool completing() const { return completing_; }
    // The armour countdown's tween while one runs (0 otherwise).
    int armour_tween() const { return armour_tween_; }

private:
    static std::string kills_text();
    std::string random_hint() const;
    void show_result_counts(mf::Text* garnade, mf::Text* armor);
    int pay_reward(mf::Text* cash, mf::Text* balance);
    void call_sibling(std::string_view type, std::string_view method);
    int level_count() const;
    bool armour_offer_shown() const;

    // A mission ends once: completion and failure each pay and freeze only
    // the first time either is reached.
    bool ended_ = false;
    bool completing_ = false;
    bool timeover_done_ = false;
    bool time_saved_ = false;
    bool time_red_ = false;
    float scale_before_settings_ = 1;
    bool settings_open_ = false;
    // The (magazine, reserve) pair last drawn on TxtAmmo.
    int reserve_drawn_ = 0;
    int armour_tween_ = 0;
    void stop_armour_tween();
    void set_crosshair_colour(mf::Color c);
};

}  // namespace game
