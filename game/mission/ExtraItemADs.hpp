#pragma once
// Consumables and notices of the running mission: health, ammunition,
// grenades and armour bought for dollars (or granted by a rewarded offer),
// the offer windows that freeze time while open, and the short notices that
// slide in at the upper right, stacked so two never cover each other.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/audio_source.hpp"
#include "engine/core/component.hpp"
#include "engine/core/types.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/text.hpp"

namespace game {

class FPSPlayer;
class PlayerWeapons;
class WeaponBehavior;

class ExtraItemADs : public mf::Component {
public:
    static constexpr const char* type_name = "ExtraItemADs";
    static void reflect(mf::TypeBuilder<ExtraItemADs>& t);

    // Every consumable costs the same and a purchase's read-out counts down
    // over the same time.
    static constexpr int price = 100;
    static constexpr float heal_amount = 10;
    static constexpr int ammo_amount = 6;
    static constexpr float count_seconds = 1.0f;
    static constexpr double lack_of_cash_freeze_delay = 1.0;

    mf::Handle<mf::SceneObject> m_Canvas;
    mf::Handle<mf::SceneObject> health;
    mf::Handle<mf::SceneObject> Lackofcash;
    mf::Handle<mf::SceneObject> bullets;
    mf::Handle<mf::SceneObject> Cash;
    mf::Handle<mf::SceneObject> AmmoEquiped, armorEquiped, healthEquiped;
    mf::Handle<mf::SceneObject> healthFull;
    mf::Handle<mf::SceneObject> HeadShoot;
    mf::Handle<mf::SceneObject> MagazineFull;
    mf::Handle<mf::SceneObject> FreeGrenade;
    mf::Handle<mf::SceneObject> FreeArmor;
    mf::Handle<mf::SceneObject> EnjoyingWindow, RateusWindow;
    mf::Handle<mf::SceneObject> TextMinesNearby;
    mf::Handle<mf::SceneObject> TextExtraWarning;
    mf::Handle<mf::Text> TxtCash;
    mf::Handle<mf::AudioSource> counting;
    mf::Handle<mf::AudioSource> AudioHeadShoot;
    mf::Handle<mf::AudioSource> AudioSwipe;
    mf::Handle<FPSPlayer> player;
    mf::Handle<mf::Text> TxtAmo;
    mf::Handle<mf::SceneObject> LackoffCash_Health, LackoffCash_Bullet;
    mf::Handle<WeaponBehavior> Grenade_amo;
    mf::Handle<mf::SceneObject> weaponObj;
    mf::Handle<WeaponBehavior> WeaponBehaviorComponent;
    mf::Handle<PlayerWeapons> PlayerWeaponsComponent;

    // Ours. Dims what lies beneath while a rating window is open (and takes its taps).
    mf::Handle<mf::SceneObject> modal_dim;
    // The count on the ammunition-received notice (TxtAmo is the magazine-full one's).
    mf::Handle<mf::Text> ammo_pick_text;
    // The ammunition window's buy and offer buttons, shown disabled while the
    // weapon in hand takes no cartridges, and the line that says why.
    std::vector<mf::Handle<mf::Button>> bullet_buttons;
    mf::Handle<mf::Text> bullet_status;
    // "You have N $" on the offer windows.
    std::vector<mf::Handle<mf::Text>> balance_texts;
    // Every reward button of the mission, shown while offers can be had.
    std::vector<mf::Handle<mf::SceneObject>> offer_buttons;
    // Played when a purchase is refused.
    mf::AssetRef refuse_sound;
    // Notices stack downwards from the top of their column, this far apart.
    float notice_pitch = 62;
    int notice_slots = 4;

    void on_create() override;
    void on_first_frame() override;

    // Bound to the HUD's and the panels' buttons.
    void useButon_health();
    void useButon_bombs();
    void useButon_armor();
    void useButon_Bullet();
    void healthAnimate_in();
    void healthAnimate_out();
    void BulletAnimate_in();
    void bulletAnimate_out();
    void Lackofcashw();
    void lackofcash_out();
    void RateusAnimate_in();

    // The back key: closes the offer window on top, if one is open.
    bool close_window();

    // Rewards of watched offers.
    void HealthAdsByVedioAds();
    void BulletAdsByVedioAds();
    void FreeGrenade_in();
    // The reward entry: grants a mission reward type once it was earned.
    void ShowRewardedAd(std::string type);
    // The grant itself; false (and nothing changed) for a type the mission
    // does not grant or a grant refused now.
    bool grant_reward(std::string_view type);
    // Every reward button lands here with its type: the offer flow takes it
    // from there. Refused at once when the grant could not be used.
    void offer(std::string type);
    // Why an offer or purchase of `type` would be refused now, or empty.
    std::string refusal(std::string_view type) const;

    // Called by other components.
    void armorPick_in();
    void healthfull_in();
    void Resetmagzine();
    void headshoot_in();
    void EnjoyingWindwoAnimate_in();
    void EnjoyingWindwoAnimate_out();
    void RateusAnimate_out();
    void MinesNearby_in();
    void ExtraTextShow_in();
    void healthPick_in();
    void ammoPick_in();
    void MagazineFull_in();

    // Timed calls and tween callbacks.
    void healthPick_out();
    void healthFull_out();
    void ammoPick_out();
    void MagazineFull_out();
    void armorPick_out();
    void headshoot_out();
    void FreeGrenade_out();
    void Minesnearby_out();
    void ExtraTextShow_out();
    void delaytimetozero();
    void shopCashAnaimation(float newvalue);
    void stopsound();
    void dollar_flash_end();

    // For the console and tests.
    struct ShownNotice {
        std::string name;
        int slot;
        std::string text;  // its texts, joined by blanks
    };
    std::vector<ShownNotice> shown_notices() const;
    // Names of the windows and panels open now.
    std::vector<std::string> open_windows() const;
    struct PendingCall {
        std::string name;
        double in;  // seconds of scaled time left
    };
    std::vector<PendingCall> pending_calls() const;
    // The weapon in hand, or nullptr.
    WeaponBehavior* weapon_in_hand() const;
    // Whether offers can be had now (the offer buttons show).
    bool offers_shown() const;
    void show_offer_buttons();

private:
    struct Notice;
    static const std::array<Notice, 9>& notices();
    void notice_in(std::size_t kind);
    void notice_out(std::size_t kind);
    void schedule(std::string_view method, double delay);
    bool purchase();
    bool panel_purchase();
    // One more of a stock, saturating, written and shown.
    void add_one(int& stock, std::string_view key);
    void reload_balance();
    void refuse();
    void show_counts();
    void flash_dollars();
    bool dead() const;
    bool dim(bool on);
    void window_in(const mf::Handle<mf::SceneObject>& window);
    void window_out(const mf::Handle<mf::SceneObject>& window);
    void refresh_windows();
    void show_ammo_text(const WeaponBehavior& w);

    // Each notice's slot in the stack (-1 while out) and when it came in.
    std::array<int, 9> slot_{};
    std::array<std::uint64_t, 9> shown_at_{};
    std::uint64_t show_seq_ = 0;
    // Due times (scaled clock) of the timed calls made here, for the console.
    std::vector<std::pair<std::string, double>> due_;
    // The touch controls hidden while an offer window is open.
    bool touch_hidden_ = false;
    std::vector<std::pair<mf::Handle<mf::Text>, mf::Color>> flashed_;
    int cash_tween_ = 0;
};

// Whether a weapon takes cartridges at all: the empty hands, the knife and
// the grenades do not.
bool takes_cartridges(const WeaponBehavior& w);

}  // namespace game
