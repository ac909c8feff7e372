#include "game/mission/GP_manager.hpp"

#include <algorithm>
#include <cmath>

#include "engine/base/log.hpp"
#include "engine/core/world.hpp"
#include "engine/math/format.hpp"
#include "engine/math/rng.hpp"
#include "engine/platform/services.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/color_correction_effect.hpp"
#include "engine/ui/tween.hpp"
#include "game/mission/ExtraItemADs.hpp"
#include "game/mission/LevelZombieInfo.hpp"
#include "game/player/CameraControl.hpp"
#include "game/player/FPSPlayer.hpp"
#include "game/profile/PlayerPref.hpp"
#include "game/profile/Profile.hpp"
#include "game/profile/ProfileKeys.hpp"
#include "game/ui/UiSound.hpp"
#include "game/weapons/WeaponEffects.hpp"

namespace game {

using PP = PlayerPref;

namespace {

// HUD links may be left unset in a scene. This helper and show then do nothing, so callers need no
// checks of their own.
void set_text(const mf::Handle<mf::Text>& t, std::string s) {
    if (mf::Text* text = t.get()) text->text = std::move(s);
}

void show(const mf::Handle<mf::SceneObject>& o, bool on) {
    if (mf::SceneObject* obj = o.get()) obj->set_active(on);
}

bool online() { return mf::world().platform().online(); }

// The weapon camera draws the weapon layer; behind the scope the gun moves
// to a layer no camera draws.
constexpr int kWeaponLayer = 8;
constexpr int kScopeLayer = 22;

}  // namespace

void GP_manager::reflect(mf::TypeBuilder<GP_manager>& t) {
    t.order(-100)
        .field("is_apply_change", &GP_manager::is_apply_change)
        .field("GPMain", &GP_manager::GPMain)
        .field("GPZoom", &GP_manager::GPZoom)
        .field("GPGameCompleted", &GP_manager::GPGameCompleted)
        .field("GPGamePause", &GP_manager::GPGamePause)
        .field("GPGameOver", &GP_manager::GPGameOver)
        .field("GPMissionInfo", &GP_manager::GPMissionInfo)
        .field("minutes", &GP_manager::minutes)
        .field("seconds", &GP_manager::seconds)
        .field("tempt", &GP_manager::tempt)
        .field("armortime", &GP_manager::armortime)
        .field("bulletLeft", &GP_manager::bulletLeft)
        .field("info", &GP_manager::info)
        .field("hints", &GP_manager::hints)
        .field("settings_panel", &GP_manager::settings_panel)
        .field("complete_sting", &GP_manager::complete_sting)
        .field("fail_sting", &GP_manager::fail_sting);
    constexpr unsigned widget = mf::expose_widget | mf::expose_message;
    constexpr unsigned timed = mf::expose_timed | mf::expose_message;
    t.method("assigntotaleneimie", &GP_manager::assigntotaleneimie, mf::expose_message)
        .method("KillEnemy", &GP_manager::KillEnemy, mf::expose_message)
        .method("CheckMissionCompleteCondition", &GP_manager::CheckMissionCompleteCondition, mf::expose_message)
        .method("GameOver", &GP_manager::GameOver, timed)
        .method("GameCompleted", &GP_manager::GameCompleted, timed)
        .method("SaveTotalHeadShoot", &GP_manager::SaveTotalHeadShoot, mf::expose_message)
        .method("Health", &GP_manager::Health, mf::expose_message)
        .method("Ammo", &GP_manager::Ammo, mf::expose_message)
        .method("Amo", &GP_manager::Amo, mf::expose_message)
        .method("usegarnade", &GP_manager::usegarnade, mf::expose_message)
        .method("usearmor", &GP_manager::usearmor, widget)
        .method("ValueChangeCheck", &GP_manager::ValueChangeCheck, widget)
        .method("CrossHairShow", &GP_manager::CrossHairShow, mf::expose_message)
        .method("CrossHairHide", &GP_manager::CrossHairHide, mf::expose_message)
        .method("CrossHairColer_red", &GP_manager::CrossHairColer_red, mf::expose_message)
        .method("CrossHairColer_white", &GP_manager::CrossHairColer_white, mf::expose_message)
        .method("healthTextanimate", &GP_manager::healthTextanimate, mf::expose_message)
        .method("magzinefullanimation", &GP_manager::magzinefullanimation, mf::expose_message)
        .method("Reset", &GP_manager::Reset, widget)
        .method("Pause", &GP_manager::Pause, widget)
        .method("Resume", &GP_manager::Resume, widget)
        .method("Replay", &GP_manager::Replay, widget)
        .method("NextMission", &GP_manager::NextMission, widget)
        .method("Home", &GP_manager::Home, widget)
        .method("upgradebuttonclick", &GP_manager::upgradebuttonclick, widget)
        .method("RateUs", &GP_manager::RateUs, widget)
        .method("EnjoyingWindow_out", &GP_manager::EnjoyingWindow_out, widget)
        .method("setting", &GP_manager::setting, widget)
        .method("unsetting", &GP_manager::unsetting, widget)
        .method("BackKey", &GP_manager::BackKey, widget)
        .method("StartArmor", &GP_manager::StartArmor, mf::expose_message)
        .method("UpdateArmor", &GP_manager::UpdateArmor, mf::expose_tween | mf::expose_message)
        .method("armorend", &GP_manager::armorend, mf::expose_tween | mf::expose_message)
        .method("ArmorAdsShow", &GP_manager::ArmorAdsShow, mf::expose_message)
        .method("Zoom_in1", &GP_manager::Zoom_in1, mf::expose_message)
        .method("Zoom_out", &GP_manager::Zoom_out, mf::expose_message)
        .routine("EnjoyingWindow_in", &GP_manager::EnjoyingWindow_in)
        .routine("SetLayerOnAll", &GP_manager::SetLayerOnAll);
}

// ---------------------------------------------------------------------------
// Mission start

void GP_manager::on_first_frame() {
    mf::world().set_audio_volume(1);
    Resetvalues();
    // The explosion of a time-out shows on the player's effects, on the weapon
    // root of the player the camera follows.
    if (const mf::Camera* cam = mf::main_camera(mf::world()))
        if (const CameraControl* control = cam->object().get<CameraControl>())
            if (const mf::SceneObject* weapons = control->weaponObj.get())
                WeaponEffectsComponent = weapons->get<WeaponEffects>();
    // An edited profile may hold a negative balance; the mission starts from none.
    PP::TotalDoller = profile::balance(profile::store().get_int(keys::TotalDoller));
    PP::TotalMedal = profile::balance(profile::store().get_int(keys::TotalMedal));
    PP::is_apply_chang = is_apply_change;
    // The music waits for the setting rather than playing on awake.
    profile::load_audio_settings();
    if (mf::AudioSource* music = GPGamePause.music.get(); music && PP::IsMusicOn) music->play();
    if (mf::Slider* slider = GPZoom.ZoomSlider.get()) {
        const mf::Handle<GP_manager> self(this);
        slider->add_listener([self](float) {
            if (GP_manager* m = self.get()) m->ValueChangeCheck();
        });
    }
    set_text(GPMain.TxtKill, kills_text());
    // Differs from anything the weapon reports, so the first Ammo() draws.
    bulletLeft = PP::BulletLeft + 1;
    armour_tween_ = 0;
    set_text(GPMain.TxtCash, std::to_string(PP::TotalDoller));
    set_text(GPMain.TxtMedal, std::to_string(PP::TotalMedal));
    CrossHairHide();
    saveTotalEnemiesInMission();
    PP::TotalGrenade = profile::balance(profile::store().get_int(keys::TotalGarnade));
    PP::TotalArmor = profile::balance(profile::store().get_int(keys::TotalArmor));
    set_text(GPMain.TxtGarnade, mf::pad2(PP::TotalGrenade));
    set_text(GPMain.TxtArmor, mf::pad2(PP::TotalArmor));
    PP::IsPickArmor = false;
    PP::IsStartArmor = false;
    show(GPMain.ArmorAds, armour_offer_shown());
}

// The armour offer shows with none owned, and only where offers can be had.
bool GP_manager::armour_offer_shown() const {
    const ExtraItemADs* ads = object().get<ExtraItemADs>();
    return PP::TotalArmor < 1 && ads && ads->offers_shown();
}

// The timer and the PlayerPref fields are static and outlive the scene, so without this the last
// mission's kills, time and end flags would carry over. TotalEnemy is not touched, since it is set
// from outside through assigntotaleneimie.
void GP_manager::Resetvalues() {
    timer = 0;
    PP::DefuseBombTime = GPMissionInfo.TotalExtraItemTime;
    PP::isExtraItemPick = GPMissionInfo.IsExtraItemPick;
    PP::ExtraTask_achivement = 0;
    PP::TotalExtraTask = GPMissionInfo.TotalExtraItemPick;
    PP::Fov = 15;
    PP::Health = 100;
    PP::KillEnemy = 0;
    PP::IsGameOver = false;
    PP::IsGamePause = false;
    PP::isMinesTextShow = false;
    ended_ = completing_ = timeover_done_ = time_saved_ = time_red_ = false;
}

void GP_manager::assigntotaleneimie(int totalenimeis) { PP::TotalEnemy = totalenimeis; }

void GP_manager::saveTotalEnemiesInMission() {
    profile::write_int(keys::TotalEnemyInMission(PP::MissionNo), PP::TotalEnemy);
}

// ---------------------------------------------------------------------------
// The clock

void GP_manager::on_frame() {
    // Neither the clock nor the countdown moves while the mission is paused or over.
    if (PP::IsGameOver || PP::IsGamePause) return;
    timer += mf::dt();
    float t = timer;
    if (PP::isExtraItemPick) {
        // DefuseBombTime is in minutes and the timer in seconds: 2 minutes with 30 s played leaves
        // 120 - 30 = 90 s. The result never drops below zero, so the display stops at 0:00.
        tempt = std::max(0.f, static_cast<float>(PP::DefuseBombTime) * 60.f - timer);
        t = tempt;
        // The flag makes the colour change happen once and not on every frame of the last ten
        // seconds.
        if (tempt <= 10 && !time_red_) {
            time_red_ = true;
            if (mf::Text* txt = GPMain.TxtTime.get()) txt->color = mf::Color::red();
        }
        if (tempt <= 0 && !timeover_done_) {
            // The explosion point is the main camera's position, or the origin when there is no
            // camera.
            const mf::Camera* cam = mf::main_camera(mf::world());
            Timeover(cam ? cam->object().transform().position() : mf::Vec3(0.f));
        }
    }
    // Rounded to whole seconds before it is split, so the two parts always agree: 89.5 becomes 90
    // and shows as 1:30, never as 1:60.
    const int w = mf::round_half_up_i(t);
    minutes = static_cast<float>(w / 60);
    seconds = static_cast<float>(w % 60);
    set_text(GPMain.TxtTime, std::to_string(w / 60) + ":" + mf::pad2(w % 60));
}

void GP_manager::Timeover(mf::Vec3 point) {
    // Armour or invulnerability can keep the player alive; the time-out still
    // ends the mission exactly once.
    if (timeover_done_) return;
    timeover_done_ = true;
    if (mf::SceneObject* player = mf::find("FPS Player"))
        if (FPSPlayer* fps = player->get<FPSPlayer>()) fps->ApplyDamage(200, {}, false);
    Health(0);
    if (WeaponEffects* fx = WeaponEffectsComponent.get()) fx->ExplosionEffect(point);
    mf::call_later(*this, "GameOver", 1.0);
}

// ---------------------------------------------------------------------------
// Kills and completion

void GP_manager::KillEnemy() {
    set_text(GPMain.TxtKill, kills_text());
    const std::string best = keys::BestKillsInMission(PP::MissionNo);
    if (profile::store().get_int(best) < PP::KillEnemy) profile::write_int(best, PP::KillEnemy);
    SaveTotalEnemiesKillInAllMission();
    SaveTotalEnemiesKillByWeapon();
    CheckMissionCompleteCondition();
    call_sibling("Target", "checkClearArea");
}

void GP_manager::SaveTotalEnemiesKillInAllMission() { profile::add_int(keys::TotalKillsAllMissions, 1); }

// The kill is credited to the weapon named in the record at this moment, whichever weapon fired
// the shot.
void GP_manager::SaveTotalEnemiesKillByWeapon() { profile::add_int(keys::KillsByWeapon(PP::CurrentWeaponName), 1); }

void GP_manager::CheckMissionCompleteCondition() {
    // With 10 enemies the tenth kill gets past this line.
    if (PP::KillEnemy < PP::TotalEnemy) return;
    // Later kills still count in the statistics, but completion is decided once.
    if (completing_ || ended_) return;
    // Without an extra task the kills alone decide. completing_ is set first, so kills made during
    // the delay cannot schedule a second ending.
    if (!PP::isExtraItemPick) {
        completing_ = true;
        ratesusandlevelcompletesave();
        // Play goes on for these two seconds. Further kills and time still count, because the
        // reward and the total time are worked out in GameCompleted.
        mf::call_later(*this, "GameCompleted", 2.0);
        return;
    }
    // With an extra task both goals must be met. If nothing has been achieved yet the player is
    // shown the task; with a partial count neither branch runs and a later call of this method
    // decides.
    if (PP::ExtraTask_achivement >= GPMissionInfo.TotalExtraItemPick) {
        completing_ = true;
        call_sibling("GP_animation", "ExtraTaskCompleteHide");
        ratesusandlevelcompletesave();
        mf::call_later(*this, "GameCompleted", 2.0);
    } else if (PP::ExtraTask_achivement == 0) {
        call_sibling("GP_animation", "TargetTaskTextShow");
    }
}

void GP_manager::ratesusandlevelcompletesave() {
    // The rating prompt is started only when online and while no rating has been recorded.
    if (online() && profile::store().get_int(keys::IsRate) == 0) mf::world().scheduler().start_by_name(*this, "EnjoyingWindow_in", {});
    // The unlocked level only ever goes up: finishing mission 3 with 3 stored writes 4, while
    // replaying it with 6 stored changes nothing.
    if (profile::store().get_int(keys::Total_unlock_levels) <= PP::MissionNo)
        profile::write_int(keys::Total_unlock_levels, PP::MissionNo + 1);
}

mf::Routine GP_manager::EnjoyingWindow_in() {
    // Waits in real time because GameCompleted sets the time scale to 0 after two seconds, and a
    // scaled wait of 2.7 would then never run out.
    co_await mf::wait_real(2.7);
    call_sibling("ExtraItemADs", "EnjoyingWindwoAnimate_in");
}

void GP_manager::saveTotalTime() {
    // An ending and then Home both call this for the same mission. With 100 s stored and 60 s
    // played the total is 160; without the flag the second call would make it 220.
    if (time_saved_) return;
    time_saved_ = true;
    const float stored = profile::time_played(profile::store().get_float(keys::TotalTimePlayed));
    PP::TotalTimePlayed = stored + timer;
    profile::write_float(keys::TotalTimePlayed, PP::TotalTimePlayed);
}

std::string GP_manager::kills_text() {
    return std::to_string(PP::KillEnemy) + "/" + std::to_string(PP::TotalEnemy);
}

std::string GP_manager::random_hint() const {
    // An empty list gives an empty hint. Below, the list's size is the upper bound, so the index
    // relies on range leaving that bound out.
    if (hints.empty()) return {};
    return hints[static_cast<std::size_t>(mf::game_rng().range(0, static_cast<int>(hints.size())))];
}

int GP_manager::pay_reward(mf::Text* cash, mf::Text* balance) {
    // Saturating like the balance it lands on: a huge kill count must not pay a negative reward.
    const int r = profile::saturating_add(profile::saturating_add(PP::KillEnemy, PP::KillEnemy), 12);
    PP::TotalDoller = profile::saturating_add(PP::TotalDoller, r);
    if (cash) cash->text = "+" + std::to_string(r);
    // A refused write is logged by the profile and retried; the panel still shows.
    profile::write_int(keys::TotalDoller, PP::TotalDoller);
    PP::TotalDoller = profile::store().get_int(keys::TotalDoller, PP::TotalDoller);
    if (balance) balance->text = std::to_string(PP::TotalDoller);
    return r;
}

// Writes the grenade and armour counts back to the profile as well as showing them; this is where
// items used or found in the mission are saved.
void GP_manager::show_result_counts(mf::Text* garnade, mf::Text* armor) {
    profile::write_int(keys::TotalGarnade, PP::TotalGrenade);
    if (garnade) garnade->text = mf::pad2(PP::TotalGrenade);
    profile::write_int(keys::TotalArmor, PP::TotalArmor);
    if (armor) armor->text = mf::pad2(PP::TotalArmor);
}

void GP_manager::GameCompleted() {
    if (ended_) return;
    ended_ = true;
    mf::world().set_audio_volume(0);
    if (mf::AudioSource* music = GPGamePause.music.get()) music->pause();
    PP::IsGameOver = true;
    saveTotalTime();
    show(GPGameCompleted.Gamecompleted, true);
    call_sibling("ExtraItemADs", "show_offer_buttons");
    if (PP::LevelNo == 1) show(GPGameCompleted.tutorial, true);
    show(GPMain.Menu, false);
    show(GPMain.FPSMenu, false);
    set_text(GPGameCompleted.Hint, random_hint());
    set_text(GPGameCompleted.TxtQuest, std::to_string(PP::TotalQuest));
    set_text(GPGameCompleted.kills, kills_text());
    pay_reward(GPGameCompleted.TxtCash.get(), GPGameCompleted.TxtDollor.get());
    show_result_counts(GPGameCompleted.TxtGarnade.get(), GPGameCompleted.TxtArmor.get());
    ui_sound::play(complete_sting.name);
    mf::set_time_scale(0);
}

void GP_manager::GameOver() {
    if (ended_) return;
    ended_ = true;
    mf::world().set_audio_volume(0);
    if (mf::Camera* cam = mf::main_camera(mf::world()))
        if (auto* effect = cam->object().get<mf::ColorCorrectionEffect>()) effect->set_enabled(true);
    if (mf::AudioSource* music = GPGamePause.music.get()) music->pause();
    PP::IsGameOver = true;
    show(GPMain.Menu, false);
    show(GPMain.FPSMenu, false);
    show(GPGameOver.GameOver, true);
    call_sibling("ExtraItemADs", "show_offer_buttons");
    set_text(GPGameOver.Hint, random_hint());
    set_text(GPGameOver.Quest, std::to_string(PP::TotalQuest));
    set_text(GPGameOver.kills, kills_text());
    pay_reward(GPGameOver.Cash.get(), GPGameOver.TxtDollor.get());
    show_result_counts(GPGameOver.TxtGarnade.get(), GPGameOver.TxtArmor.get());
    ui_sound::play(fail_sting.name);
    mf::set_time_scale(0);
}

// Counts one shot of the given type under a profile key built from the type's name. Only the exact
// name HeadShot also opens the notice, and the count stops at the largest value instead of
// wrapping round.
void GP_manager::SaveTotalHeadShoot(std::string shottype) {
    const std::string key = keys::TotalShot(shottype);
    const int n = profile::store().get_int(key);
    if (shottype == "HeadShot") call_sibling("ExtraItemADs", "headshoot_in");
    profile::write_int(key, profile::saturating_add(n, 1));
}

// ---------------------------------------------------------------------------
// HUD pieces

void GP_manager::Health(float health) {
    PP::Health = std::clamp(mf::trunc_i(health), 0, 100);
    const int r = std::clamp(mf::round_half_even_i(health), 0, 100);
    mf::SceneObject* bar = GPMain.powerbar.get();
    mf::SceneObject* simple = bar ? bar->find_path("bar_simple") : nullptr;
    mf::SceneObject* glow = bar ? bar->find_path("bar_glow") : nullptr;
    const bool normal = r >= 40;
    if (simple) simple->set_active(normal);
    if (glow) glow->set_active(!normal);
    show(GPMain.healthanimation, !normal);
    // The warning bar shows the same amount, so a red bar is never a full one.
    for (mf::SceneObject* part : {simple, glow})
        if (part)
            if (auto* img = part->get<mf::Image>()) img->set_fill_amount(static_cast<float>(PP::Health) * 0.01f);
}

// Both counts decide: a pickup or purchase changes only the reserve, and a
// switch may bring a weapon with the same magazine count.
void GP_manager::Ammo() {
    if (bulletLeft == PP::BulletLeft && reserve_drawn_ == PP::Ammo) return;
    bulletLeft = PP::BulletLeft;
    reserve_drawn_ = PP::Ammo;
    set_text(GPMain.TxtAmmo, std::to_string(PP::BulletLeft) + "/" + std::to_string(PP::Ammo));
}

void GP_manager::Amo(int amo, int bulletleft) {
    set_text(GPMain.TxtBulletLeft, std::to_string(bulletleft) + "/" + std::to_string(amo));
}

void GP_manager::usegarnade() {
    PP::TotalGrenade = std::max(0, profile::balance(profile::store().get_int(keys::TotalGarnade)) - 1);
    profile::write_int(keys::TotalGarnade, PP::TotalGrenade);
    set_text(GPMain.TxtGarnade, std::to_string(PP::TotalGrenade));
}

void GP_manager::usearmor() {
    PP::TotalArmor = profile::balance(profile::store().get_int(keys::TotalArmor));
    // One charge at a time: a second press while one is taken spends nothing.
    if (PP::IsPickArmor || PP::TotalArmor <= 0) return;
    PP::TotalArmor = std::max(0, PP::TotalArmor - 1);
    profile::write_int(keys::TotalArmor, PP::TotalArmor);
    set_text(GPMain.TxtArmor, mf::pad2(PP::TotalArmor));
    if (mf::Image* img = GPMain.ImgArmor.get()) img->set_fill_amount(1);
    PP::IsPickArmor = true;
    show(GPMain.GlowArmor, true);
    call_sibling("ExtraItemADs", "armorPick_in");
}

// The slider sets the scope's field of view and nothing else: touching it
// must not restart the clock after death or during the pause.
void GP_manager::ValueChangeCheck() {
    mf::Slider* s = GPZoom.ZoomSlider.get();
    if (!s) return;
    PP::Fov = mf::trunc_i(s->value());
    // The slider's bar shows where the zoom sits.
    if (mf::SceneObject* fill = s->object().find_path("Fill"))
        if (auto* img = fill->get<mf::Image>()) img->set_fill_amount(s->normalized_value());
}

void GP_manager::CrossHairShow() { show(GPMain.crossHair1, true); }
void GP_manager::CrossHairHide() { show(GPMain.crossHair1, false); }

void GP_manager::set_crosshair_colour(mf::Color c) {
    mf::SceneObject* cross = GPMain.crossHair1.get();
    if (!cross) return;
    // The reticle is drawn by its strokes, the crosshair's own image and its children.
    for (mf::Image* img : cross->all_in_children<mf::Image>(true))
        if (img->color != c) img->color = c;
}

void GP_manager::CrossHairColer_red() { set_crosshair_colour(mf::Color::red()); }
void GP_manager::CrossHairColer_white() { set_crosshair_colour(mf::Color::white()); }

void GP_manager::healthTextanimate() { call_sibling("ExtraItemADs", "healthfull_in"); }
void GP_manager::magzinefullanimation() { call_sibling("ExtraItemADs", "Resetmagzine"); }

// ---------------------------------------------------------------------------
// Armour countdown

void GP_manager::StartArmor() {
    // Each upgrade level buys five more seconds of armour. The key reads 0
    // until the shop's item page was opened; armour bought or rewarded before
    // then still lasts a level's worth. The store is left as it is.
    const int n = std::clamp(profile::store().get_int(keys::upgradearmor), 1, 4);
    armortime = 1;
    // One countdown drives the bar: an earlier one would end this charge early.
    stop_armour_tween();
    armour_tween_ = mf::tweens().value(object(), armortime, 0, static_cast<float>(n) * 5.f, mf::Ease::expo_out,
                                       "UpdateArmor", "armorend", "armor");
}

void GP_manager::stop_armour_tween() {
    if (armour_tween_ != 0) mf::tweens().stop(object(), "armor");
    armour_tween_ = 0;
}

void GP_manager::UpdateArmor(float newvalue) {
    if (mf::Image* img = GPMain.ImgArmor.get()) img->set_fill_amount(std::clamp(newvalue, 0.f, 1.f));
}

void GP_manager::armorend() {
    armour_tween_ = 0;
    PP::IsPickArmor = false;
    PP::IsStartArmor = false;
    show(GPMain.GlowArmor, false);
    ArmorAdsShow();
}

// Back to Idle from any state: a running protection ends with its glow and
// countdown, so neither outlives it nor cuts the next charge short.
void GP_manager::ArmorAdsShow() {
    stop_armour_tween();
    PP::IsPickArmor = false;
    PP::IsStartArmor = false;
    show(GPMain.GlowArmor, false);
    show(GPMain.ArmorAds, armour_offer_shown());
}

// ---------------------------------------------------------------------------
// Scope view

namespace {

void show_zoom_controls(const Zoom& z, bool on) {
    show(z.MainMenu, on);
    show(z.Jump, on);
    show(z.garnade, on);
    show(z.Gun, on);
    show(z.MoveInput, on);
}

// Switches the Image component and leaves the object's active flag alone, so the cross-hair's own
// show and hide calls work independently of the scope.
void enable_image(const mf::Handle<mf::SceneObject>& o, bool on) {
    if (mf::SceneObject* obj = o.get())
        if (auto* img = obj->get<mf::Image>()) img->set_enabled(on);
}

}  // namespace

void GP_manager::Zoom_in1() {
    show_zoom_controls(GPZoom, false);
    mf::start(*this, "SetLayerOnAll", SetLayerOnAll(kScopeLayer, 0.25f));
    if (mf::Slider* s = GPZoom.ZoomSlider.get()) {
        s->set_value(25);
        // A slider already at 25 tells no one; the bar still has to show it.
        ValueChangeCheck();
    } else {
        PP::Fov = 25;
    }
    enable_image(GPMain.crossHair1, false);
    enable_image(GPMain.crossCentre, false);
    CrossHairHide();
    PP::IsZoom = true;
}

void GP_manager::Zoom_out() {
    // A reload start and the player's own zoom check may both ask; leave once.
    if (!PP::IsZoom) return;
    PP::IsZoom = false;
    // A zoom-in's delayed layer change still pending would put the scope up
    // over the unzoomed view.
    mf::world().scheduler().stop(*this, "SetLayerOnAll");
    show(GPZoom.Zoomimage, false);
    show_zoom_controls(GPZoom, true);
    mf::start(*this, "SetLayerOnAll", SetLayerOnAll(kWeaponLayer, 0.f));
    if (mf::Camera* cam = GPZoom.WeaponCamera.get()) cam->set_fov(90);
    enable_image(GPMain.crossHair1, true);
    enable_image(GPMain.crossCentre, true);
    CrossHairHide();
}

mf::Routine GP_manager::SetLayerOnAll(int layer, float delay) {
    co_await mf::wait(delay);
    mf::SceneObject* gun = PP::CurrentGun.get();
    // The scope goes up only over a view that is still zoomed with a gun in hand.
    if (layer == kScopeLayer && (!PP::IsZoom || !gun)) co_return;
    CrossHairHide();
    if (gun) gun->set_layer_recursive(layer);
    if (layer == kScopeLayer) show(GPZoom.Zoomimage, true);
}

// Only redraws the four counters from the record; no balance changes.
void GP_manager::Reset() {
    set_text(GPMain.TxtCash, std::to_string(PP::TotalDoller));
    set_text(GPMain.TxtMedal, std::to_string(PP::TotalMedal));
    set_text(GPMain.TxtGarnade, mf::pad2(PP::TotalGrenade));
    set_text(GPMain.TxtArmor, mf::pad2(PP::TotalArmor));
}

// ---------------------------------------------------------------------------
// Pause and the ways out

void GP_manager::Pause() {
    mf::world().set_audio_volume(0);
    if (mf::AudioSource* music = GPGamePause.music.get()) music->pause();
    mf::set_time_scale(0);
    set_text(GPGamePause.hint, random_hint());
    PP::IsGamePause = true;
    // The manager owns the panel, so the back key, the button and the console agree.
    show(GPGamePause.Pause, true);
    if (mf::SceneObject* pause = GPGamePause.Pause.get()) {
        mf::SceneObject* bottom = pause->find_path("Panel/BOTTOM");
        mf::SceneObject* offline = pause->find_path("Panel/BOTTOM_withoutnet");
        if (bottom) bottom->set_active(false);
        if (offline) offline->set_active(false);
        const bool net = online();
        if (bottom && net) bottom->set_active(true);
        if (offline && !net) offline->set_active(true);
    }
    call_sibling("ExtraItemADs", "show_offer_buttons");
}

// Undoes what Pause did: volume, music, time scale, flag and panel.
void GP_manager::Resume() {
    mf::world().set_audio_volume(1);
    if (mf::AudioSource* music = GPGamePause.music.get()) {
        if (profile::store().get_int(keys::music) == 1) music->play();
        else music->unpause();
    }
    mf::set_time_scale(1);
    PP::IsGamePause = false;
    show(GPGamePause.Pause, false);
}

void GP_manager::BackKey() {
    if (PP::IsGameOver || PP::IsGamePause) return;
    // An offer window is closed first, as a phone's back key closes a dialog:
    // a pause under it would run again once the window gave time back.
    if (ExtraItemADs* ads = object().get<ExtraItemADs>(); ads && ads->close_window()) return;
    Pause();
}

void GP_manager::Replay() {
    PP::LevelNo = PP::MissionNo;
    // The pause panel and the result panels leave the time scale at 0, and the reloaded mission
    // needs it running.
    mf::set_time_scale(1);
    mf::world().load_scene(2);
}

// Without a LevelZombieInfo on this object the count is 0, and NextMission then goes home.
int GP_manager::level_count() const {
    const auto* levels = object().get<LevelZombieInfo>();
    return levels ? static_cast<int>(levels->GOLevel.size()) : 0;
}

void GP_manager::NextMission() {
    const int n = PP::MissionNo + 1;
    profile::write_int(keys::Total_unlock_levels, std::max(profile::store().get_int(keys::Total_unlock_levels), n));
    // After the last mission there is no level to build: go home instead.
    if (n > level_count()) {
        Home();
        return;
    }
    PP::IsComeFromMenu = true;
    if (mf::SceneObject* o = mf::find("AllMissionInfo")) info = mf::Handle<AllMissionInfo>(o->get<AllMissionInfo>());
    PP::LevelNo = PP::MissionNo = n;
    // The next mission shows its own task.
    if (const AllMissionInfo* i = info.get(); i && n <= static_cast<int>(i->MissionTask.size())) PP::MissionTask = i->task(n);
    mf::world().load_scene(2);
    PP::IsComeFromMenu = true;
    PP::IsReplayGame = false;
}

void GP_manager::Home() {
    mf::set_time_scale(1);
    // After a finished mission the time is already stored and this call does nothing; when leaving
    // from the pause panel it is the call that saves it.
    saveTotalTime();
    mf::world().load_scene(1);
}

void GP_manager::upgradebuttonclick() {
    profile::write_int(keys::up, 1);
    // Leaves the way Home does, with time running again and the played time saved before the load,
    // but goes to scene 0.
    mf::set_time_scale(1);
    saveTotalTime();
    mf::world().load_scene(0);
}

void GP_manager::RateUs() {
    mf::PlatformServices& platform = mf::world().platform();
    platform.open_url(platform.store_url());
    call_sibling("ExtraItemADs", "RateusAnimate_out");
    profile::write_int(keys::IsRate, 1);
}

void GP_manager::EnjoyingWindow_out() { call_sibling("ExtraItemADs", "EnjoyingWindwoAnimate_out"); }

void GP_manager::setting() {
    // Opened from a paused or finished mission, closing must not restart time.
    if (!settings_open_) scale_before_settings_ = mf::time_scale();
    settings_open_ = true;
    mf::set_time_scale(0);
    show(settings_panel, true);
}

void GP_manager::unsetting() {
    show(settings_panel, false);
    if (!settings_open_) return;
    settings_open_ = false;
    mf::set_time_scale(scale_before_settings_);
}

// Calls a method without arguments on another component of this same object, with both names
// looked up at run time. An unknown type or an absent component is passed over in silence, so a
// misspelt type name shows up only as something that does not happen.
void GP_manager::call_sibling(std::string_view type, std::string_view method) {
    const mf::TypeInfo* t = mf::TypeRegistry::instance().find(type);
    if (!t) return;
    if (mf::Component* c = object().get(*t)) mf::world().invoke(*c, method, {}, mf::expose_calls);
}

}  // namespace game
