#pragma once
// The menu scene's controller: the menu start with its first-run defaults,
// the level buttons, the statistics page, sharing, rating and quitting, the
// weapon shop with its upgrades and roles, the quest rewards and the counting
// animation of the balances.
#include <string>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/types.hpp"
#include "engine/math/math.hpp"

namespace mf {
class AudioSource;
class Image;
class Slider;
class Text;
}  // namespace mf

namespace game {

class AllMissionInfo;
class MM_Animation;

using mf::Handle;
using mf::SceneObject;

class MM_manager : public mf::Component {
public:
    static constexpr const char* type_name = "MM_manager";
    static void reflect(mf::TypeBuilder<MM_manager>& t);

    struct Menu {
        static constexpr const char* type_name = "MM_manager.Menu";
        static void reflect(mf::RecordBuilder<Menu>& r);
        Handle<mf::Text> TxtMedal, TxtCash;
        // The card beside the buttons: the guns the next mission carries and the way through the missions.
        Handle<mf::Text> TxtPrimary, TxtSecondary, TxtUnlocked, TxtKills, TxtNext;
    };
    struct LevelSelection {
        static constexpr const char* type_name = "MM_manager.LevelSelection";
        static void reflect(mf::RecordBuilder<LevelSelection>& r);
        Handle<SceneObject> level;
        std::vector<Handle<SceneObject>> LevelSelectionO;
        std::vector<Handle<mf::Slider>> LoadingSlder;
        std::vector<mf::AssetRef> Star;
        Handle<AllMissionInfo> info;
        // The page's balance chips, as on the main menu.
        Handle<mf::Text> TxtMedal, TxtCash;
    };
    // The shop: its widgets, the weapon list and every price.
    struct Weapon {
        static constexpr const char* type_name = "MM_manager.Weapon";
        static void reflect(mf::RecordBuilder<Weapon>& r);
        std::vector<Handle<SceneObject>> Gun;
        Handle<mf::Slider> slRange, slDamage, slAccuracy, slUpgRange, slUpgDamage, slUpgAccuracy;
        Handle<mf::Slider> slBRange, slBDamage, slBAccuracy, slBUpgRange, slBUpgDamage, slBUpgAccuracy;
        Handle<mf::Slider> slBPlusRange, slBPlusDamage, slBPlusAccuracy;
        std::vector<int> range, damage, accuracy, upgRange, upgDamage, upgAccuracy;
        Handle<mf::Text> TxtTotalDaller, TxtTotalMedal, TxtTotalGarnade, TxtTotalArmor;
        Handle<SceneObject> Buy, upgrade, ItemUpgrade;
        Handle<mf::Text> TxtGunName;
        std::vector<std::string> GunName;
        std::vector<int> IsBuyedByDoller;  // 1: priced in dollars, 0: in medals
        std::vector<int> GunPrice, upgradePrice, OtherItemPrice;
        Handle<SceneObject> primary, secondary;
        mf::Color Select_Pr_Sec{1.f, 0.72f, 0.2f, 1.f};
        mf::Color UnSelect_Pr_Sec{0.3f, 0.32f, 0.34f, 1.f};
        Handle<SceneObject> LOfMondy, SWantoBuyGun, SWantoBuyOtherItem, SWantoUpgradeGun, SWantoUpgradeItem;
        Handle<mf::Text> txtCDollerBuy, TxtCMedalUpgrade;
        Handle<SceneObject> CDoller, CMedal;
        std::vector<Handle<SceneObject>> CUpdrage;
        Handle<mf::Text> CTxtupgradePrice;
        Handle<SceneObject> CSliders, CGarnade, CArmor, BtnOtherItem, BtnGuns;
        int grenadePrice = 100;
        int ArmorPrice = 100;
        std::vector<Handle<SceneObject>> GunPanel;
    };
    struct Quest {
        static constexpr const char* type_name = "MM_manager.Quest";
        static void reflect(mf::RecordBuilder<Quest>& r);
        Handle<mf::Text> TxtMedal, TxtCash, TxtGarnade, TxtArmor;
    };
    struct Score {
        static constexpr const char* type_name = "MM_manager.Score";
        static void reflect(mf::RecordBuilder<Score>& r);
        Handle<mf::Text> TxtHeadshot, TxtKill, TxtTotalTime, TxtMedal, TxtCash;
    };

    int total_level_unlock = 0;
    Menu OBMenu;
    LevelSelection OBLevelselection;
    Weapon OBWeapon;
    Quest OBQuest;
    Score OBScore;
    Handle<SceneObject> CurrentGun;
    std::string GameName = "Marrowfall";
    Handle<mf::Text> TextTotalQuest;
    Handle<mf::AudioSource> counting;
    Handle<SceneObject> Exit_window;
    // Shop state.
    int plus_range = 0, plus_demage = 0, plus_accuracy = 0;
    std::string otheritem, otheritemtype, itemtype;
    Handle<SceneObject> CurrentUpgradeGun_Level;
    std::vector<Handle<SceneObject>> WLock, WPrimary, WSeconary, WPrice;
    std::vector<Handle<mf::Text>> WTextPrice;
    mf::Color ColorDark{0.25f, 0.25f, 0.25f, 1.f};
    mf::Color ColorLowAlpha{1.f, 1.f, 1.f, 0.3f};

    static inline int TotalGrenade = 0;
    static inline int TotalArmor = 0;
    static inline int Gun_Num = 0;
    static inline int Ads_fre = 4;

    // The shop's lists must agree in length before anything indexes them.
    void on_create() override;
    void on_first_frame() override;
    // The menu is drawn without fog (the shop's weapon sits in clear air); leaving gives it back.
    void on_destroy() override;

    // Level buttons and pages.
    void OpenLevel(int missionno);
    void MenuToScore();
    void exitGame();
    void openurl();
    void ShareLink(std::string body);
    void Shareee();
    void ShoptoMenu();
    void ResetDoler();
    // A window's own close button (confirmations, the money and quit windows).
    void HideWindow(Handle<SceneObject> window);

    // Shop.
    void defaultvaluesset();
    void Open_Waapon();
    void SelectGun(int Gunno);
    void Buy_Gun();
    void YesBuyGun();
    void WeaponUpgrade(int type);
    void YesUpdrage(int type);
    void Primary();
    void Secondary();
    void openOtherItem(std::string type);
    void Buy_OtherItem();
    void YesBuyOtherItem();
    void ItemUpgrade();
    void YesUpgradeItem();
    void BWeapon();
    static int upgragevalue(int up, int org);

    // Quests.
    void QuestTaskComplete(Handle<SceneObject> gm);
    void questmadal(float newvalue);

    // Counting animation of a shown number.
    void animation_number(int from_value, int to_value, std::string updatefunction);
    static float count_seconds_per_unit(int units);
    void shopCashAnaimation(float newvalue);
    void shopMedalAnaimation(float newvalue);
    void stopsound();

    // Whether the shop data passed its checks (a bad list leaves the shop inert).
    bool shop_ready() const { return shop_ok_; }
    int weapon_count() const { return static_cast<int>(OBWeapon.GunName.size()); }

private:
    void reload_balances();
    void show_menu_card();
    void take_role(bool primary);
    void role_looks(int g);
    void level_indicator(int level);
    void hide_money_panels();
    void show_lack_of_money(const char* child);
    int stored_level(int g) const;
    bool validate_shop(std::string* error) const;
    MM_Animation* animation() const;

    bool shop_ok_ = false;
    bool fog_before_ = true;
    bool fog_taken_ = false;
};

}  // namespace game
