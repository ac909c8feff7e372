// Consumables and notices of the running mission (see the header).
#include "game/mission/ExtraItemADs.hpp"

#include <algorithm>

#include "engine/base/log.hpp"
#include "engine/core/world.hpp"
#include "engine/platform/services.hpp"
#include "engine/render/camera.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/tween.hpp"
#include "engine/ui/ui_anim.hpp"
#include "game/mission/GP_manager.hpp"
#include "game/mission/panel_slide.hpp"
#include "game/player/CameraControl.hpp"
#include "game/player/FPSPlayer.hpp"
#include "game/profile/PlayerPref.hpp"
#include "game/profile/Profile.hpp"
#include "game/profile/ProfileKeys.hpp"
#include "game/ui/UiSound.hpp"
#include "game/weapons/PlayerWeapons.hpp"
#include "game/weapons/WeaponBehavior.hpp"

namespace game {

using PP = PlayerPref;

namespace {

// Sells and grants health, cartridges, grenades and armour during a mission, and runs the sliding
// notices and windows that go with them. The buttons re-read the stored balance before comparing
// it with the price, and purchase() takes the money; a reward enters through grant_reward() and
// costs nothing. Notices share a small stack of places and leave by a timed call made by name, so
// the names in notices() and reflect() have to agree. The health, ammunition and lack-of-cash
// windows stop game time and hide the touch controls until they close.
void play(const mf::Handle<mf::AudioSource>& source) {
    if (!PP::IsSoundOn) return;
    if (mf::AudioSource* s = source.get()) s->play();
}

void set_text(const mf::Handle<mf::Text>& t, const std::string& s) {
    if (mf::Text* text = t.get()) text->text = s;
}

void show(const mf::Handle<mf::SceneObject>& o, bool on) {
    if (mf::SceneObject* obj = o.get()) obj->set_active(on);
}

// A panel counts as in only if it exists, is active along with its parents, and the animator has
// it in the shown position. The window logic asks this instead of keeping open flags of its own.
bool slid_in(const mf::Handle<mf::SceneObject>& panel) {
    const mf::SceneObject* p = panel.get();
    return p && p->active_in_hierarchy() && mf::ui_anim().is_in(*p);
}

// The offer flow's entry, when this build carries one.
mf::Component* offer_service() {
    // Looked up by name so that this code needs no header for the type. Null means either that the
    // type is not registered or that the world holds no instance of it.
    const mf::TypeInfo* t = mf::TypeRegistry::instance().find("AdBridge");
    return t ? mf::world().find_first(*t) : nullptr;
}

// refusal() and grant_reward() compare against these strings exactly, so whatever sends a reward
// type has to use the same spelling.
constexpr std::string_view kHealthReward = "Playmode_Health";
constexpr std::string_view kBulletReward = "Playmode_Bullet";
constexpr std::string_view kGrenadeReward = "Playmode_Grenade";
constexpr std::string_view kArmorReward = "Playmode_Armor";

}  // namespace

// The one test for whether spare cartridges mean anything to a weapon. The shop button, the button
// greying and the reward all go through it, so they agree on knives, grenades, empty hands and
// weapons without a reload.
bool takes_cartridges(const WeaponBehavior& w) { return !w.unarmed && !w.is_melee() && !w.IsGarnade && w.doReload; }

// One row per notice: its panel, sound, partner and how long it stays.
struct ExtraItemADs::Notice {
    const char* in;
    // The name the scheduler calls when the notice's time is up. It has to match a method
    // registered in reflect() letter for letter.
    const char* out;
    // A pointer to member, because the table is static and shared by all instances; each use
    // resolves it against its own object with this->*.
    mf::Handle<mf::SceneObject> ExtraItemADs::*panel;
    mf::Handle<mf::AudioSource> ExtraItemADs::*sound;
    double seconds;
};

// Row order has to follow NoticeKind, since the enum value is the index into this table. The in
// and out names are not spelled alike in every row (healthfull_in, healthFull_out), so copy them
// from the method and not from their partner.
const std::array<ExtraItemADs::Notice, 9>& ExtraItemADs::notices() {
    static const std::array<Notice, 9> table{{
        {"healthPick_in", "healthPick_out", &ExtraItemADs::healthEquiped, &ExtraItemADs::AudioSwipe, 3},
        {"healthfull_in", "healthFull_out", &ExtraItemADs::healthFull, &ExtraItemADs::AudioSwipe, 3},
        {"ammoPick_in", "ammoPick_out", &ExtraItemADs::AmmoEquiped, &ExtraItemADs::AudioSwipe, 3},
        {"MagazineFull_in", "MagazineFull_out", &ExtraItemADs::MagazineFull, &ExtraItemADs::AudioSwipe, 3},
        {"armorPick_in", "armorPick_out", &ExtraItemADs::armorEquiped, &ExtraItemADs::AudioSwipe, 3},
        {"headshoot_in", "headshoot_out", &ExtraItemADs::HeadShoot, &ExtraItemADs::AudioHeadShoot, 2},
        {"FreeGrenade_in", "FreeGrenade_out", &ExtraItemADs::FreeGrenade, &ExtraItemADs::AudioSwipe, 3},
        {"MinesNearby_in", "Minesnearby_out", &ExtraItemADs::TextMinesNearby, &ExtraItemADs::AudioSwipe, 3},
        {"ExtraTextShow_in", "ExtraTextShow_out", &ExtraItemADs::TextExtraWarning, &ExtraItemADs::AudioSwipe, 3},
    }};
    return table;
}

namespace {
// Indexes notices(), slot_ and shown_at_ alike. A new kind needs a row at the same position in the
// table, a larger array size there, and a registered pair of methods.
enum NoticeKind : std::size_t {
    kHealthPick, kHealthFull, kAmmoPick, kMagazineFull, kArmorPick, kHeadShot, kFreeGrenade, kMines, kExtraWarning
};
}  // namespace

void ExtraItemADs::reflect(mf::TypeBuilder<ExtraItemADs>& t) {
    t.field("m_Canvas", &ExtraItemADs::m_Canvas)
        .field("health", &ExtraItemADs::health)
        .field("Lackofcash", &ExtraItemADs::Lackofcash)
        .field("bullets", &ExtraItemADs::bullets)
        .field("Cash", &ExtraItemADs::Cash)
        .field("AmmoEquiped", &ExtraItemADs::AmmoEquiped)
        .field("armorEquiped", &ExtraItemADs::armorEquiped)
        .field("healthEquiped", &ExtraItemADs::healthEquiped)
        .field("healthFull", &ExtraItemADs::healthFull)
        .field("HeadShoot", &ExtraItemADs::HeadShoot)
        .field("MagazineFull", &ExtraItemADs::MagazineFull)
        .field("FreeGrenade", &ExtraItemADs::FreeGrenade)
        .field("FreeArmor", &ExtraItemADs::FreeArmor)
        .field("EnjoyingWindow", &ExtraItemADs::EnjoyingWindow)
        .field("RateusWindow", &ExtraItemADs::RateusWindow)
        .field("TextMinesNearby", &ExtraItemADs::TextMinesNearby)
        .field("TextExtraWarning", &ExtraItemADs::TextExtraWarning)
        .field("TxtCash", &ExtraItemADs::TxtCash)
        .field("counting", &ExtraItemADs::counting)
        .field("AudioHeadShoot", &ExtraItemADs::AudioHeadShoot)
        .field("AudioSwipe", &ExtraItemADs::AudioSwipe)
        .field("player", &ExtraItemADs::player)
        .field("TxtAmo", &ExtraItemADs::TxtAmo)
        .field("LackoffCash_Health", &ExtraItemADs::LackoffCash_Health)
        .field("LackoffCash_Bullet", &ExtraItemADs::LackoffCash_Bullet)
        .field("Grenade_amo", &ExtraItemADs::Grenade_amo)
        .field("weaponObj", &ExtraItemADs::weaponObj)
        .field("WeaponBehaviorComponent", &ExtraItemADs::WeaponBehaviorComponent)
        .field("PlayerWeaponsComponent", &ExtraItemADs::PlayerWeaponsComponent)
        .field("modal_dim", &ExtraItemADs::modal_dim)
        .field("ammo_pick_text", &ExtraItemADs::ammo_pick_text)
        .field("bullet_buttons", &ExtraItemADs::bullet_buttons)
        .field("bullet_status", &ExtraItemADs::bullet_status)
        .field("balance_texts", &ExtraItemADs::balance_texts)
        .field("offer_buttons", &ExtraItemADs::offer_buttons)
        .field("refuse_sound", &ExtraItemADs::refuse_sound)
        .field("notice_pitch", &ExtraItemADs::notice_pitch)
        .field("notice_slots", &ExtraItemADs::notice_slots);
    // The same flags go to nearly all methods because many are reached in more than one way: the
    // notice methods, for instance, are called from code and, for their out half, by the
    // scheduler.
    constexpr unsigned calls = mf::expose_widget | mf::expose_message | mf::expose_timed;
    t.method("useButon_health", &ExtraItemADs::useButon_health, calls)
        .method("useButon_bombs", &ExtraItemADs::useButon_bombs, calls)
        .method("useButon_armor", &ExtraItemADs::useButon_armor, calls)
        .method("useButon_Bullet", &ExtraItemADs::useButon_Bullet, calls)
        .method("healthAnimate_in", &ExtraItemADs::healthAnimate_in, calls)
        .method("healthAnimate_out", &ExtraItemADs::healthAnimate_out, calls)
        .method("BulletAnimate_in", &ExtraItemADs::BulletAnimate_in, calls)
        .method("bulletAnimate_out", &ExtraItemADs::bulletAnimate_out, calls)
        .method("Lackofcashw", &ExtraItemADs::Lackofcashw, calls)
        .method("lackofcash_out", &ExtraItemADs::lackofcash_out, calls)
        .method("RateusAnimate_in", &ExtraItemADs::RateusAnimate_in, calls)
        .method("HealthAdsByVedioAds", &ExtraItemADs::HealthAdsByVedioAds, calls)
        .method("BulletAdsByVedioAds", &ExtraItemADs::BulletAdsByVedioAds, calls)
        .method("FreeGrenade_in", &ExtraItemADs::FreeGrenade_in, calls)
        .method("ShowRewardedAd", &ExtraItemADs::ShowRewardedAd, calls)
        .method("offer", &ExtraItemADs::offer, calls)
        .method("armorPick_in", &ExtraItemADs::armorPick_in, calls)
        .method("healthfull_in", &ExtraItemADs::healthfull_in, calls)
        .method("Resetmagzine", &ExtraItemADs::Resetmagzine, calls)
        .method("headshoot_in", &ExtraItemADs::headshoot_in, calls)
        .method("EnjoyingWindwoAnimate_in", &ExtraItemADs::EnjoyingWindwoAnimate_in, calls)
        .method("EnjoyingWindwoAnimate_out", &ExtraItemADs::EnjoyingWindwoAnimate_out, calls)
        .method("RateusAnimate_out", &ExtraItemADs::RateusAnimate_out, calls)
        .method("MinesNearby_in", &ExtraItemADs::MinesNearby_in, calls)
        .method("ExtraTextShow_in", &ExtraItemADs::ExtraTextShow_in, calls)
        .method("healthPick_in", &ExtraItemADs::healthPick_in, calls)
        .method("ammoPick_in", &ExtraItemADs::ammoPick_in, calls)
        .method("MagazineFull_in", &ExtraItemADs::MagazineFull_in, calls)
        .method("healthPick_out", &ExtraItemADs::healthPick_out, calls)
        .method("healthFull_out", &ExtraItemADs::healthFull_out, calls)
        .method("ammoPick_out", &ExtraItemADs::ammoPick_out, calls)
        .method("MagazineFull_out", &ExtraItemADs::MagazineFull_out, calls)
        .method("armorPick_out", &ExtraItemADs::armorPick_out, calls)
        .method("headshoot_out", &ExtraItemADs::headshoot_out, calls)
        .method("FreeGrenade_out", &ExtraItemADs::FreeGrenade_out, calls)
        .method("Minesnearby_out", &ExtraItemADs::Minesnearby_out, calls)
        .method("ExtraTextShow_out", &ExtraItemADs::ExtraTextShow_out, calls)
        .method("delaytimetozero", &ExtraItemADs::delaytimetozero, calls)
        .method("shopCashAnaimation", &ExtraItemADs::shopCashAnaimation, mf::expose_tween | mf::expose_message)
        .method("stopsound", &ExtraItemADs::stopsound, mf::expose_tween | mf::expose_message)
        .method("dollar_flash_end", &ExtraItemADs::dollar_flash_end, mf::expose_timed)
        .method("show_offer_buttons", &ExtraItemADs::show_offer_buttons, mf::expose_message);
}

// ---------------------------------------------------------------------------
// Start

void ExtraItemADs::on_create() {
    // -1 means the notice holds no place in the stack. Zero would not do as the empty value,
    // because place 0 is the first real one.
    slot_.fill(-1);
    if (enabled()) mf::ui_anim().disable_auto_animations();
}

void ExtraItemADs::on_first_frame() {
    // Besides putting the health window away, this sets the time scale to 1, so the mission starts
    // running even if time was left frozen before.
    healthAnimate_out();
    if (mf::SceneObject* canvas = m_Canvas.get()) mf::ui_anim().accept_input(*canvas);
    if (const mf::Camera* cam = mf::main_camera(mf::world()))
        if (const CameraControl* control = cam->object().get<CameraControl>()) weaponObj = control->weaponObj;
    // Has to come after weaponObj is taken from the camera's control, because the search starts at
    // that object. Without it weapon_in_hand() returns null and cartridges are refused.
    if (mf::SceneObject* weapons = weaponObj.get()) PlayerWeaponsComponent = weapons->in_children<PlayerWeapons>(true);
    // A link already set is kept; the search by name is only the fallback.
    if (!player.get())
        if (mf::SceneObject* p = mf::find("FPS Player")) player = p->get<FPSPlayer>();
    show_offer_buttons();
}

// ---------------------------------------------------------------------------
// Purchases

void ExtraItemADs::reload_balance() {
    // The store is the authority on the balance. Reading it again before each price check keeps a
    // stale in-memory number from deciding a sale.
    PP::TotalDoller = profile::balance(profile::store().get_int(keys::TotalDoller));
}

// Does not check the balance itself: callers compare TotalDoller with price first, or it could go
// negative. The result tells whether the new balance was written.
bool ExtraItemADs::purchase() {
    play(counting);
    // Taken before the price comes off, as the read-out counts from the old balance to the new
    // one. With 500 dollars and a price of 100, say, the text runs from 500 to 400 while the
    // balance is already 400.
    const float from = static_cast<float>(PP::TotalDoller);
    PP::TotalDoller -= price;
    // A second purchase restarts the read-out from the balance it left.
    mf::tweens().stop(object(), "cash");
    // The two names are called back through reflection: the first with each step's value, the
    // second at the end. Both are registered with expose_tween for this.
    cash_tween_ = mf::tweens().value(object(), from, static_cast<float>(PP::TotalDoller), count_seconds,
                                     mf::Ease::linear, "shopCashAnaimation", "stopsound", "cash", true);
    return profile::write_int(keys::TotalDoller, PP::TotalDoller);
}

// The tween delivers fractions; the cast drops them, so 437.8 shows as 437.
void ExtraItemADs::shopCashAnaimation(float newvalue) { set_text(TxtCash, std::to_string(static_cast<int>(newvalue))); }

// Ends the counting sound that purchase() started and forgets the finished tween.
void ExtraItemADs::stopsound() {
    cash_tween_ = 0;
    if (mf::AudioSource* s = counting.get()) s->stop();
}

// The player's own hit points decide when the player is linked; the shared Health value is only
// the fallback. The limit is 1, not 0.
bool ExtraItemADs::dead() const {
    if (const FPSPlayer* p = player.get()) return p->hitPoints < 1;
    return PP::Health < 1;
}

WeaponBehavior* ExtraItemADs::weapon_in_hand() const {
    const PlayerWeapons* weapons = PlayerWeaponsComponent.get();
    return weapons ? weapons->weapon_at(PP::CurrentGunIndex) : nullptr;
}

// An empty string means allowed; anything else is the reason in words, used in the log and on the
// ammunition window. Death is tested before the weapon, so a dead player with a knife gets the
// death reason. Grenades and armour are not refused here.
std::string ExtraItemADs::refusal(std::string_view type) const {
    const bool bullets_wanted = type == "bullets" || type == kBulletReward;
    if ((type == "health" || type == kHealthReward || bullets_wanted) && dead()) return "the player is dead";
    if (bullets_wanted) {
        const WeaponBehavior* w = weapon_in_hand();
        if (!w) return "no weapon in hand";
        if (!takes_cartridges(*w)) return "this weapon takes no cartridges";
    }
    return {};
}

void ExtraItemADs::refuse() { ui_sound::play(refuse_sound.name); }

void ExtraItemADs::useButon_health() {
    reload_balance();
    // The dead are not healed: nothing to buy between death and the failure panel.
    if (!refusal("health").empty()) {
        refuse();
        return;
    }
    // Tested before the price, so a player at 100 is told so and pays nothing, even when short of
    // cash. At 99 the sale still goes ahead.
    if (PP::Health > 99) {
        healthfull_in();
        return;
    }
    // The two LackoffCash objects are alternatives inside the one lack-of-cash window: the item
    // that was wanted is switched on and the other off before the window slides in.
    if (PP::TotalDoller < price) {
        show(LackoffCash_Health, true);
        show(LackoffCash_Bullet, false);
        window_out(health);
        Lackofcashw();
        return;
    }
    purchase();
    healthPick_in();
    if (FPSPlayer* p = player.get()) p->HealPlayer(heal_amount, false);
    // The balance line was written when the window opened and has to follow the charge just made.
    refresh_windows();
}

void ExtraItemADs::useButon_Bullet() {
    reload_balance();
    // Cartridges for the knife, the grenades or empty hands would be money for nothing.
    if (!refusal("bullets").empty()) {
        refuse();
        return;
    }
    if (PP::TotalDoller < price) {
        show(LackoffCash_Health, false);
        show(LackoffCash_Bullet, true);
        // The ammunition window is the one open here.
        window_out(bullets);
        Lackofcashw();
        return;
    }
    // Cannot be null here: refusal("bullets") gives a reason when there is no weapon in hand, and
    // that case has already returned.
    WeaponBehavior* w = weapon_in_hand();
    weaponObj = mf::Handle<mf::SceneObject>(&w->object());
    WeaponBehaviorComponent = w;
    // The reserve never ends above maxAmmo, and the price is taken only if the full amount fits.
    // With a maximum of 120 and 30 per purchase, a reserve of 80 becomes 110 and is charged; a
    // reserve of 100 would reach 130, so it is set to 120 without a charge.
    if (w->ammo + ammo_amount > w->maxAmmo) {
        w->ammo = w->maxAmmo;
        MagazineFull_in();
    } else {
        w->ammo += ammo_amount;
        purchase();
        ammoPick_in();
    }
    show_ammo_text(*w);
    refresh_windows();
}

void ExtraItemADs::show_ammo_text(const WeaponBehavior& w) {
    // Loaded rounds first, then the reserve: 12 in the weapon and 90 spare read "12/90". The
    // notice carries the same text as the HUD.
    const std::string s = std::to_string(w.bulletsLeft) + "/" + std::to_string(w.ammo);
    set_text(TxtAmo, s);
    set_text(ammo_pick_text, s);
}

// The HUD's and both result panels' counts, as plain numbers.
void ExtraItemADs::show_counts() {
    const GP_manager* gm = object().get<GP_manager>();
    // The count texts belong to the GP_manager on this same object; without one there is nothing
    // to update.
    if (!gm) return;
    const std::string grenades = std::to_string(PP::TotalGrenade);
    const std::string armour = std::to_string(PP::TotalArmor);
    for (const auto* t : {&gm->GPMain.TxtGarnade, &gm->GPGameCompleted.TxtGarnade, &gm->GPGameOver.TxtGarnade})
        set_text(*t, grenades);
    for (const auto* t : {&gm->GPMain.TxtArmor, &gm->GPGameCompleted.TxtArmor, &gm->GPGameOver.TxtArmor})
        set_text(*t, armour);
    const std::string dollars = std::to_string(PP::TotalDoller);
    set_text(gm->GPGameCompleted.TxtDollor, dollars);
    set_text(gm->GPGameOver.TxtDollor, dollars);
}

void ExtraItemADs::flash_dollars() {
    const GP_manager* gm = object().get<GP_manager>();
    if (!gm) return;
    for (const auto* h : {&gm->GPGameCompleted.TxtDollor, &gm->GPGameOver.TxtDollor}) {
        mf::Text* t = h->get();
        if (!t) continue;
        // The colour is saved only the first time. A second refusal during the flash finds the
        // text already red, and saving that would leave it red for good.
        const bool already = std::any_of(flashed_.begin(), flashed_.end(), [&](const auto& f) { return f.first == t; });
        if (!already) flashed_.emplace_back(*h, t->color);
        t->color = mf::Color::red();
    }
    // Result panels freeze time: the flash ends on the wall clock.
    mf::world().scheduler().cancel(*this, "dollar_flash_end");
    // The earlier call is cancelled first, so after several quick refusals the red ends 0.6
    // seconds after the last one.
    mf::world().scheduler().call_later_real(*this, "dollar_flash_end", 0.6);
}

void ExtraItemADs::dollar_flash_end() {
    // The handles are resolved again because a text may have gone since the flash began; such an
    // entry is skipped.
    for (auto& [h, colour] : flashed_)
        if (mf::Text* t = h.get()) t->color = colour;
    flashed_.clear();
}

// Grenades and armour sell on the result panels; with too few dollars the
// refusal shows on the panel's balance.
bool ExtraItemADs::panel_purchase() {
    // Returns true only once the price has been taken, so callers add the item on true and do
    // nothing on false.
    reload_balance();
    if (PP::TotalDoller < price) {
        show(LackoffCash_Health, true);
        refuse();
        flash_dollars();
        return false;
    }
    purchase();
    return true;
}

void ExtraItemADs::add_one(int& stock, std::string_view key) {
    // Counts up from the stored number, not from the value passed in, which is overwritten. A
    // stored 4 gives 5 in memory and in the store; at the top of the range the sum stays put
    // instead of wrapping.
    stock = profile::saturating_add(profile::balance(profile::store().get_int(key)), 1);
    profile::write_int(key, stock);
    // Last, because the texts are built from the value just changed.
    show_counts();
}

void ExtraItemADs::useButon_bombs() {
    if (panel_purchase()) add_one(PP::TotalGrenade, keys::TotalGarnade);
}

void ExtraItemADs::useButon_armor() {
    // Money first, then stock: nothing is added unless panel_purchase() took the price.
    if (!panel_purchase()) return;
    add_one(PP::TotalArmor, keys::TotalArmor);
    if (GP_manager* gm = object().get<GP_manager>()) gm->ArmorAdsShow();
}

// ---------------------------------------------------------------------------
// Rewards

void ExtraItemADs::HealthAdsByVedioAds() {
    // The same limit as the health button, without a price. Both branches close the lack-of-cash
    // and health windows, which also sets time running again; a dead player gets neither healing
    // nor a notice.
    if (PP::Health <= 99 && !dead()) {
        healthPick_in();
        if (FPSPlayer* p = player.get()) p->HealPlayer(heal_amount, false);
        lackofcash_out();
        healthAnimate_out();
    } else {
        lackofcash_out();
        healthAnimate_out();
        if (!dead()) healthfull_in();
    }
}

void ExtraItemADs::BulletAdsByVedioAds() {
    WeaponBehavior* w = weapon_in_hand();
    // Checked here as well as in grant_reward(), because this method is also exposed for calls by
    // name. With an unsuitable weapon it only closes the windows.
    if (!w || !takes_cartridges(*w)) {
        lackofcash_out();
        bulletAnimate_out();
        return;
    }
    weaponObj = mf::Handle<mf::SceneObject>(&w->object());
    WeaponBehaviorComponent = w;
    // The same cap as in useButon_Bullet(), but neither branch touches the balance.
    if (w->ammo + ammo_amount > w->maxAmmo) {
        w->ammo = w->maxAmmo;
        bulletAnimate_out();
        MagazineFull_in();
        lackofcash_out();
    } else {
        w->ammo += ammo_amount;
        lackofcash_out();
        bulletAnimate_out();
        ammoPick_in();
    }
    show_ammo_text(*w);
}

// Turns a reward name into the item. Only cartridges are screened with refusal() at this point;
// for health, HealthAdsByVedioAds() decides for itself. False means that nothing was granted,
// either for an unsuitable weapon, a dead player or an unknown name.
bool ExtraItemADs::grant_reward(std::string_view type) {
    if (type == kArmorReward) {
        add_one(PP::TotalArmor, keys::TotalArmor);
        if (GP_manager* gm = object().get<GP_manager>()) gm->ArmorAdsShow();
        return true;
    }
    if (type == kGrenadeReward) {
        add_one(PP::TotalGrenade, keys::TotalGarnade);
        FreeGrenade_in();
        return true;
    }
    if (type == kHealthReward) {
        HealthAdsByVedioAds();
        return true;
    }
    if (type == kBulletReward) {
        if (!refusal(type).empty()) {
            // The windows close even though the reward is refused, so time does not stay frozen
            // behind them.
            lackofcash_out();
            bulletAnimate_out();
            return false;
        }
        BulletAdsByVedioAds();
        return true;
    }
    mf::log_game("reward {}: not a mission reward, nothing granted", type);
    return false;
}

// The form that can be called by name; it drops the result, which direct callers of grant_reward()
// can use.
void ExtraItemADs::ShowRewardedAd(std::string type) { grant_reward(type); }

// Both are needed: a service component in the world and a connection. The answer can change during
// a mission, so refresh_windows() asks again each time.
bool ExtraItemADs::offers_shown() const { return offer_service() && mf::world().platform().online(); }

void ExtraItemADs::show_offer_buttons() {
    const bool on = offers_shown();
    for (const auto& b : offer_buttons) show(b, on);
}

void ExtraItemADs::offer(std::string type) {
    // Asked before the offer starts, so the player does not sit through one whose reward could not
    // be used. Both the short names and the reward names are understood, such as "bullets" and
    // "Playmode_Bullet".
    if (const std::string why = refusal(type); !why.empty()) {
        mf::log_game("offer {} refused: {}", type, why);
        refuse();
        return;
    }
    mf::Component* service = offer_service();
    if (!service) {
        mf::log_game_once("offers.none", "offers: none in this build, the offer buttons stay hidden");
        refuse();
        return;
    }
    const mf::Value arg(type);
    // Called by name, since only the reflected type is known here. This merely starts the offer;
    // the item comes later through grant_reward().
    mf::world().invoke(*service, "showad", std::span<const mf::Value>(&arg, 1), mf::expose_calls);
}

// ---------------------------------------------------------------------------
// Notices

void ExtraItemADs::schedule(std::string_view method, double delay) {
    // At most one call per method is kept waiting: a new request replaces the old one, so the
    // delay counts from the latest.
    mf::world().scheduler().cancel(*this, method);
    mf::call_later(*this, method, delay);
    std::erase_if(due_, [&](const auto& d) { return d.first == method; });
    // due_ only mirrors the scheduler so that pending_calls() can tell the remaining time. Its
    // entry has to be replaced or erased wherever a call is booked or cancelled.
    due_.emplace_back(std::string(method), mf::now() + delay);
}

void ExtraItemADs::notice_in(std::size_t kind) {
    const Notice& n = notices()[kind];
    mf::SceneObject* panel = (this->*n.panel).get();
    // The sound comes before the panel check, so a notice without a panel is still heard, but it
    // takes no place and books no timer.
    play(this->*n.sound);
    if (!panel) return;
    // A notice that is already up keeps its place, and only its order and its timer are renewed
    // below.
    if (slot_[kind] < 0) {
        // The lowest free place in the stack; with every place taken the
        // oldest notice makes room.
        const int slots = std::max(1, notice_slots);
        int free = -1;
        for (int s = 0; s < slots && free < 0; ++s)
            if (std::find(slot_.begin(), slot_.end(), s) == slot_.end()) free = s;
        if (free < 0) {
            std::size_t oldest = 0;
            // The second test lets the search leave its starting entry: index 0 may hold no place
            // at all, and then any notice that does hold one wins. After that the smallest
            // sequence number is the oldest.
            for (std::size_t k = 0; k < slot_.size(); ++k)
                if (slot_[k] >= 0 && (slot_[oldest] < 0 || shown_at_[k] < shown_at_[oldest])) oldest = k;
            // Read before notice_out(), which resets the entry to -1. With places 0 to 2 taken and
            // the oldest notice in place 1, the new one goes to place 1.
            free = slot_[oldest];
            notice_out(oldest);
        }
        // Places go downwards from the top: with a pitch of 60, place 0 sits at y 0 and place 2 at
        // y -120. Only the plate inside the panel is moved, leaving the panel's own position to
        // the slide.
        slot_[kind] = free;
        if (mf::SceneObject* plate = panel->find_path("Plate"))
            if (auto* rt = plate->get<mf::RectTransform>())
                rt->anchored_position = {rt->anchored_position.x, -static_cast<float>(free) * notice_pitch};
    }
    // A running number instead of a clock time, so two notices raised in the same frame still have
    // a definite order.
    shown_at_[kind] = ++show_seq_;
    mf::ui_anim().move_in(*panel);
    // Shown again while still up, it stays for the full time from now.
    schedule(n.out, n.seconds);
}

void ExtraItemADs::notice_out(std::size_t kind) {
    const Notice& n = notices()[kind];
    // This can run before the timer, when a newer notice takes the place. A call left waiting
    // would later cut short the next showing of the same notice.
    mf::world().scheduler().cancel(*this, n.out);
    std::erase_if(due_, [&](const auto& d) { return d.first == n.out; });
    // The place is free as soon as the slide out begins, so a new notice can take it while the old
    // panel is still moving.
    slot_[kind] = -1;
    slide_panel(this->*n.panel, false);
}

void ExtraItemADs::healthPick_in() { notice_in(kHealthPick); }
void ExtraItemADs::healthPick_out() { notice_out(kHealthPick); }
void ExtraItemADs::healthfull_in() { notice_in(kHealthFull); }
void ExtraItemADs::healthFull_out() { notice_out(kHealthFull); }
void ExtraItemADs::ammoPick_in() { notice_in(kAmmoPick); }
void ExtraItemADs::ammoPick_out() { notice_out(kAmmoPick); }
void ExtraItemADs::MagazineFull_in() { notice_in(kMagazineFull); }
void ExtraItemADs::MagazineFull_out() { notice_out(kMagazineFull); }
void ExtraItemADs::armorPick_in() { notice_in(kArmorPick); }
void ExtraItemADs::armorPick_out() { notice_out(kArmorPick); }
void ExtraItemADs::headshoot_in() { notice_in(kHeadShot); }
void ExtraItemADs::headshoot_out() { notice_out(kHeadShot); }
void ExtraItemADs::FreeGrenade_in() { notice_in(kFreeGrenade); }
void ExtraItemADs::FreeGrenade_out() { notice_out(kFreeGrenade); }
void ExtraItemADs::MinesNearby_in() { notice_in(kMines); }
void ExtraItemADs::Minesnearby_out() { notice_out(kMines); }
void ExtraItemADs::ExtraTextShow_in() { notice_in(kExtraWarning); }
void ExtraItemADs::ExtraTextShow_out() { notice_out(kExtraWarning); }

void ExtraItemADs::Resetmagzine() {
    // Brings the ammunition texts up to date before the notice slides in, since the cartridge
    // count may have changed elsewhere.
    if (const WeaponBehavior* w = weapon_in_hand()) show_ammo_text(*w);
    notice_in(kMagazineFull);
}

// ---------------------------------------------------------------------------
// Windows

bool ExtraItemADs::dim(bool on) {
    mf::SceneObject* d = modal_dim.get();
    if (d) d->set_active(on);
    return d != nullptr;
}

void ExtraItemADs::window_in(const mf::Handle<mf::SceneObject>& window) {
    // The touch controls draw over the HUD and would take the window's taps.
    if (const GP_manager* gm = object().get<GP_manager>())
        if (mf::SceneObject* touch = gm->GPMain.FPSMenu.get(); touch && touch->active_self()) {
            // Noted only when the controls were really on. Controls that were hidden already stay
            // hidden when the window closes.
            touch->set_active(false);
            touch_hidden_ = true;
        }
    // Before the slide, so the window comes in with the current balance and button states.
    refresh_windows();
    slide_panel(window, true);
}

void ExtraItemADs::window_out(const mf::Handle<mf::SceneObject>& window) {
    slide_panel(window, false);
    // The controls return only after the last of the three windows has gone, and only if
    // window_in() was what hid them.
    if (!touch_hidden_ || slid_in(health) || slid_in(bullets) || slid_in(Lackofcash)) return;
    touch_hidden_ = false;
    // The result panels hide the controls for good.
    if (PP::IsGameOver) return;
    if (const GP_manager* gm = object().get<GP_manager>()) show(gm->GPMain.FPSMenu, true);
}

void ExtraItemADs::refresh_windows() {
    const std::string balance = "You have " + std::to_string(PP::TotalDoller) + " $";
    for (const auto& t : balance_texts) set_text(t, balance);
    // The cartridge buttons follow the weapon and the player's state, not the balance: being short
    // of cash is dealt with on the press. With empty hands they go grey and the status reads "Not
    // now: no weapon in hand".
    const std::string why = refusal("bullets");
    for (const auto& b : bullet_buttons)
        if (mf::Button* button = b.get()) button->interactable = why.empty();
    set_text(bullet_status, why.empty() ? std::string() : "Not now: " + why);
    show_offer_buttons();
}

void ExtraItemADs::healthAnimate_in() {
    // Read first, because window_in() prints the balance into the window's texts.
    reload_balance();
    mf::set_time_scale(0);
    window_in(health);
}

// Closing always sets the time scale to 1; the value from before the window opened is not
// remembered.
void ExtraItemADs::healthAnimate_out() {
    mf::set_time_scale(1);
    window_out(health);
}

void ExtraItemADs::BulletAnimate_in() {
    reload_balance();
    mf::set_time_scale(0);
    window_in(bullets);
}

void ExtraItemADs::bulletAnimate_out() {
    mf::set_time_scale(1);
    window_out(bullets);
}

void ExtraItemADs::Lackofcashw() {
    window_out(health);
    window_in(Lackofcash);
    // The freeze is booked for later instead of being set at once, and delaytimetozero() checks
    // again whether it is still wanted.
    schedule("delaytimetozero", lack_of_cash_freeze_delay);
}

// Only the lack-of-cash window freezes time this way: once it is closed the
// freeze it asked for is void.
void ExtraItemADs::delaytimetozero() {
    // The call has just fired, so its record goes whether or not the freeze follows.
    std::erase_if(due_, [](const auto& d) { return d.first == "delaytimetozero"; });
    if (slid_in(Lackofcash)) mf::set_time_scale(0);
}

void ExtraItemADs::lackofcash_out() {
    // Cancelled before time restarts, so that no freeze is left waiting after the window has been
    // closed.
    mf::world().scheduler().cancel(*this, "delaytimetozero");
    std::erase_if(due_, [](const auto& d) { return d.first == "delaytimetozero"; });
    mf::set_time_scale(1);
    window_out(Lackofcash);
}

// Closes one window per call. Lack of cash is tried first because it follows from the other two;
// false tells the caller that none of the three was open.
bool ExtraItemADs::close_window() {
    if (slid_in(Lackofcash)) lackofcash_out();
    else if (slid_in(bullets)) bulletAnimate_out();
    else if (slid_in(health)) healthAnimate_out();
    else return false;
    return true;
}

void ExtraItemADs::EnjoyingWindwoAnimate_in() {
    // This window and the rating one only dim what is behind them; they change neither the time
    // scale nor the touch controls.
    dim(true);
    slide_panel(EnjoyingWindow, true);
}

void ExtraItemADs::EnjoyingWindwoAnimate_out() {
    slide_panel(EnjoyingWindow, false);
    dim(false);
}

void ExtraItemADs::RateusAnimate_in() {
    slide_panel(EnjoyingWindow, false);
    slide_panel(RateusWindow, true);
    // Takes over from the EnjoyingWindow, so the dimming has to stay on until RateusAnimate_out().
    dim(true);
}

void ExtraItemADs::RateusAnimate_out() {
    slide_panel(RateusWindow, false);
    dim(false);
}

// ---------------------------------------------------------------------------
// For the console

std::vector<ExtraItemADs::ShownNotice> ExtraItemADs::shown_notices() const {
    std::vector<ShownNotice> out;
    for (std::size_t k = 0; k < notices().size(); ++k) {
        mf::SceneObject* p = (this->*notices()[k].panel).get();
        // A place alone is not enough: the panel also has to be active in the scene to count as
        // shown.
        if (slot_[k] < 0 || !p || !p->active_in_hierarchy()) continue;
        std::string words;
        // Joins the panel's non-empty texts with single spaces, so "Health" and "+25" would give
        // "Health +25".
        for (const mf::Text* t : p->all_in_children<mf::Text>())
            if (!t->text.empty()) words += (words.empty() ? "" : " ") + t->text;
        out.push_back({p->name(), slot_[k], words});
    }
    // Place 0 is the top of the stack, so the list reads from top to bottom.
    std::sort(out.begin(), out.end(), [](const ShownNotice& a, const ShownNotice& b) { return a.slot < b.slot; });
    return out;
}

// Uses two tests: the sliding windows count when the animator has them in, while the pause, result
// and settings panels count as soon as they are active.
std::vector<std::string> ExtraItemADs::open_windows() const {
    std::vector<std::string> out;
    for (const auto* w : {&health, &bullets, &Lackofcash, &EnjoyingWindow, &RateusWindow})
        if (slid_in(*w)) out.push_back(w->get()->name());
    if (const GP_manager* gm = object().get<GP_manager>())
        for (const auto* p : {&gm->GPGamePause.Pause, &gm->GPGameCompleted.Gamecompleted, &gm->GPGameOver.GameOver,
                              &gm->settings_panel})
            if (const mf::SceneObject* o = p->get(); o && o->active_in_hierarchy()) out.push_back(o->name());
    return out;
}

std::vector<ExtraItemADs::PendingCall> ExtraItemADs::pending_calls() const {
    std::vector<PendingCall> out;
    // The scheduler has the last word: a record whose call is no longer pending is left out, and
    // one slightly overdue shows 0 instead of a negative time. Only calls booked through
    // schedule() appear, so the dollar flash does not.
    for (const auto& [name, due] : due_)
        if (mf::world().scheduler().is_pending(*this, name)) out.push_back({name, std::max(0.0, due - mf::now())});
    return out;
}

}  // namespace game
