// The weapon shop of the menu controller: the weapon and item pages, buying,
// upgrading, the primary and secondary roles and the shop defaults. Every
// confirmation checks ownership, level and balance again when it is pressed,
// and the confirmation windows are modal, so a confirm can only ever act on
// the weapon it was opened for and never spends what is not there.
#include <fmt/format.h>

#include "engine/base/log.hpp"
#include "engine/core/world.hpp"
#include "engine/platform/services.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/slider.hpp"
#include "engine/ui/text.hpp"
#include "game/menu/MM_Animation.hpp"
#include "game/menu/MM_manager.hpp"
#include "game/menu/menu_widgets.hpp"
#include "game/profile/PlayerPref.hpp"
#include "game/profile/Profile.hpp"
#include "game/profile/ProfileKeys.hpp"

namespace game {

using PP = PlayerPref;
using menu_ui::child;
using menu_ui::set_text;
using menu_ui::show;

namespace {

// The last level is 4, so a next step exists for L <= 3, and an index of L + 1 taken after that
// check still fits a list of kLevels entries.
constexpr int kLevels = 5;  // upgrade levels 0..4

// The handle is resolved at each call and an unresolved one is skipped, so a bar that is not wired
// in the scene does not stop the rest of a page from being filled.
void set_slider(const Handle<mf::Slider>& s, int v) {
    if (mf::Slider* slider = s.get()) slider->set_value(static_cast<float>(v));
}

// Both the object and its image may be absent; either case leaves the colour alone instead of
// dereferencing null.
void tint(const Handle<SceneObject>& o, mf::Color c) {
    if (SceneObject* obj = o.get())
        if (mf::Image* img = obj->get<mf::Image>()) img->color = c;
}

// Asked afresh on each call, so a window picks its online or offline variant by the connection at
// the moment of the press.
bool online() { return mf::world().platform().online(); }

// Callers take 0 as "not owned", "no bonus" or "level 0", so the shop counts on unset keys reading
// as 0.
int stored(std::string_view key) { return profile::store().get_int(key); }

}  // namespace

// Stops at the first failed check and fills *error only when it returns false; error must not be
// null. Lengths are compared before values are looked at. The shop methods below return early on
// !shop_ok_ and then index these lists by weapon or level without further bounds checks, so a new
// list indexed that way needs an entry here too.
bool MM_manager::validate_shop(std::string* error) const {
    const Weapon& w = OBWeapon;
    // GunName sets the length that the other per-weapon lists must match, and weapon_count() reads
    // the same list.
    const std::size_t n = w.GunName.size();
    // defaultvaluesset() grants weapons 0 and 1 without looking at the list size, hence the
    // minimum of two.
    if (n < 2) {
        *error = "GunName: the shop needs at least its two starting weapons";
        return false;
    }
    // With 6 names and 5 prices the loop below stops at GunPrice and reports "GunPrice: 5 entries
    // for 6 weapons".
    const std::pair<const char*, std::size_t> lists[] = {
        {"Gun", w.Gun.size()},           {"IsBuyedByDoller", w.IsBuyedByDoller.size()},
        {"GunPrice", w.GunPrice.size()}, {"range", w.range.size()},
        {"damage", w.damage.size()},     {"accuracy", w.accuracy.size()},
        {"upgRange", w.upgRange.size()}, {"upgDamage", w.upgDamage.size()},
        {"upgAccuracy", w.upgAccuracy.size()}, {"GunPanel", w.GunPanel.size()}};
    for (const auto& [name, size] : lists)
        if (size != n) {
            *error = fmt::format("{}: {} entries for {} weapons", name, size, n);
            return false;
        }
    // These lists are indexed by upgrade level, not by weapon. The entry for level 4 is needed
    // although nothing is bought from there, because the price text is refreshed with entry L + 1
    // after the last upgrade.
    const std::pair<const char*, std::size_t> levels[] = {
        {"upgradePrice", w.upgradePrice.size()}, {"OtherItemPrice", w.OtherItemPrice.size()}, {"CUpdrage", w.CUpdrage.size()}};
    for (const auto& [name, size] : levels)
        if (size != kLevels) {
            *error = fmt::format("{}: {} entries, one per level 0..4 is needed", name, size);
            return false;
        }
    // Zero passes, so a free weapon or upgrade is valid data.
    const auto negative = [](const std::vector<int>& v) {
        for (int x : v)
            if (x < 0) return true;
        return false;
    };
    // Purchases subtract the price from the balance, so a price of -50 would pass the
    // affordability test and then add 50.
    for (const auto& [name, list] : {std::pair{"GunPrice", &w.GunPrice}, std::pair{"upgradePrice", &w.upgradePrice},
                                     std::pair{"OtherItemPrice", &w.OtherItemPrice}})
        if (negative(*list)) {
            *error = fmt::format("{}: a price below 0", name);
            return false;
        }
    // With base and maximum both inside 0..100, the base plus up to three upgrade steps lies
    // between the two and so stays on the bar as well.
    for (const auto& [name, list] : {std::pair{"range", &w.range}, std::pair{"damage", &w.damage},
                                     std::pair{"accuracy", &w.accuracy}, std::pair{"upgRange", &w.upgRange},
                                     std::pair{"upgDamage", &w.upgDamage}, std::pair{"upgAccuracy", &w.upgAccuracy}})
        for (int x : *list)
            if (x < 0 || x > 100) {
                *error = fmt::format("{}: {} is off the 0..100 bar", name, x);
                return false;
            }
    // The prices of a single grenade or armor are plain fields rather than lists, so the loops
    // above do not reach them.
    if (w.grenadePrice < 0 || w.ArmorPrice < 0) {
        *error = "grenadePrice/ArmorPrice: a price below 0";
        return false;
    }
    return true;
}

// The raw stored number goes through weapon_level() before use, because callers index the
// five-entry price and badge lists with the result.
int MM_manager::stored_level(int g) const { return profile::weapon_level(stored(keys::upgrade(g))); }

// Ownership of the two starting weapons is written first so that the loop already finds them
// owned. The has_key test keeps existing progress: a weapon stored at level 3 stays there, while
// an owned one with no level key gets 1. Running it again therefore changes nothing further.
void MM_manager::defaultvaluesset() {
    profile::write_int(keys::IsGunBuyed(0), 1);
    profile::write_int(keys::IsGunBuyed(1), 1);
    for (int g = 0; g < weapon_count(); ++g)
        if (stored(keys::IsGunBuyed(g)) == 1 && !profile::store().has_key(keys::upgrade(g)))
            profile::write_int(keys::upgrade(g), 1);
}

// Primary is tested first and excludes secondary, so at most one of the two buttons is
// highlighted; a weapon with neither role gets both in the unselected colour.
void MM_manager::role_looks(int g) {
    const Weapon& w = OBWeapon;
    const bool prim = PP::primarygun == g;
    const bool sec = !prim && PP::secondarygun == g;
    tint(w.primary, prim ? w.Select_Pr_Sec : w.UnSelect_Pr_Sec);
    tint(w.secondary, sec ? w.Select_Pr_Sec : w.UnSelect_Pr_Sec);
}

// One badge is lit at a time, and weapons and items share the same five. The previous badge is
// remembered in CurrentUpgradeGun_Level and has to be hidden before that handle is replaced, or it
// would stay lit beside the new one.
void MM_manager::level_indicator(int level) {
    show(CurrentUpgradeGun_Level, false);
    const int l = profile::weapon_level(level);
    if (static_cast<std::size_t>(l) < OBWeapon.CUpdrage.size()) {
        CurrentUpgradeGun_Level = OBWeapon.CUpdrage[static_cast<std::size_t>(l)];
        show(CurrentUpgradeGun_Level, true);
    }
}

// Clears both the online and the offline variant of each message, since the connection may have
// changed since the last one was shown. The surrounding window is left as it is.
void MM_manager::hide_money_panels() {
    SceneObject* panel = child(OBWeapon.LOfMondy.get(), "Panel");
    for (const char* name : {"Cash", "Medal", "Grenade", "Armor"}) {
        show(child(panel, name), false);
        show(child(panel, std::string(name) + "_withoutnet"), false);
    }
}

// The argument is the name of a child object: "Cash" lights "Cash" when online and
// "Cash_withoutnet" when offline. This adds one message without clearing others, so callers run
// hide_money_panels() beforehand.
void MM_manager::show_lack_of_money(const char* currency) {
    SceneObject* panel = child(OBWeapon.LOfMondy.get(), "Panel");
    show(child(panel, online() ? std::string(currency) : std::string(currency) + "_withoutnet"), true);
    show(OBWeapon.LOfMondy, true);
}

// Rebuilds the page from scratch with weapon 0 selected. It also fills the tile handle lists that
// YesBuyGun() and take_role() use later to update locks and role marks.
void MM_manager::Open_Waapon() {
    if (!shop_ok_) return;
    Weapon& w = OBWeapon;
    // Gun_Num is static and keeps its value from an earlier visit; without the reset, buying or
    // upgrading would act on a weapon other than the one shown.
    Gun_Num = 0;
    const std::size_t n = w.GunPanel.size();
    // Refilling with n empty handles drops those of an earlier opening and keeps each list
    // parallel to GunPanel, so one weapon number addresses the same tile in all five.
    WLock.assign(n, {});
    WPrimary.assign(n, {});
    WSeconary.assign(n, {});
    WPrice.assign(n, {});
    WTextPrice.assign(n, {});
    for (std::size_t i = 0; i < n; ++i) {
        SceneObject* tile = w.GunPanel[i].get();
        WLock[i] = Handle<SceneObject>(child(tile, "lock"));
        WPrimary[i] = Handle<SceneObject>(child(tile, "primary"));
        WSeconary[i] = Handle<SceneObject>(child(tile, "secondary"));
        SceneObject* price = child(tile, "price");
        WPrice[i] = Handle<SceneObject>(price);
        WTextPrice[i] = Handle<mf::Text>(menu_ui::child_get<mf::Text>(price, "Text"));
    }
    role_looks(0);
    show(CurrentGun, false);
    CurrentGun = w.Gun[0];
    show(CurrentGun, true);
    set_text(w.TxtTotalDaller, std::to_string(PP::TotalDoller));
    set_text(w.TxtTotalMedal, std::to_string(PP::TotalMedal));
    set_text(w.TxtTotalArmor, std::to_string(TotalArmor));
    set_text(w.TxtTotalGarnade, std::to_string(TotalGrenade));
    set_text(w.TxtGunName, w.GunName[0]);
    show(w.CGarnade, false);
    show(w.CArmor, false);
    set_slider(w.slRange, w.range[0]);
    set_slider(w.slDamage, w.damage[0]);
    set_slider(w.slAccuracy, w.accuracy[0]);
    set_slider(w.slUpgRange, w.upgRange[0]);
    set_slider(w.slUpgDamage, w.upgDamage[0]);
    set_slider(w.slUpgAccuracy, w.upgAccuracy[0]);
    // Has to come before the ownership loop below, which would otherwise draw weapon 0 as locked
    // in a fresh profile.
    profile::write_int(keys::IsGunBuyed(0), 1);
    for (std::size_t i = 0; i < n; ++i) {
        show(WPrimary[i], static_cast<int>(i) == PP::primarygun);
        show(WSeconary[i], static_cast<int>(i) == PP::secondarygun);
    }
    // The price text is filled for owned weapons too; it stays unseen because its parent object is
    // hidden for them.
    for (std::size_t i = 0; i < n; ++i) {
        const bool owned = stored(keys::IsGunBuyed(static_cast<int>(i))) != 0;
        show(WLock[i], !owned);
        show(WPrice[i], !owned);
        set_text(WTextPrice[i], std::to_string(w.GunPrice[i]));
    }
    show(w.Buy, false);
    // The price of the next step sits at the index of the present level: at level 2 the text shows
    // upgradePrice[2]. At level 4 the button disappears because there is no further step.
    const int L = stored_level(0);
    level_indicator(L);
    set_text(w.CTxtupgradePrice, std::to_string(w.upgradePrice[static_cast<std::size_t>(L)]));
    show(w.upgrade, L <= 3);
    show(w.primary, true);
    show(w.secondary, true);
    show(w.BtnOtherItem, false);
    show(w.BtnGuns, true);
    show(w.CSliders, true);
}

// A number outside the list is logged and leaves the present selection untouched. The buying and
// upgrading methods index by Gun_Num without a check of their own, so they depend on this one.
void MM_manager::SelectGun(int Gunno) {
    if (!shop_ok_ || Gunno < 0 || Gunno >= weapon_count()) {
        mf::log_game("menu: SelectGun {} is not a shop weapon; ignored", Gunno);
        return;
    }
    Weapon& w = OBWeapon;
    const int g = Gunno;
    const auto gi = static_cast<std::size_t>(g);
    Gun_Num = g;
    show(CurrentGun, false);
    CurrentGun = w.Gun[gi];
    show(CurrentGun, true);
    role_looks(g);
    // The current value is the base from the shop list plus the bonus saved for this weapon: a
    // range of 40 with a saved bonus of 20 shows 60. The slUpg bars below show the maximum and do
    // not move with the level.
    set_slider(w.slRange, w.range[gi] + stored(keys::PlusRange(g)));
    set_slider(w.slDamage, w.damage[gi] + stored(keys::PlusDamage(g)));
    set_slider(w.slAccuracy, w.accuracy[gi] + stored(keys::PlusAccuracy(g)));
    set_slider(w.slUpgRange, w.upgRange[gi]);
    set_slider(w.slUpgDamage, w.upgDamage[gi]);
    set_slider(w.slUpgAccuracy, w.upgAccuracy[gi]);
    set_text(w.TxtGunName, w.GunName[gi]);
    show(w.CSliders, true);
    const int L = stored_level(g);
    // An unowned weapon offers buying alone; roles and upgrades appear once it is owned.
    if (stored(keys::IsGunBuyed(g)) == 0) {
        show(w.Buy, true);
        show(w.upgrade, false);
        show(w.primary, false);
        show(w.secondary, false);
        set_text(w.txtCDollerBuy, std::to_string(w.GunPrice[gi]));
        set_text(w.TxtCMedalUpgrade, "50");
        level_indicator(0);
        set_text(w.CTxtupgradePrice, std::to_string(w.upgradePrice[static_cast<std::size_t>(L)]));
        // Exactly one currency icon is shown, and any non-zero entry counts as priced in dollars.
        const bool dollars = w.IsBuyedByDoller[gi] != 0;
        show(w.CMedal, !dollars);
        show(w.CDoller, dollars);
    } else {
        show(w.Buy, false);
        show(w.upgrade, L <= 3);
        show(w.primary, true);
        show(w.secondary, true);
        level_indicator(L);
        set_text(w.CTxtupgradePrice, std::to_string(w.upgradePrice[static_cast<std::size_t>(L)]));
    }
    // The item page may have been open before, so its models are put away and the two page buttons
    // are set back to the weapon state.
    show(w.CArmor, false);
    show(w.CGarnade, false);
    show(w.BtnOtherItem, false);
    show(w.BtnGuns, true);
}

// Only asks: it opens either the confirmation or the lack-of-money window, and the charge itself
// happens in YesBuyGun(). Balances are reloaded first so that the comparison does not use an
// outdated number.
void MM_manager::Buy_Gun() {
    if (!shop_ok_) return;
    Weapon& w = OBWeapon;
    const int g = Gun_Num;
    const auto gi = static_cast<std::size_t>(g);
    reload_balances();
    hide_money_panels();
    if (stored(keys::IsGunBuyed(g)) != 0) return;  // owned: nothing to buy
    if (w.IsBuyedByDoller[gi] != 0) {
        // The exact amount is enough: 500 dollars against a price of 500 opens the confirmation
        // and would leave 0.
        if (PP::TotalDoller >= w.GunPrice[gi]) {
            show(w.SWantoBuyGun, true);
            if (!online()) {
                // The offer that needs the network is greyed out and stops reacting.
                SceneObject* ads = child(child(w.SWantoBuyGun.get(), "Panel"), "ADS");
                if (ads) {
                    if (auto* img = ads->get<mf::Image>()) img->color = ColorDark;
                    if (auto* b = ads->get<mf::Button>()) b->interactable = false;
                    if (auto* icon = menu_ui::child_get<mf::Image>(ads, "icon")) icon->color = ColorLowAlpha;
                }
            }
        } else {
            show_lack_of_money("Cash");
        }
    } else {
        if (PP::TotalMedal >= w.GunPrice[gi]) show(w.SWantoBuyGun, true);
        else show_lack_of_money("Medal");
    }
}

// Works from Gun_Num and reloaded balances rather than from anything remembered by Buy_Gun(). The
// confirmation is closed before the checks, so it disappears on the early returns too.
void MM_manager::YesBuyGun() {
    if (!shop_ok_) return;
    Weapon& w = OBWeapon;
    const int g = Gun_Num;
    const auto gi = static_cast<std::size_t>(g);
    reload_balances();
    show(w.SWantoBuyGun, false);
    // Checked again at the confirm: an owned weapon is never charged twice, nor a balance driven below 0.
    if (stored(keys::IsGunBuyed(g)) != 0) return;
    const bool dollars = w.IsBuyedByDoller[gi] != 0;
    const int price = w.GunPrice[gi];
    if ((dollars ? PP::TotalDoller : PP::TotalMedal) < price) {
        hide_money_panels();
        show_lack_of_money(dollars ? "Cash" : "Medal");
        return;
    }
    if (dollars) {
        // The animation needs the balance from before the deduction. With 500 dollars and a price
        // of 200 it counts from 500 to 300; started after the subtraction it would count from 300
        // to 100.
        animation_number(PP::TotalDoller, PP::TotalDoller - price, "shopCashAnaimation");
        PP::TotalDoller -= price;
        // Payment is stored before ownership, and a failed write ends the purchase here, so the
        // weapon is not unlocked without a stored payment. The medal branch keeps the same order.
        if (!profile::write_int(keys::TotalDoller, PP::TotalDoller)) return;
    } else {
        animation_number(PP::TotalMedal, PP::TotalMedal - price, "shopMedalAnaimation");
        PP::TotalMedal -= price;
        if (!profile::write_int(keys::TotalMedal, PP::TotalMedal)) return;
    }
    // WLock is empty until Open_Waapon() has run. WPrice is always sized together with it, so one
    // test covers both.
    if (gi < WLock.size()) {
        show(WLock[gi], false);
        show(WPrice[gi], false);
    }
    show(w.Buy, false);
    show(w.upgrade, true);
    show(w.primary, true);
    show(w.secondary, true);
    profile::write_int(keys::IsGunBuyed(g), 1);
    // No level is written: a weapon bought now reads level 0 until the next menu start writes 1.
    level_indicator(stored_level(g));
}

// Prepares the question and charges nothing. Type 1 asks about an upgrade and type 2 about buying;
// any other value ends after the price text is refreshed and old messages are cleared.
void MM_manager::WeaponUpgrade(int type) {
    if (!shop_ok_) return;
    Weapon& w = OBWeapon;
    const int g = Gun_Num;
    const auto gi = static_cast<std::size_t>(g);
    const int L = stored_level(g);
    reload_balances();
    set_text(w.CTxtupgradePrice, std::to_string(w.upgradePrice[static_cast<std::size_t>(L)]));
    hide_money_panels();
    if (type == 2) {
        if (PP::TotalMedal >= w.GunPrice[gi]) show(w.SWantoBuyGun, true);
        else show_lack_of_money("Medal");
        return;
    }
    if (type != 1) return;
    if (PP::TotalDoller < w.upgradePrice[static_cast<std::size_t>(L)]) show_lack_of_money("Cash");
    else show(w.SWantoUpgradeGun, true);
    // Fills one stat's three bars: the value now, the maximum, and the value after the upgrade.
    // With base 40, maximum 70, level 2 and a saved bonus of 10 they show 50, 70 and 60. The
    // reference parameter leaves the new bonus, here 20, in the matching plus_ field.
    const auto fill = [&](const Handle<mf::Slider>& now, const Handle<mf::Slider>& full, const Handle<mf::Slider>& next,
                          int base, int upg, int bonus, int& pending) {
        set_slider(now, base + bonus);
        set_slider(full, upg);
        pending = L * upgragevalue(upg, base);
        set_slider(next, base + pending);
    };
    fill(w.slBRange, w.slBUpgRange, w.slBPlusRange, w.range[gi], w.upgRange[gi], stored(keys::PlusRange(g)), plus_range);
    fill(w.slBDamage, w.slBUpgDamage, w.slBPlusDamage, w.damage[gi], w.upgDamage[gi], stored(keys::PlusDamage(g)),
         plus_demage);
    fill(w.slBAccuracy, w.slBUpgAccuracy, w.slBPlusAccuracy, w.accuracy[gi], w.upgAccuracy[gi],
         stored(keys::PlusAccuracy(g)), plus_accuracy);
}

// One step is a third of the way from base to maximum, and the bonus is this step times the level
// being upgraded from. 40 to 70 gives 10, so level 3 reaches 70. Integer division drops the
// remainder: 40 to 80 gives 13, and three steps end at 79.
int MM_manager::upgragevalue(int up, int org) { return (up - org) / 3; }

// Carries out the upgrade that WeaponUpgrade(1) asked about, reading level, ownership and balance
// anew. Reading the price before the level check is fine because the list has an entry for level
// 4.
void MM_manager::YesUpdrage(int type) {
    if (!shop_ok_ || type != 1) return;
    Weapon& w = OBWeapon;
    const int g = Gun_Num;
    const auto gi = static_cast<std::size_t>(g);
    const int L = stored_level(g);
    reload_balances();
    show(w.SWantoUpgradeGun, false);
    const int price = w.upgradePrice[static_cast<std::size_t>(L)];
    // Checked again at the confirm: only an owned weapon below the top level, only with the money there.
    if (stored(keys::IsGunBuyed(g)) == 0 || L > 3) return;
    if (PP::TotalDoller < price) {
        hide_money_panels();
        show_lack_of_money("Cash");
        return;
    }
    // The bonus is the one the asking step worked out for this weapon at this level.
    const auto pending = [L](int upg, int base) { return L * upgragevalue(upg, base); };
    // Worked out again from the current weapon and level, so the result does not depend on what an
    // earlier question left in the plus_ fields.
    plus_range = pending(w.upgRange[gi], w.range[gi]);
    plus_demage = pending(w.upgDamage[gi], w.damage[gi]);
    plus_accuracy = pending(w.upgAccuracy[gi], w.accuracy[gi]);
    // Still reads the old bonuses, so these lines must stay ahead of the writes below if the
    // window's bars are to show the values before the upgrade.
    set_slider(w.slBRange, w.range[gi] + stored(keys::PlusRange(g)));
    set_slider(w.slBDamage, w.damage[gi] + stored(keys::PlusDamage(g)));
    set_slider(w.slBAccuracy, w.accuracy[gi] + stored(keys::PlusAccuracy(g)));
    animation_number(PP::TotalDoller, PP::TotalDoller - price, "shopCashAnaimation");
    PP::TotalDoller -= price;
    // A failed write of the balance returns before bonus and level are stored, so no upgrade is
    // recorded without its payment.
    if (!profile::write_int(keys::TotalDoller, PP::TotalDoller)) return;
    // The bonus is a total counted from the base, so it replaces the stored one. Going from level
    // 2 with steps of 10, 20 overwrites 10; adding them would give 30.
    profile::write_int(keys::PlusRange(g), plus_range);
    profile::write_int(keys::PlusDamage(g), plus_demage);
    profile::write_int(keys::PlusAccuracy(g), plus_accuracy);
    set_slider(w.slRange, w.range[gi] + plus_range);
    set_slider(w.slDamage, w.damage[gi] + plus_demage);
    set_slider(w.slAccuracy, w.accuracy[gi] + plus_accuracy);
    // L is at most 3 here, so L + 1 is a valid index for the badge and the price text below.
    profile::write_int(keys::upgrade(g), L + 1);
    show(w.upgrade, L + 1 <= 3);
    level_indicator(L + 1);
    set_text(w.CTxtupgradePrice, std::to_string(w.upgradePrice[static_cast<std::size_t>(L + 1)]));
}

void MM_manager::Primary() { take_role(true); }

void MM_manager::Secondary() { take_role(false); }

// The shown gun takes one role; when it held the other, the gun of this role
// moves over to it, so the two roles never name the same gun.
void MM_manager::take_role(bool primary) {
    // References to the stored role numbers let one body serve both buttons; assigning to mine or
    // other changes PlayerPref directly.
    int& mine = primary ? PP::primarygun : PP::secondarygun;
    int& other = primary ? PP::secondarygun : PP::primarygun;
    const int g = Gun_Num;
    if (!shop_ok_ || mine == g) return;
    std::vector<Handle<SceneObject>>& mine_marks = primary ? WPrimary : WSeconary;
    std::vector<Handle<SceneObject>>& other_marks = primary ? WSeconary : WPrimary;
    // Gives an empty handle for a number outside the list, which happens when the marks have not
    // been filled yet or a role names no tile.
    const auto at = [](std::vector<Handle<SceneObject>>& v, int i) -> Handle<SceneObject> {
        return i >= 0 && static_cast<std::size_t>(i) < v.size() ? v[static_cast<std::size_t>(i)] : Handle<SceneObject>{};
    };
    tint(primary ? OBWeapon.primary : OBWeapon.secondary, OBWeapon.Select_Pr_Sec);
    tint(primary ? OBWeapon.secondary : OBWeapon.primary, OBWeapon.UnSelect_Pr_Sec);
    // The old marks are cleared while mine and other still hold the old numbers; after the
    // assignments below the tile losing its mark could no longer be found.
    show(at(mine_marks, mine), false);
    show(at(other_marks, other), false);
    show(at(mine_marks, g), true);
    show(at(other_marks, g), false);
    // With primary 0 and secondary 1, making weapon 1 primary first moves 0 to secondary and then
    // sets primary to 1. This has to happen before mine is overwritten, or the old number would be
    // lost and both roles would name weapon 1. Making weapon 2 primary skips this and leaves
    // secondary at 1.
    if (other == g) {
        other = mine;
        profile::write_int(primary ? keys::Secandary : keys::Primary, other);
    }
    // The other role's mark was cleared above in either case, so it is lit again here whether or
    // not that role moved.
    show(at(other_marks, other), true);
    mine = g;
    profile::write_int(primary ? keys::Primary : keys::Secandary, g);
}

// The type becomes part of a stored key and decides which widgets appear, so anything but the two
// known names is refused before any state changes.
void MM_manager::openOtherItem(std::string type) {
    if (!shop_ok_) return;
    if (type != "grenade" && type != "armor") {
        mf::log_game("menu: openOtherItem '{}' is neither grenade nor armor; ignored", type);
        return;
    }
    Weapon& w = OBWeapon;
    // The grenade key stands for both items: when it is missing, both levels are set to 1.
    if (!profile::store().has_key(keys::upgradegrenade)) {
        profile::write_int(keys::upgradegrenade, 1);
        profile::write_int(keys::upgradearmor, 1);
    }
    // Buying and upgrading read itemtype to know which item is meant, so this page has to be
    // opened before they can do anything. Gun_Num is left alone, which lets BWeapon() return to
    // the same weapon.
    itemtype = otheritem = otheritemtype = type;
    const int L = profile::weapon_level(stored(keys::join("upgrade", type)));
    show(w.ItemUpgrade, L <= 3);
    set_text(menu_ui::child_get<mf::Text>(w.ItemUpgrade.get(), "price"),
             std::to_string(w.OtherItemPrice[static_cast<std::size_t>(L)]));
    level_indicator(L);
    set_text(w.CTxtupgradePrice, std::to_string(w.upgradePrice[static_cast<std::size_t>(L)]));
    const bool grenade = type == "grenade";
    show(CurrentGun, false);
    set_text(w.TxtGunName, grenade ? "GRENADE" : "ARMOR");
    show(w.CSliders, false);
    show(w.primary, false);
    show(w.secondary, false);
    show(w.CArmor, !grenade);
    show(w.CGarnade, grenade);
    show(w.BtnOtherItem, true);
    show(w.BtnGuns, false);
}

// The confirmation window is shared by both items, so the parts of both are hidden before the
// right one is lit; otherwise the previous item would still show. Nothing is charged here.
void MM_manager::Buy_OtherItem() {
    if (!shop_ok_) return;
    Weapon& w = OBWeapon;
    reload_balances();
    SceneObject* panel = child(w.SWantoBuyOtherItem.get(), "Panel");
    for (const char* name : {"Grenade", "Armor", "Grenade_withoutnet", "Armor_withoutnet"}) show(child(panel, name), false);
    hide_money_panels();
    const bool grenade = itemtype == "grenade";
    if (!grenade && itemtype != "armor") return;
    const int price = grenade ? w.grenadePrice : w.ArmorPrice;
    if (PP::TotalDoller >= price) {
        show(w.SWantoBuyOtherItem, true);
        show(child(panel, grenade ? "Grenade" : "Armor"), true);
    } else {
        show_lack_of_money(grenade ? "Grenade" : "Armor");
    }
}

// The stock is reloaded along with the balance, so the one item added below counts on top of the
// saved amount and not on an outdated static value.
void MM_manager::YesBuyOtherItem() {
    if (!shop_ok_) return;
    Weapon& w = OBWeapon;
    reload_balances();
    TotalArmor = profile::balance(stored(keys::TotalArmor));
    TotalGrenade = profile::balance(stored(keys::TotalGarnade));
    show(w.SWantoBuyOtherItem, false);
    const bool grenade = itemtype == "grenade";
    if (!grenade && itemtype != "armor") return;
    const int price = grenade ? w.grenadePrice : w.ArmorPrice;
    if (PP::TotalDoller < price) {
        hide_money_panels();
        show_lack_of_money(grenade ? "Grenade" : "Armor");
        return;
    }
    PP::TotalDoller -= price;
    // As with weapons, the payment is stored first and a failed write adds nothing to the stock.
    if (!profile::write_int(keys::TotalDoller, PP::TotalDoller)) return;
    set_text(w.TxtTotalDaller, std::to_string(PP::TotalDoller));
    // A reference, so the increase reaches the static counter itself and the same number is then
    // saved and shown.
    int& stock = grenade ? TotalGrenade : TotalArmor;
    // Saturating addition keeps a stock at the integer limit where it is instead of letting it
    // overflow.
    stock = profile::saturating_add(stock, 1);
    profile::write_int(grenade ? keys::TotalGarnade : keys::TotalArmor, stock);
    set_text(grenade ? w.TxtTotalGarnade : w.TxtTotalArmor, std::to_string(stock));
}

// Asks about an item upgrade, which is paid in medals whereas the item itself costs dollars.
// YesUpgradeItem() does the charging.
void MM_manager::ItemUpgrade() {
    if (!shop_ok_ || (itemtype != "grenade" && itemtype != "armor")) return;
    Weapon& w = OBWeapon;
    const int L = profile::weapon_level(stored(keys::join("upgrade", itemtype)));
    hide_money_panels();
    if (PP::TotalMedal >= w.OtherItemPrice[static_cast<std::size_t>(L)]) {
        show(w.SWantoUpgradeItem, true);
        SceneObject* panel = child(w.SWantoUpgradeItem.get(), "Panel");
        // Both variants are hidden first because the window may last have been opened with the
        // other connection state.
        show(child(panel, "ADS"), false);
        show(child(panel, "ADS_withoutnet"), false);
        show(child(panel, online() ? "ADS" : "ADS_withoutnet"), true);
    } else {
        show_lack_of_money("Medal");
    }
}

// The key is built once and used for reading and writing the level, so both concern the same item.
// The window closes before the level and balance checks, and an item at level 4 returns uncharged.
void MM_manager::YesUpgradeItem() {
    if (!shop_ok_ || (itemtype != "grenade" && itemtype != "armor")) return;
    Weapon& w = OBWeapon;
    const std::string key = keys::join("upgrade", itemtype);
    const int L = profile::weapon_level(stored(key));
    reload_balances();
    show(w.SWantoUpgradeItem, false);
    const int price = w.OtherItemPrice[static_cast<std::size_t>(L)];
    if (L > 3) return;
    if (PP::TotalMedal < price) {
        hide_money_panels();
        show_lack_of_money("Medal");
        return;
    }
    animation_number(PP::TotalMedal, PP::TotalMedal - price, "shopMedalAnaimation");
    PP::TotalMedal -= price;
    // The new level is written only after the medals are stored, so a failed write leaves the item
    // at its old level.
    if (!profile::write_int(keys::TotalMedal, PP::TotalMedal)) return;
    profile::write_int(key, L + 1);
    show(w.ItemUpgrade, L + 1 <= 3);
    level_indicator(L + 1);
    set_text(w.CTxtupgradePrice, std::to_string(w.upgradePrice[static_cast<std::size_t>(L + 1)]));
    set_text(menu_ui::child_get<mf::Text>(w.ItemUpgrade.get(), "price"),
             std::to_string(w.OtherItemPrice[static_cast<std::size_t>(L + 1)]));
}

// Shows the model of the weapon in Gun_Num again, which the item page hides without changing the
// selection.
void MM_manager::BWeapon() {
    if (!shop_ok_) return;
    Weapon& w = OBWeapon;
    const auto gi = static_cast<std::size_t>(Gun_Num);
    show(CurrentGun, false);
    CurrentGun = w.Gun[gi];
    show(CurrentGun, true);
    set_slider(w.slRange, w.range[gi]);
    set_slider(w.slDamage, w.damage[gi]);
    set_slider(w.slAccuracy, w.accuracy[gi]);
}

}  // namespace game
