// The menu controller: menu start, level buttons, statistics and the ways out.
// The shop lives in MM_shop.cpp, the quest rewards and counting in MM_counting.cpp.
#include "game/menu/MM_manager.hpp"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "engine/audio/audio_source.hpp"
#include "engine/base/log.hpp"
#include "engine/core/reflect.hpp"
#include "engine/core/world.hpp"
#include "engine/platform/services.hpp"
#include "engine/render/render_state.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/slider.hpp"
#include "engine/ui/text.hpp"
#include "game/menu/Loading.hpp"
#include "game/menu/MM_Animation.hpp"
#include "game/menu/menu_widgets.hpp"
#include "game/menu/menu_start.hpp"
#include "game/mission/AllMissionInfo.hpp"
#include "game/profile/PlayerPref.hpp"
#include "game/profile/Profile.hpp"
#include "game/profile/ProfileKeys.hpp"

namespace game {

using PP = PlayerPref;
using menu_ui::child;
using menu_ui::set_text;
using menu_ui::show;

void MM_manager::Menu::reflect(mf::RecordBuilder<Menu>& r) {
    r.field("TxtMedal", &Menu::TxtMedal)
        .field("TxtCash", &Menu::TxtCash)
        .field("TxtPrimary", &Menu::TxtPrimary)
        .field("TxtSecondary", &Menu::TxtSecondary)
        .field("TxtUnlocked", &Menu::TxtUnlocked)
        .field("TxtKills", &Menu::TxtKills)
        .field("TxtNext", &Menu::TxtNext);
}

// `on_first_frame` empties `LevelSelectionO` and `LoadingSlder` and fills them from the children
// of `level`, so values set for those two do not last. `level`, `Star` and `info` are the inputs
// it reads.
void MM_manager::LevelSelection::reflect(mf::RecordBuilder<LevelSelection>& r) {
    r.field("level", &LevelSelection::level)
        .field("LevelSelectionO", &LevelSelection::LevelSelectionO)
        .field("LoadingSlder", &LevelSelection::LoadingSlder)
        .field("Star", &LevelSelection::Star)
        .field("info", &LevelSelection::info)
        .field("TxtMedal", &LevelSelection::TxtMedal)
        .field("TxtCash", &LevelSelection::TxtCash);
}

// `on_create` has this record checked by `validate_shop`; if the check fails, the menu start does
// not open the shop.
void MM_manager::Weapon::reflect(mf::RecordBuilder<Weapon>& r) {
    r.field("Gun", &Weapon::Gun)
        .field("slRange", &Weapon::slRange)
        .field("slDamage", &Weapon::slDamage)
        .field("slAccuracy", &Weapon::slAccuracy)
        .field("slUpgRange", &Weapon::slUpgRange)
        .field("slUpgDamage", &Weapon::slUpgDamage)
        .field("slUpgAccuracy", &Weapon::slUpgAccuracy)
        .field("slBRange", &Weapon::slBRange)
        .field("slBDamage", &Weapon::slBDamage)
        .field("slBAccuracy", &Weapon::slBAccuracy)
        .field("slBUpgRange", &Weapon::slBUpgRange)
        .field("slBUpgDamage", &Weapon::slBUpgDamage)
        .field("slBUpgAccuracy", &Weapon::slBUpgAccuracy)
        .field("slBPlusRange", &Weapon::slBPlusRange)
        .field("slBPlusDamage", &Weapon::slBPlusDamage)
        .field("slBPlusAccuracy", &Weapon::slBPlusAccuracy)
        .field("range", &Weapon::range)
        .field("damage", &Weapon::damage)
        .field("accuracy", &Weapon::accuracy)
        .field("upgRange", &Weapon::upgRange)
        .field("upgDamage", &Weapon::upgDamage)
        .field("upgAccuracy", &Weapon::upgAccuracy)
        .field("TxtTotalDaller", &Weapon::TxtTotalDaller)
        .field("TxtTotalMedal", &Weapon::TxtTotalMedal)
        .field("TxtTotalGarnade", &Weapon::TxtTotalGarnade)
        .field("TxtTotalArmor", &Weapon::TxtTotalArmor)
        .field("Buy", &Weapon::Buy)
        .field("upgrade", &Weapon::upgrade)
        .field("ItemUpgrade", &Weapon::ItemUpgrade)
        .field("TxtGunName", &Weapon::TxtGunName)
        .field("GunName", &Weapon::GunName)
        .field("IsBuyedByDoller", &Weapon::IsBuyedByDoller)
        .field("GunPrice", &Weapon::GunPrice)
        .field("upgradePrice", &Weapon::upgradePrice)
        .field("OtherItemPrice", &Weapon::OtherItemPrice)
        .field("primary", &Weapon::primary)
        .field("secondary", &Weapon::secondary)
        .field("Select_Pr_Sec", &Weapon::Select_Pr_Sec)
        .field("UnSelect_Pr_Sec", &Weapon::UnSelect_Pr_Sec)
        .field("LOfMondy", &Weapon::LOfMondy)
        .field("SWantoBuyGun", &Weapon::SWantoBuyGun)
        .field("SWantoBuyOtherItem", &Weapon::SWantoBuyOtherItem)
        .field("SWantoUpgradeGun", &Weapon::SWantoUpgradeGun)
        .field("SWantoUpgradeItem", &Weapon::SWantoUpgradeItem)
        .field("txtCDollerBuy", &Weapon::txtCDollerBuy)
        .field("TxtCMedalUpgrade", &Weapon::TxtCMedalUpgrade)
        .field("CDoller", &Weapon::CDoller)
        .field("CMedal", &Weapon::CMedal)
        .field("CUpdrage", &Weapon::CUpdrage)
        .field("CTxtupgradePrice", &Weapon::CTxtupgradePrice)
        .field("CSliders", &Weapon::CSliders)
        .field("CGarnade", &Weapon::CGarnade)
        .field("CArmor", &Weapon::CArmor)
        .field("BtnOtherItem", &Weapon::BtnOtherItem)
        .field("BtnGuns", &Weapon::BtnGuns)
        .field("grenadePrice", &Weapon::grenadePrice)
        .field("ArmorPrice", &Weapon::ArmorPrice)
        .field("GunPanel", &Weapon::GunPanel);
}

// This is the quest page's set of texts, nested in `MM_manager`. Inside the class a plain `Quest`
// means this record, which is why `QuestTaskComplete` writes `game::Quest` for the quest
// component.
void MM_manager::Quest::reflect(mf::RecordBuilder<Quest>& r) {
    r.field("TxtMedal", &Quest::TxtMedal)
        .field("TxtCash", &Quest::TxtCash)
        .field("TxtGarnade", &Quest::TxtGarnade)
        .field("TxtArmor", &Quest::TxtArmor);
}

// `MenuToScore` fills these from the profile store each time it is called.
void MM_manager::Score::reflect(mf::RecordBuilder<Score>& r) {
    r.field("TxtHeadshot", &Score::TxtHeadshot)
        .field("TxtKill", &Score::TxtKill)
        .field("TxtTotalTime", &Score::TxtTotalTime)
        .field("TxtMedal", &Score::TxtMedal)
        .field("TxtCash", &Score::TxtCash);
}

void MM_manager::reflect(mf::TypeBuilder<MM_manager>& t) {
    constexpr unsigned widget = mf::expose_widget | mf::expose_message;
    // Marks the methods a running count calls by name. `animation_number` passes its update
    // function and "stopsound" to the tween as strings, so a method renamed here must be renamed
    // in those strings too.
    constexpr unsigned step = mf::expose_tween | mf::expose_message;
    t.field("total_level_unlock", &MM_manager::total_level_unlock)
        .field("OBMenu", &MM_manager::OBMenu)
        .field("OBLevelselection", &MM_manager::OBLevelselection)
        .field("OBWeapon", &MM_manager::OBWeapon)
        .field("OBQuest", &MM_manager::OBQuest)
        .field("OBScore", &MM_manager::OBScore)
        .field("CurrentGun", &MM_manager::CurrentGun)
        .field("GameName", &MM_manager::GameName)
        .field("TextTotalQuest", &MM_manager::TextTotalQuest)
        .field("counting", &MM_manager::counting)
        .field("Exit_window", &MM_manager::Exit_window)
        .field("plus_range", &MM_manager::plus_range)
        .field("plus_demage", &MM_manager::plus_demage)
        .field("plus_accuracy", &MM_manager::plus_accuracy)
        .field("otheritem", &MM_manager::otheritem)
        .field("otheritemtype", &MM_manager::otheritemtype)
        .field("itemtype", &MM_manager::itemtype)
        .field("CurrentUpgradeGun_Level", &MM_manager::CurrentUpgradeGun_Level)
        .field("ColorDark", &MM_manager::ColorDark)
        .field("ColorLowAlpha", &MM_manager::ColorLowAlpha)
        .method("OpenLevel", &MM_manager::OpenLevel, widget)
        .method("MenuToScore", &MM_manager::MenuToScore, widget)
        .method("exitGame", &MM_manager::exitGame, widget)
        .method("openurl", &MM_manager::openurl, widget)
        .method("ShareLink", &MM_manager::ShareLink, widget)
        .method("Shareee", &MM_manager::Shareee, widget)
        .method("ShoptoMenu", &MM_manager::ShoptoMenu, widget)
        .method("ResetDoler", &MM_manager::ResetDoler, widget)
        .method("HideWindow", &MM_manager::HideWindow, widget)
        .method("Open_Waapon", &MM_manager::Open_Waapon, widget)
        .method("SelectGun", &MM_manager::SelectGun, widget)
        .method("Buy_Gun", &MM_manager::Buy_Gun, widget)
        .method("YesBuyGun", &MM_manager::YesBuyGun, widget)
        .method("WeaponUpgrade", &MM_manager::WeaponUpgrade, widget)
        .method("YesUpdrage", &MM_manager::YesUpdrage, widget)
        .method("Primary", &MM_manager::Primary, widget)
        .method("Secondary", &MM_manager::Secondary, widget)
        .method("openOtherItem", &MM_manager::openOtherItem, widget)
        .method("Buy_OtherItem", &MM_manager::Buy_OtherItem, widget)
        .method("YesBuyOtherItem", &MM_manager::YesBuyOtherItem, widget)
        .method("ItemUpgrade", &MM_manager::ItemUpgrade, widget)
        .method("YesUpgradeItem", &MM_manager::YesUpgradeItem, widget)
        .method("BWeapon", &MM_manager::BWeapon, widget)
        .method("QuestTaskComplete", &MM_manager::QuestTaskComplete, widget)
        .method("questmadal", &MM_manager::questmadal, step)
        .method("shopCashAnaimation", &MM_manager::shopCashAnaimation, step)
        .method("shopMedalAnaimation", &MM_manager::shopMedalAnaimation, step)
        .method("stopsound", &MM_manager::stopsound, step);
}

// Prefers the component on the same object and falls back to the first one in the world. The
// result may be null, so callers test it before use.
MM_Animation* MM_manager::animation() const {
    if (auto* a = object().get<MM_Animation>()) return a;
    return mf::world().find_first<MM_Animation>();
}

// The shop data is checked at creation so that `shop_ok_` is settled before `on_first_frame`
// decides whether to open the shop. `why` carries the reason into the log line.
void MM_manager::on_create() {
    Gun_Num = 0;
    std::string why;
    shop_ok_ = validate_shop(&why);
    if (!shop_ok_) mf::log_game("menu: {}: MM_manager.OBWeapon: {}; the shop stays closed", object().path(), why);
}

// ---------------------------------------------------------------------------
// Menu start

void MM_manager::on_destroy() {
    // The flag is set only when the first frame saved the fog setting. Without this test, a menu
    // destroyed before then would write a value into the render settings that was never read from
    // them.
    if (!fog_taken_) return;
    if (auto* rs = mf::world().subsystem<mf::RenderState>()) rs->settings().fog = fog_before_;
}

// Builds the menu's state from the profile, and the order matters: level buttons first, then
// balances and their texts, then the weapon roles, then the card that shows roles and missions,
// and the shop last. Keys that are missing get their defaults just before they are read.
void MM_manager::on_first_frame() {
    if (auto* rs = mf::world().subsystem<mf::RenderState>()) {
        // Saved before fog is switched off, so that `on_destroy` can hand the old setting back to
        // whatever runs after the menu.
        fog_before_ = rs->settings().fog;
        fog_taken_ = true;
        rs->settings().fog = false;
    }
    mf::SettingsStore& store = profile::store();
    // A stored 1 asks for the shop to open at this start. It is replaced by 2 at once, so the
    // request is used up and the next start stays on the main menu; `n` keeps the 1 that was read.
    const int n = store.get_int(keys::up);
    mf::log(fmt::format("up value{}", n));
    const bool to_shop = n == 1;
    if (to_shop) {
        profile::write_int(keys::up, 2);
        mf::log(fmt::format("my upgrade value{}", n));
    }
    mf::world().set_audio_volume(1);
    profile::write_int(keys::TutotialComplete, 1);

    // The level buttons are the children of the level container, in order.
    LevelSelection& ls = OBLevelselection;
    ls.LevelSelectionO.clear();
    // The order of the children is the mission order: child 0 is mission 1.
    if (SceneObject* level = ls.level.get())
        for (SceneObject* c : level->children()) ls.LevelSelectionO.emplace_back(c);
    // Kept the same length as the button list, with empty handles to begin with. `OpenLevel` and
    // `Loading::LoadLevel` take this size as the number of missions, so a button without a slider
    // must still have its slot.
    ls.LoadingSlder.assign(ls.LevelSelectionO.size(), {});

    // A new profile starts with one mission unlocked. The stored number then passes through
    // `unlock_count` before it is used.
    if (!store.has_key(keys::Total_unlock_levels)) profile::write_int(keys::Total_unlock_levels, 1);
    total_level_unlock = profile::unlock_count(store.get_int(keys::Total_unlock_levels));

    AllMissionInfo* info = ls.info.get();
    Loading* loading = mf::world().find_first<Loading>(true);
    const int star_count = static_cast<int>(ls.Star.size());
    for (std::size_t i = 0; i < ls.LevelSelectionO.size(); ++i) {
        SceneObject* button = ls.LevelSelectionO[i].get();
        const int idx = static_cast<int>(i);
        // Buttons count from 0 and missions from 1, so button 0 takes `name(1)`. Buttons beyond
        // the mission data keep the text they have.
        if (info && idx < info->count()) set_text(menu_ui::child_get<mf::Text>(button, "LevelName"), info->name(idx + 1));
        if (SceneObject* slider = child(button, "Slider")) {
            ls.LoadingSlder[i] = Handle<mf::Slider>(slider->get<mf::Slider>());
            // Hidden until `OpenLevel` shows the slider of the chosen mission.
            slider->set_active(false);
        }
        const std::string star_key = keys::Star(idx);
        // A missing star entry is stored as 2 for locked buttons as well, though a locked one
        // shows picture 0 below whatever is stored.
        if (!store.has_key(star_key)) profile::write_int(star_key, 2);
        mf::Image* stars = menu_ui::child_get<mf::Image>(button, "Stars");
        // With 3 missions unlocked, indices 0, 1 and 2 pass, which are missions 1 to 3.
        const bool unlocked = idx < total_level_unlock;
        // An edited star count must still name a picture.
        const int shown = unlocked ? profile::index_in_range(store.get_int(star_key), star_count, 0) : 0;
        // The second test matters when `Star` is empty: `shown` is then 0 and `star_count` is 0,
        // so nothing is indexed.
        if (stars && shown < star_count) stars->sprite = ls.Star[static_cast<std::size_t>(shown)];
        show(child(button, "Lock"), !unlocked);
        // The loop runs upwards and each unlocked button replaces the one before, so the highest
        // unlocked one is left. `Loading::SnapTo` scrolls to it: with 3 of 10 unlocked, that is
        // index 2.
        if (unlocked && loading) loading->currentbutton = ls.LevelSelectionO[i];
    }

    // Written at each menu start, so gun 0 is owned whatever the profile says.
    profile::write_int(keys::IsGunBuyed(0), 1);
    // The balances and the two item counts must be loaded before `ResetDoler`, which only copies
    // them into the texts.
    reload_balances();
    TotalArmor = profile::balance(store.get_int(keys::TotalArmor));
    TotalGrenade = profile::balance(store.get_int(keys::TotalGarnade));
    defaultvaluesset();
    ResetDoler();

    // The primary key stands for both roles: when it is missing, gun 0 becomes the primary and gun
    // 1 the secondary, replacing any stored secondary.
    if (!store.has_key(keys::Primary)) {
        profile::write_int(keys::Primary, 0);
        profile::write_int(keys::Secandary, 1);
    }
    // Runs after the default roles are stored and before `show_menu_card`, which reads the roles
    // from `PP`.
    menu_start::load_weapon_roles(weapon_count());
    show_menu_card();

    // The request was already used up above, so a shop that failed its check leaves the player on
    // the main menu and is not tried again at the next start.
    if (to_shop && shop_ok_) {
        if (MM_Animation* a = animation()) a->MenuToShop();
        Open_Waapon();
    }
}

// Refreshes the shared balances from the store and writes nothing back. The texts keep their old
// numbers until something like `ResetDoler` sets them.
void MM_manager::reload_balances() {
    // An edited profile may hold a negative balance; the menu shows and spends none.
    PP::TotalDoller = profile::balance(profile::store().get_int(keys::TotalDoller));
    PP::TotalMedal = profile::balance(profile::store().get_int(keys::TotalMedal));
}

// Resets no balance: it copies the current cash, medals, grenades and armor into the menu, level,
// quest and shop texts. It does not read the store, so the values must be up to date before the
// call.
void MM_manager::ResetDoler() {
    set_text(OBMenu.TxtCash, std::to_string(PP::TotalDoller));
    set_text(OBMenu.TxtMedal, std::to_string(PP::TotalMedal));
    set_text(OBLevelselection.TxtCash, std::to_string(PP::TotalDoller));
    set_text(OBLevelselection.TxtMedal, std::to_string(PP::TotalMedal));
    set_text(OBQuest.TxtCash, std::to_string(PP::TotalDoller));
    set_text(OBQuest.TxtMedal, std::to_string(PP::TotalMedal));
    set_text(OBQuest.TxtGarnade, std::to_string(TotalGrenade));
    set_text(OBQuest.TxtArmor, std::to_string(TotalArmor));
    set_text(OBWeapon.TxtTotalDaller, std::to_string(PP::TotalDoller));
    set_text(OBWeapon.TxtTotalMedal, std::to_string(PP::TotalMedal));
    set_text(OBWeapon.TxtTotalGarnade, std::to_string(TotalGrenade));
    set_text(OBWeapon.TxtTotalArmor, std::to_string(TotalArmor));
}

// ---------------------------------------------------------------------------
// Level buttons

void MM_manager::OpenLevel(int missionno) {
    // The slots are filled in `on_first_frame`; before that the count is 0 and every mission
    // number is turned away.
    const int count = static_cast<int>(OBLevelselection.LoadingSlder.size());
    if (missionno < 1 || missionno > count) {
        mf::log_game("menu: mission {} has no level button (1..{}); ignored", missionno, count);
        return;
    }
    // The loader decides whether this press starts a load; a second press while one is pending changes nothing.
    if (mf::world().scene_load_pending()) return;
    // For one press this has to run before `Loading::LoadLevel`. That call sets `is_open_scene`,
    // after which this returns early and the button's slider is not picked.
    if (Loading* l = mf::world().find_first<Loading>(true); l && l->is_open_scene) return;
    PP::LevelNo = PP::MissionNo = missionno;
    // The range check above makes the subtraction valid: mission 1 uses slot 0, and the last
    // mission uses the last slot.
    const Handle<mf::Slider>& slider = OBLevelselection.LoadingSlder[static_cast<std::size_t>(missionno - 1)];
    // A button without a slider stores an empty handle, so the bar of an earlier choice is not
    // driven by mistake. `Loading::set_progress` moves this slider together with the panel's own
    // bar.
    PP::Menu_Loading = slider ? Handle<SceneObject>(&slider->object()) : Handle<SceneObject>{};
    show(PP::Menu_Loading, true);
}

// ---------------------------------------------------------------------------
// Statistics, sharing, quitting

void MM_manager::MenuToScore() {
    // Fills in the numbers only; the slide to the page is `MM_Animation::MenuToScore`. The values
    // come straight from the store, not from the `PP` mirrors.
    mf::SettingsStore& store = profile::store();
    set_text(OBScore.TxtKill, std::to_string(store.get_int(keys::TotalKillsAllMissions)));
    set_text(OBScore.TxtHeadshot, std::to_string(store.get_int(keys::TotalShot("HeadShot"))));
    set_text(OBScore.TxtMedal, std::to_string(store.get_int(keys::TotalMedal)));
    set_text(OBScore.TxtCash, std::to_string(store.get_int(keys::TotalDoller)));
    set_text(OBScore.TxtTotalTime, menu_start::play_time_text(store.get_float(keys::TotalTimePlayed)));
}

void MM_manager::exitGame() { mf::world().platform().request_quit(); }

void MM_manager::openurl() {
    mf::PlatformServices& platform = mf::world().platform();
    platform.open_url(platform.store_url());
}

// Opens the store page and shares no text; `ShareLink` is the one that passes a text to the
// platform.
void MM_manager::Shareee() { openurl(); }

void MM_manager::ShareLink(std::string body) { mf::world().platform().share(GameName, body); }

void MM_manager::HideWindow(Handle<SceneObject> window) { show(window, false); }

void MM_manager::show_menu_card() {
    // A role index outside the weapon list gives "-" instead of indexing `GunName`. A valid one
    // gives the name and its stored level, such as "LV 2" after the name.
    const auto gun = [this](int g) {
        if (g < 0 || g >= weapon_count()) return std::string("-");
        return fmt::format("{}  LV {}", OBWeapon.GunName[static_cast<std::size_t>(g)], stored_level(g));
    };
    set_text(OBMenu.TxtPrimary, gun(PP::primarygun));
    set_text(OBMenu.TxtSecondary, gun(PP::secondarygun));
    // Counts the buttons found in `on_first_frame`, so the card has to be filled after that list
    // is built.
    const int missions = static_cast<int>(OBLevelselection.LevelSelectionO.size());
    // The clamp keeps the first number within the buttons that exist: 12 unlocked with 10 buttons
    // reads "10 / 10".
    set_text(OBMenu.TxtUnlocked, fmt::format("{} / {}", std::clamp(total_level_unlock, 0, missions), missions));
    set_text(OBMenu.TxtKills, std::to_string(profile::balance(profile::store().get_int(keys::TotalKillsAllMissions))));
    // The newest unlocked mission is the one to play next.
    const int next = std::clamp(total_level_unlock, 1, std::max(missions, 1));
    // Without mission data, or with an empty name, the line shows just the number, as in "NEXT:
    // MISSION 4". With no buttons at all `next` is still 1, because the upper limit above is held
    // at 1 or more.
    const AllMissionInfo* info = OBLevelselection.info.get();
    const std::string name = info ? info->name(next) : std::string();
    set_text(OBMenu.TxtNext, name.empty() ? fmt::format("NEXT: MISSION {}", next)
                                          : fmt::format("NEXT: MISSION {}  -  {}", next, name));
}

// Does the data side of leaving the shop; `MM_Animation::ShopToMenu` does the slide, and the back
// key calls both.
void MM_manager::ShoptoMenu() {
    show_menu_card();  // the roles or a level may have changed in the shop
    show(CurrentGun, false);
    // The shop spends the shared balances, so the menu and level pages get the new numbers here.
    // They are read from `PP`, which must already hold the result of any purchase.
    set_text(OBMenu.TxtCash, std::to_string(PP::TotalDoller));
    set_text(OBMenu.TxtMedal, std::to_string(PP::TotalMedal));
    set_text(OBLevelselection.TxtCash, std::to_string(PP::TotalDoller));
    set_text(OBLevelselection.TxtMedal, std::to_string(PP::TotalMedal));
}

}  // namespace game
