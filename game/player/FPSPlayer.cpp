/*
 * Runs the player's health, hunger, thirst and death, and the time scale, zoom and reticle that go
 * with them. on_first_frame resolves the handles, which the other methods test for null before
 * use. Damage enters through ApplyDamage and healing through HealPlayer, and both mirror the
 * result to the HUD. ApplyDamage and the hunger and thirst ticks send Die once health drops below
 * 1, and Die schedules gameover. on_frame settles menu and pause first, then bullet time, then
 * zoom, and only then the reticle, which reads the zoom state; on_after_frame moves the reticle.
 */
#include "game/player/FPSPlayer.hpp"

#include <algorithm>
#include <cmath>

#include "engine/audio/audio_source.hpp"
#include "engine/base/log.hpp"
#include "engine/core/world.hpp"
#include "engine/math/rng.hpp"
#include "engine/particles/particle_system.hpp"
#include "engine/physics/physics_types.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/color_correction_effect.hpp"
#include "engine/render/overlay_image.hpp"
#include "engine/render/render_state.hpp"
#include "engine/ui/text.hpp"
#include "game/enemies/NPCRegistry.hpp"
#include "game/menu/MainMenu.hpp"
#include "game/mission/GP_manager.hpp"
#include "game/player/CameraControl.hpp"
#include "game/player/FPSRigidBodyWalker.hpp"
#include "game/player/HealthText.hpp"
#include "game/player/InputControl.hpp"
#include "game/player/LevelLoadFade.hpp"
#include "game/player/PainFade.hpp"
#include "game/player/SmoothMouseLook.hpp"
#include "game/player/WorldRecenter.hpp"
#include "game/profile/PlayerPref.hpp"
#include "game/weapons/Ironsights.hpp"
#include "game/weapons/PlayerWeapons.hpp"
#include "game/weapons/WeaponBehavior.hpp"
#include "game/weapons/WeaponEffects.hpp"
#include "game/weapons/WeaponPivot.hpp"

namespace game {

using PP = PlayerPref;

namespace {

float now_f() { return static_cast<float>(mf::now()); }

// Reference pixels (1920x1080) of the reticle while it shows a pickup sprite.
constexpr float kPickupReticleSize = 96;

// Missing pieces of authored content: reported once, then the feature is skipped.
enum Missing { missing_npc_manager, missing_audio, missing_health_text, missing_main_menu, missing_count };

// Indexed by the Missing enum, so the texts must keep the order of its values.
constexpr const char* missing_text[missing_count] = {
    "FPSPlayer: no \"NPC Manager\" object; NPC commands are off",
    "FPSPlayer: the player needs two audio sources (effects, hit marker); those sounds are off",
    "FPSPlayer: the health read-out has no second HealthText; it is not written",
    "FPSPlayer: no MainMenu beside the look component; the menu key is off",
};

void hide(const mf::Handle<mf::SceneObject>& o) {
    if (mf::SceneObject* obj = o.get()) obj->set_active(false);
}

}  // namespace

void FPSPlayer::reflect(mf::TypeBuilder<FPSPlayer>& t) {
    using P = FPSPlayer;
    t.order(-20);
    t.field("IronsightsComponent", &P::IronsightsComponent)
        .field("InputComponent", &P::InputComponent)
        .field("FPSWalkerComponent", &P::FPSWalkerComponent)
        .field("PlayerWeaponsComponent", &P::PlayerWeaponsComponent)
        .field("WorldRecenterComponent", &P::WorldRecenterComponent)
        .field("WeaponBehaviorComponent", &P::WeaponBehaviorComponent)
        .field("MouseLookComponent", &P::MouseLookComponent)
        .field("WeaponEffectsComponent", &P::WeaponEffectsComponent)
        .field("WeaponPivotComponent", &P::WeaponPivotComponent)
        .field("CameraControlComponent", &P::CameraControlComponent)
        .field("NPCRegistryComponent", &P::NPCRegistryComponent)
        .field("NPCMgrObj", &P::NPCMgrObj)
        .field("children", &P::children)
        .field("weaponCameraObj", &P::weaponCameraObj)
        .field("weaponObj", &P::weaponObj)
        .field("painFadeObj", &P::painFadeObj)
        .field("levelLoadFadeObj", &P::levelLoadFadeObj)
        .field("healthGuiObj", &P::healthGuiObj)
        .field("healthGuiObjInstance", &P::healthGuiObjInstance)
        .field("ammoGuiObj", &P::ammoGuiObj)
        .field("hungerGuiObj", &P::hungerGuiObj)
        .field("hungerGuiObjInstance", &P::hungerGuiObjInstance)
        .field("thirstGuiObj", &P::thirstGuiObj)
        .field("thirstGuiObjInstance", &P::thirstGuiObjInstance)
        .field("helpGuiObj", &P::helpGuiObj)
        .field("helpGuiObjInstance", &P::helpGuiObjInstance)
        .field("CrosshairGuiObj", &P::CrosshairGuiObj)
        .field("CrosshairGuiObjInstance", &P::CrosshairGuiObjInstance)
        .field("CrosshairGuiTexture", &P::CrosshairGuiTexture)
        .field("hitmarkerGuiObj", &P::hitmarkerGuiObj)
        .field("hitmarkerGuiObjInstance", &P::hitmarkerGuiObjInstance)
        .field("hitmarkerGuiTexture", &P::hitmarkerGuiTexture)
        .field("HealthText", &P::HealthText)
        .field("HealthText2", &P::HealthText2)
        .field("healthGuiText", &P::healthGuiText)
        .field("HungerText", &P::HungerText)
        .field("HungerText2", &P::HungerText2)
        .field("HungerGUIText", &P::HungerGUIText)
        .field("ThirstText", &P::ThirstText)
        .field("ThirstText2", &P::ThirstText2)
        .field("ThirstGUIText", &P::ThirstGUIText)
        .field("crosshairWidth", &P::crosshairWidth)
        .field("crossRect", &P::crossRect)
        .field("crosshairSize", &P::crosshairSize)
        .field("oldWidth", &P::oldWidth)
        .field("hitTime", &P::hitTime)
        .field("hitMarkerState", &P::hitMarkerState)
        .field("mainCamTransform", &P::mainCamTransform)
        .field("removeTemplateRoot", &P::removeTemplateRoot)
        .field("hitPoints", &P::hitPoints)
        .field("maximumHitPoints", &P::maximumHitPoints)
        .field("showHealth", &P::showHealth)
        .field("showAmmo", &P::showAmmo)
        .field("showHpUnderZero", &P::showHpUnderZero)
        .field("invulnerable", &P::invulnerable)
        .field("regenerateHealth", &P::regenerateHealth)
        .field("maxRegenHealth", &P::maxRegenHealth)
        .field("healthRegenDelay", &P::healthRegenDelay)
        .field("healthRegenRate", &P::healthRegenRate)
        .field("timeLastDamaged", &P::timeLastDamaged)
        .field("usePlayerHunger", &P::usePlayerHunger)
        .field("maxHungerPoints", &P::maxHungerPoints)
        .field("hungerInterval", &P::hungerInterval)
        .field("hungerPoints", &P::hungerPoints)
        .field("lastHungerTime", &P::lastHungerTime)
        .field("lastStarveTime", &P::lastStarveTime)
        .field("starveInterval", &P::starveInterval)
        .field("starveDmgAmt", &P::starveDmgAmt)
        .field("usePlayerThirst", &P::usePlayerThirst)
        .field("maxThirstPoints", &P::maxThirstPoints)
        .field("thirstInterval", &P::thirstInterval)
        .field("thirstPoints", &P::thirstPoints)
        .field("lastThirstTime", &P::lastThirstTime)
        .field("lastThirstDmgTime", &P::lastThirstDmgTime)
        .field("thirstDmgInterval", &P::thirstDmgInterval)
        .field("thirstDmgAmt", &P::thirstDmgAmt)
        .field("allowBulletTime", &P::allowBulletTime)
        .field("showHelpText", &P::showHelpText)
        .field("gotHitTimer", &P::gotHitTimer)
        .field("PainColor", &P::PainColor)
        .field("painTexture", &P::painTexture)
        .field("painFadeColor", &P::painFadeColor)
        .field("painScreenKickAmt", &P::painScreenKickAmt)
        .field("bulletTimeSpeed", &P::bulletTimeSpeed)
        .field("sloMoMoveSpeed", &P::sloMoMoveSpeed)
        .field("pausedTime", &P::pausedTime)
        .field("bulletTimeActive", &P::bulletTimeActive)
        .field("backstabBtTime", &P::backstabBtTime)
        .field("backstabBtState", &P::backstabBtState)
        .field("initialFixedTime", &P::initialFixedTime)
        .field("usePressTime", &P::usePressTime)
        .field("useReleaseTime", &P::useReleaseTime)
        .field("useState", &P::useState)
        .field("pressButtonUpState", &P::pressButtonUpState)
        .field("objToPickup", &P::objToPickup)
        .field("zoomBtnState", &P::zoomBtnState)
        .field("zoomStopTime", &P::zoomStopTime)
        .field("zoomed", &P::zoomed)
        .field("zoomStart", &P::zoomStart)
        .field("zoomStartState", &P::zoomStartState)
        .field("zoomEnd", &P::zoomEnd)
        .field("zoomEndState", &P::zoomEndState)
        .field("zoomDelay", &P::zoomDelay)
        .field("dzAiming", &P::dzAiming)
        .field("crosshairEnabled", &P::crosshairEnabled)
        .field("crosshairVisibleState", &P::crosshairVisibleState)
        .field("crosshairTextureState", &P::crosshairTextureState)
        .field("useSwapReticle", &P::useSwapReticle)
        .field("aimingReticle", &P::aimingReticle)
        .field("hitmarkerReticle", &P::hitmarkerReticle)
        .field("pickupReticle", &P::pickupReticle)
        .field("swapReticle", &P::swapReticle)
        .field("noPickupReticle", &P::noPickupReticle)
        .field("pickupTex", &P::pickupTex)
        .field("pickupReticleColor", &P::pickupReticleColor)
        .field("reticleColor", &P::reticleColor)
        .field("hitmarkerColor", &P::hitmarkerColor)
        .field("rayMask", &P::rayMask)
        .field("reachDistance", &P::reachDistance)
        .field("camCrosshairPos", &P::camCrosshairPos)
        .field("crosshairPos", &P::crosshairPos)
        .field("raycastCrosshair", &P::raycastCrosshair)
        .field("pickUpBtnState", &P::pickUpBtnState)
        .field("restarting", &P::restarting)
        .field("painLittle", &P::painLittle)
        .field("painBig", &P::painBig)
        .field("painDrown", &P::painDrown)
        .field("gasp", &P::gasp)
        .field("catchBreath", &P::catchBreath)
        .field("die", &P::die)
        .field("dieDrown", &P::dieDrown)
        .field("jumpfx", &P::jumpfx)
        .field("enterBulletTimeFx", &P::enterBulletTimeFx)
        .field("exitBulletTimeFx", &P::exitBulletTimeFx)
        .field("hitMarker", &P::hitMarker)
        .field("blockParticles", &P::blockParticles)
        .field("blockParticlesPos", &P::blockParticlesPos)
        .field("blockParticleSys", &P::blockParticleSys)
        .field("aSources", &P::aSources)
        .field("otherfx", &P::otherfx)
        .field("hitmarkfx", &P::hitmarkfx)
        .field("bullettimefxstate", &P::bullettimefxstate)
        .field("blockState", &P::blockState)
        .field("blockAngle", &P::blockAngle)
        .field("canBackstab", &P::canBackstab)
        .field("moveCommandedTime", &P::moveCommandedTime)
        .field("menuDisplayed", &P::menuDisplayed)
        .field("menuTime", &P::menuTime)
        .field("pauseTime", &P::pauseTime)
        .field("paused", &P::paused)
        .field("MainMenuComponent", &P::MainMenuComponent)
        .field("Ob_GPmanaer", &P::Ob_GPmanaer);
    // Die is sent and gameover is scheduled by name elsewhere in this class, so these strings must
    // match those calls.
    t.method("Die", &P::Die, mf::expose_message)
        .method("gameover", &P::gameover, mf::expose_timed)
        .method("RestartMap", &P::RestartMap, mf::expose_message | mf::expose_widget)
        .method("HealPlayer", &P::HealPlayer, mf::expose_message)
        .method("UpdateHunger", &P::UpdateHunger, mf::expose_message)
        .method("UpdateThirst", &P::UpdateThirst, mf::expose_message)
        .method("UpdateHitTime", &P::UpdateHitTime, mf::expose_message)
        .method("UpdateReticle", &P::UpdateReticle, mf::expose_message)
        .method("UpdateHitmarker", &P::UpdateHitmarker, mf::expose_message)
        .routine("ActivateBulletTime", &P::ActivateBulletTime);
}

// ---------------------------------------------------------------------------
// Helpers

GP_manager* FPSPlayer::manager() const { return Ob_GPmanaer.get(); }

// Looked up anew on each call, so a weapon switch is followed at once. Null means no weapon set or
// no current weapon, and callers have to test for it.
WeaponBehavior* FPSPlayer::weapon() const {
    const PlayerWeapons* pw = PlayerWeaponsComponent.get();
    return pw ? pw->CurrentWeaponBehaviorComponent.get() : nullptr;
}

// The index is a value of Missing, which picks both the flag and the text. The flag keeps a gap
// that is met every frame from filling the log.
void FPSPlayer::report_missing(int what) {
    if (missing_logged_[what]) return;
    missing_logged_[what] = true;
    mf::log_game("{}", missing_text[what]);
}

// The clip is assigned to the source even with sound switched off; only the playing depends on the
// setting. A missing source or an empty clip is passed over quietly.
void FPSPlayer::play_once(const mf::Handle<mf::AudioSource>& source, const mf::AssetRef& clip) {
    mf::AudioSource* src = source.get();
    if (!src || clip.empty()) return;
    src->set_clip(clip);
    if (PP::IsSoundOn) src->play_one_shot(clip, 1.f);
}

void FPSPlayer::write_health_texts() {
    // Ties round to the even number, so 62.5 shows as 62 and 63.5 as 64. Only the read-out is
    // rounded; hitPoints keeps its fraction.
    const float shown = mf::round_half_even(hitPoints);
    // The member HealthText hides the class of the same name inside FPSPlayer, hence the game::
    // qualifier on the type.
    if (game::HealthText* h = HealthText.get()) h->healthGui = shown;
    if (HealthText2.size() > 1) {
        if (game::HealthText* h = HealthText2[1].get()) h->healthGui = shown;
    }
}

// Call this after changing hitPoints. The text gets the rounded value, while the manager gets the
// exact one.
void FPSPlayer::mirror_health() {
    write_health_texts();
    if (GP_manager* gm = manager()) gm->Health(hitPoints);
}

// Makes a new fade object for each flash, so quick hits overlap instead of restarting one fade.
// Without a prefab, or without a PainFade on it, nothing flashes.
void FPSPlayer::pain_flash(mf::Color color) {
    if (!painFadeObj) return;
    mf::SceneObject* inst = mf::world().instantiate(painFadeObj, {0.f, 0.f, 0.f}, mf::quat_identity());
    if (!inst) return;
    if (PainFade* fade = inst->get<PainFade>()) fade->FadeIn(color, painTexture, 0.75f);
}

// ---------------------------------------------------------------------------
// Start

// The renderer centres the minimap on whoever is the player.
void FPSPlayer::on_enable() { mf::render_state(object().world()).set_player(&object()); }

// The entry is cleared only if it still names this object. Otherwise, disabling an old player
// after a new one has registered would leave the minimap without a centre.
void FPSPlayer::on_disable() {
    mf::RenderState& rs = mf::render_state(object().world());
    if (rs.player() == &object()) rs.set_player(nullptr);
}

void FPSPlayer::on_first_frame() {
    hitPoints = std::clamp(hitPoints, 0.f, 100.f);
    // The manager is searched for only when this flag is set; otherwise Ob_GPmanaer keeps what it
    // already held, possibly nothing. That is why uses of manager() test for null.
    if (PP::is_apply_chang) {
        mf::SceneObject* gm = mf::find("GP_Manager");
        Ob_GPmanaer = gm ? gm->get<GP_manager>() : nullptr;
    }
    if (GP_manager* gm = manager()) gm->Health(hitPoints);

    // A player that is a root of the scene has no template root to leave.
    if (removeTemplateRoot) {
        if (mf::SceneObject* parent = object().parent()) {
            // The children must be detached before the parent is destroyed, or the player would go
            // with it.
            parent->detach_children();
            mf::destroy(parent);
        }
    }

    cache_references();
    cache_audio();

    // Time scale outlives a mission, so one that ended frozen or slowed would otherwise carry over
    // into this start.
    mf::set_time_scale(1);
    // The configured step, not the current one: a mission that ended in slow
    // motion must not hand its shortened step to the next.
    initialFixedTime = mf::world().config().default_physics_step;
    usePressTime = 0;
    useReleaseTime = -8;

    // These pairs are set on the physics world, not on the player, so they apply to whatever else
    // sits on those layers too.
    mf::PhysicsWorld& phys = mf::physics();
    constexpr int pairs[][2] = {{11, 12}, {12, 12}, {8, 2}, {8, 13}, {8, 12}, {8, 11}, {8, 10}};
    for (const auto& p : pairs) phys.set_layer_pair_ignored(p[0], p[1], true);

    if (levelLoadFadeObj) {
        if (mf::SceneObject* fade = mf::world().instantiate(levelLoadFadeObj, {0.f, 0.f, 0.f}, mf::quat_identity()))
            if (LevelLoadFade* f = fade->get<LevelLoadFade>()) f->FadeAndLoadLevel(mf::Color::black(), 2.f, true);
    }

    // The overlays must exist first: find_health_texts reads the health overlay instance made
    // here.
    create_overlays();
    find_health_texts();
}

// Follows a chain, so the order matters: the camera gives CameraControl, that gives weaponObj, and
// weaponObj gives the weapon components. A break in the chain leaves the later handles as they
// were.
void FPSPlayer::cache_references() {
    mf::SceneObject& self = object();
    if (mf::Camera* cam = mf::main_camera(mf::world())) {
        mf::SceneObject& camObj = cam->object();
        mainCamTransform = camObj.handle();
        CameraControlComponent = camObj.get<CameraControl>();
        // The look component and the menu sit on the camera's parent, not on the camera or the
        // player.
        if (mf::SceneObject* pivot = camObj.parent()) {
            MouseLookComponent = pivot->get<SmoothMouseLook>();
            MainMenuComponent = pivot->get<MainMenu>();
        }
    }
    IronsightsComponent = self.get<Ironsights>();
    InputComponent = self.get<InputControl>();
    FPSWalkerComponent = self.get<FPSRigidBodyWalker>();
    WorldRecenterComponent = self.get<WorldRecenter>();
    if (const CameraControl* cc = CameraControlComponent.get()) weaponObj = cc->weaponObj;
    if (mf::SceneObject* w = weaponObj.get()) {
        WeaponEffectsComponent = w->get<WeaponEffects>();
        PlayerWeaponsComponent = w->get<PlayerWeapons>();
        // Filled only when empty, so a pivot that was assigned beforehand wins over the weapon's
        // parent.
        if (!WeaponPivotComponent)
            if (mf::SceneObject* p = w->parent()) WeaponPivotComponent = p->get<WeaponPivot>();
    }
    menuDisplayed = false;
    NPCMgrObj = mf::find("NPC Manager");
    if (mf::SceneObject* npc = NPCMgrObj.get()) NPCRegistryComponent = npc->get<NPCRegistry>();
    else report_missing(missing_npc_manager);
}

// The role of a source comes from its place among the object's audio sources: the first plays
// effects, the second the hit marker. Swapping them on the object swaps the roles.
void FPSPlayer::cache_audio() {
    aSources.clear();
    for (mf::AudioSource* a : object().get_all<mf::AudioSource>()) aSources.emplace_back(a);
    if (aSources.size() < 2) report_missing(missing_audio);
    otherfx = aSources.empty() ? nullptr : aSources[0];
    hitmarkfx = aSources.size() < 2 ? nullptr : aSources[1];
    // A blend of 0 makes the sounds flat, so they do not change with distance or direction.
    for (auto* src : {otherfx.get(), hitmarkfx.get()})
        if (src) src->spatial_blend = 0;
}

void FPSPlayer::create_overlays() {
    mf::World& w = mf::world();
    const mf::Quat rot = object().transform().rotation();
    if (healthGuiObj)
        if (mf::SceneObject* o = w.instantiate(healthGuiObj, {0.f, 0.f, 0.f}, rot)) healthGuiObjInstance = o->handle();
    if (showHelpText && helpGuiObj)
        if (mf::SceneObject* o = w.instantiate(helpGuiObj, {0.f, 0.f, 0.f}, rot)) helpGuiObjInstance = o->handle();

    // Reticle and marker positions are fractions of the screen, so 0.5, 0.5 is the middle;
    // place_reticle uses the same units.
    const mf::Vec3 centre{0.5f, 0.5f, 0.f};
    if (CrosshairGuiObj)
        if (mf::SceneObject* o = w.instantiate(CrosshairGuiObj, centre, rot)) {
            CrosshairGuiObjInstance = o->handle();
            CrosshairGuiTexture = o->get<mf::OverlayImage>();
        }
    if (hitmarkerGuiObj)
        if (mf::SceneObject* o = w.instantiate(hitmarkerGuiObj, centre, rot)) {
            hitmarkerGuiObjInstance = o->handle();
            hitmarkerGuiTexture = o->get<mf::OverlayImage>();
        }
    if (mf::OverlayImage* img = CrosshairGuiTexture.get()) img->sprite = aimingReticle;
    if (mf::OverlayImage* img = hitmarkerGuiTexture.get()) {
        img->sprite = hitmarkerReticle;
        // The marker stays off until UpdateHitmarker turns it on for a hit.
        img->set_enabled(false);
    }
    pickupReticleColor.a = 0.5f;
    // Starts transparent. update_reticle_colour supplies the visible alpha each frame and leaves
    // this stored value alone.
    reticleColor.a = 0;

    mf::OverlayImage* reticle = CrosshairGuiTexture.get();
    mf::OverlayImage* marker = hitmarkerGuiTexture.get();
    if (!crosshairEnabled) {
        if (reticle) reticle->color = reticleColor.with_alpha(0);
        if (marker) marker->color = reticleColor.with_alpha(0);
        if (GP_manager* gm = manager()) gm->CrossHairHide();
    } else {
        if (marker) marker->color = hitmarkerColor;
        if (GP_manager* gm = manager()) gm->CrossHairShow();
    }
}

// Finds the two read-outs that write_health_texts fills: the one on the overlay itself and the
// second one found in its hierarchy. With fewer than two, only the first is written and the gap is
// logged once.
void FPSPlayer::find_health_texts() {
    mf::SceneObject* inst = healthGuiObjInstance.get();
    if (!inst) return;
    HealthText = inst->get<game::HealthText>();
    HealthText2.clear();
    for (game::HealthText* h : inst->all_in_children<game::HealthText>(true)) HealthText2.emplace_back(h);
    if (HealthText2.size() < 2) report_missing(missing_health_text);
    if (game::HealthText* h = HealthText.get()) h->healthGui = hitPoints;
    if (HealthText2.size() > 1)
        if (game::HealthText* h = HealthText2[1].get()) h->healthGui = hitPoints;
    if (game::HealthText* h = HealthText.get()) {
        mf::SceneObject& ho = h->object();
        // Looks for the text in three places: the component's own handle, its object, then the
        // object's children. on_frame colours whatever was found.
        mf::Text* text = h->text.get();
        if (!text) text = ho.get<mf::Text>();
        if (!text) text = ho.in_children<mf::Text>(true);
        healthGuiText = text;
    }
    // Only the object is switched off. The handles stay set, so health goes on being written to
    // the hidden read-out.
    if (!showHealth) inst->set_active(false);
}

// ---------------------------------------------------------------------------
// Damage

float FPSPlayer::kick_angle(int raw) {
    // Pushes small kicks out to 50 degrees so that a hit is felt: 20 becomes 50, -30 becomes -50,
    // while 75 passes unchanged. A raw 0 stays 0 and gives no kick on that axis.
    if (raw >= 1 && raw <= 49) return 50;
    if (raw >= -50 && raw <= -1) return -50;
    return static_cast<float>(raw);
}

float FPSPlayer::view_kick_amount(float damage, float kickAmt, bool zoomedAiming, bool blocked) {
    // The share of the way towards the kicked rotation. Damage 2 with kickAmt 4 gives 2 / 40 =
    // 0.05, or about 0.017 when zoomed; damage 10 with kickAmt 2 gives 0.5 and is cut to 0.15.
    float t = damage / (kickAmt * 10.f);
    if (zoomedAiming) t /= 3.f;
    if (blocked) t = 0.025f;
    // A kickAmt of 0 divides by zero. The infinity or NaN has to be caught before the clamp,
    // because a NaN would pass through it into the camera rotation.
    if (!std::isfinite(t)) t = 0.15f;
    return std::clamp(t, 0.f, 0.15f);
}

// Decides whether the raised weapon stops this hit and, if so, reduces damage in place and sets
// blockState. A hit without an attacker, such as one from a damage zone, can't be blocked, because
// there is no direction to compare.
bool FPSPlayer::try_block(float& damage, const mf::Handle<mf::SceneObject>& attacker, bool isMeleeAttack) {
    const mf::SceneObject* att = attacker.get();
    const WeaponBehavior* w = weapon();
    if (!att || !w) return false;
    if (!w->zoomIsBlock || !(w->blockDefenseAmt > 0) || !zoomed) return false;
    if (w->onlyBlockMelee && !isMeleeAttack) return false;
    // A weapon that has just been used can't block until its fireRate has passed.
    if (!(mf::now() > w->shootStartTime + w->fireRate)) return false;
    const mf::Transform& me = object().transform();
    // Despite its name this is a cosine: 1 straight ahead, 0 to the side, -1 behind. It has to
    // exceed blockCoverage, so a larger value means a narrower guard; 0.5 covers 60 degrees to
    // each side.
    blockAngle = mf::dot(mf::normalized(att->transform().position() - me.position()), me.forward());
    if (!(blockAngle > w->blockCoverage)) return false;
    play_once(otherfx, w->blockSound);
    if (mf::SceneObject* bp = blockParticles.get()) {
        if (const mf::SceneObject* cam = mainCamTransform.get()) {
            const CameraControl* cc = CameraControlComponent.get();
            // In third person the camera stands back from the player, so the sparks are pushed
            // forward by its distance as well.
            const float extra = cc ? cc->zoomDistance + cc->currentDistance : 0.f;
            const mf::Transform& ct = cam->transform();
            bp->transform().set_position(ct.position() + ct.forward() * (blockParticlesPos + extra));
        }
        for (mf::SceneObject* child : bp->children())
            if (mf::ParticleSystem* ps = child->get<mf::ParticleSystem>()) ps->emit(ps->burst_count());
    }
    // A defence of 0.8 turns 30 damage into 6; a defence of 1 lets nothing through.
    damage *= 1.f - w->blockDefenseAmt;
    blockState = true;
    return true;
}

void FPSPlayer::choose_pain_sound(float damage) {
    const FPSRigidBodyWalker* walker = FPSWalkerComponent.get();
    mf::AssetRef clip;
    // While the breath is held only the drowning sound may play. There is no fall-back to the
    // ordinary ones, even when painDrown is empty.
    if (walker && walker->holdingBreath) {
        if (mf::now() > gotHitTimer && !painDrown.empty()) clip = painDrown;
    } else if (!blockState && mf::now() > gotHitTimer && !painBig.empty() && !painLittle.empty()) {
        // hitPoints is already reduced by this hit, so 5 damage that leaves 39 points plays the
        // big sound, as does a hit of 31 at full health.
        clip = (damage > 30 || hitPoints < 40) ? painBig : painLittle;
    }
    if (clip.empty()) return;
    play_once(otherfx, clip);
    // The random gap keeps rapid hits from stacking their sounds. It starts only when a clip was
    // chosen, so a silent hit does not delay the next sound.
    gotHitTimer = now_f() + mf::game_rng().range(0.5f, 0.75f);
}

// Turns the camera part of the way towards a random pitch and yaw offset. It is skipped in third
// person and without a camera.
void FPSPlayer::kick_view(float damage) {
    const CameraControl* cc = CameraControlComponent.get();
    mf::SceneObject* cam = mainCamTransform.get();
    if (!cam || (cc && cc->thirdPersonActive)) return;
    mf::Rng& rng = mf::game_rng();
    const float kx = kick_angle(rng.range(-99, 101));
    const float ky = kick_angle(rng.range(-99, 101));
    mf::Transform& tr = cam->transform();
    const mf::Vec3 e = tr.local_euler();
    const mf::Quat target = mf::quat_from_euler({e.x - kx, e.y - ky, e.z});
    const WeaponBehavior* w = weapon();
    // Zoom softens the kick only when it means aiming. For a weapon whose zoom is a block,
    // blockState decides instead.
    const float t = view_kick_amount(damage, painScreenKickAmt, zoomed && w && !w->zoomIsBlock, blockState);
    tr.set_local_rotation(mf::quat_slerp(tr.local_rotation(), target, t));
}

// Takes a hit through armour, block, health, feedback and death, in that order. The block comes
// first because it lowers the damage that the later steps use. The lethal flag skips only the
// armour, so invulnerable still keeps the points.
void FPSPlayer::ApplyDamage(float damage, mf::Handle<mf::SceneObject> attacker, bool isMeleeAttack, bool lethal) {
    // An armour charge swallows every hit; the first one starts its countdown.
    if (PP::IsPickArmor && !lethal) {
        if (!PP::IsStartArmor) {
            if (GP_manager* gm = manager()) gm->StartArmor();
            PP::IsStartArmor = true;
        }
        return;
    }
    // Below 1 counts as dead, so 0.5 points is dead too. Further hits end here without sound,
    // flash or another Die.
    if (hitPoints < 1) {
        if (!showHpUnderZero) hitPoints = 0;
        return;
    }
    try_block(damage, attacker, isMeleeAttack);

    // Set even when the player is invulnerable or the hit was blocked, so any hit that gets this
    // far restarts the wait for regeneration.
    timeLastDamaged = now_f();
    if (!invulnerable) hitPoints -= damage;
    mirror_health();

    // A blocked hit shows no red flash, although any damage that got through has been taken.
    if (!blockState) {
        painFadeColor = PainColor.with_alpha(PainFade::strength_for_damage(damage));
        pain_flash(painFadeColor);
    }
    choose_pain_sound(damage);
    kick_view(damage);

    // The block is judged afresh for each hit. If the hit breaks the guard, zoomed goes off and
    // blockState stays set, which makes update_zoom refuse a new zoom until the button is let go.
    if (const WeaponBehavior* w = weapon(); w && w->zoomIsBlock) {
        if (w->hitCancelsBlock) zoomed = false;
        else blockState = false;
    }
    // Sent as a message, so other components on the player that listen for Die hear it as well.
    if (hitPoints < 1) mf::send(object(), "Die");
}

// ---------------------------------------------------------------------------
// Healing, hunger and thirst

void FPSPlayer::HealPlayer(float healAmt, bool isHungryThirsty) {
    // The dead can't be healed; without this a pickup or regeneration would raise health again
    // after Die has run.
    if (hitPoints < 1) return;
    // At 95 of 100, healing 10 stops at 100. A negative amount is damage: -15 goes through
    // ApplyDamage as 15, with armour and pain effects, unless the hunger flag is set, which takes
    // the points directly.
    if (hitPoints + healAmt > maximumHitPoints) hitPoints = maximumHitPoints;
    else if (healAmt >= 0 || isHungryThirsty) hitPoints += healAmt;
    else ApplyDamage(-healAmt, {}, false);
    // The range is fixed at 0 to 100, as in on_first_frame, so a maximumHitPoints above 100 does
    // not lift health past it.
    hitPoints = std::clamp(hitPoints, 0.f, 100.f);
    mirror_health();
}

void FPSPlayer::UpdateHunger(float hungerAmt) {
    if (hitPoints < 1) return;
    // A positive amount makes the player hungrier and a negative one feeds him: 50 with -20 gives
    // 30, and anything below 0 stops at 0.
    hungerPoints = std::clamp(hungerPoints + hungerAmt, 0.f, maxHungerPoints);
    // Any change restarts the interval, so eating also puts off the next hunger point.
    lastHungerTime = now_f();
}

// Works as UpdateHunger does, on its own points and clock.
void FPSPlayer::UpdateThirst(float thirstAmt) {
    if (hitPoints < 1) return;
    thirstPoints = std::clamp(thirstPoints + thirstAmt, 0.f, maxThirstPoints);
    lastThirstTime = now_f();
}

void FPSPlayer::update_hunger_thirst() {
    const float t = now_f();
    // Only the living starve: a player already dead must not die again.
    if (usePlayerHunger) {
        // Adds one point per interval. UpdateHunger stamps the time itself, so nothing needs
        // resetting here.
        if (t > lastHungerTime + hungerInterval) UpdateHunger(1);
        // The exact comparison of floats works because UpdateHunger clamps, which stores
        // maxHungerPoints itself once the top is reached.
        if (hungerPoints == maxHungerPoints && t > lastStarveTime + starveInterval && hitPoints >= 1) {
            // The amount is added, so starveDmgAmt has to be negative to hurt. The flag keeps it
            // out of ApplyDamage, so armour does not help, and the flash and Die are done here
            // instead.
            HealPlayer(starveDmgAmt, true);
            pain_flash(PainColor.with_alpha(std::clamp(PainColor.a, 0.f, 1.f)));
            if (hitPoints < 1) mf::send(object(), "Die");
            // Stamping timeLastDamaged holds back regeneration, which would otherwise win back the
            // points lost to hunger.
            timeLastDamaged = lastStarveTime = t;
        }
    }
    // The same steps for thirst. If hunger has just killed the player, the health test stops
    // thirst from hurting him again.
    if (usePlayerThirst) {
        if (t > lastThirstTime + thirstInterval) UpdateThirst(1);
        if (thirstPoints == maxThirstPoints && t > lastThirstDmgTime + thirstDmgInterval && hitPoints >= 1) {
            HealPlayer(thirstDmgAmt, true);
            pain_flash(PainColor.with_alpha(std::clamp(PainColor.a, 0.f, 1.f)));
            if (hitPoints < 1) mf::send(object(), "Die");
            timeLastDamaged = lastThirstDmgTime = t;
        }
    }
}

// Heals in small steps scaled by frame time: a rate of 10 over a frame of 0.02 gives 0.2 points.
// It stops at maxRegenHealth, which may lie below the full maximum.
void FPSPlayer::update_regeneration() {
    if (regenerateHealth && hitPoints < maxRegenHealth && mf::now() > timeLastDamaged + healthRegenDelay)
        HealPlayer(healthRegenRate * mf::dt(), false);
}

// ---------------------------------------------------------------------------
// Death and restart

void FPSPlayer::stop_walker_input() {
    // Clears the input once; it does not lock it. Shared by Die and RestartMap.
    if (FPSRigidBodyWalker* walker = FPSWalkerComponent.get()) {
        walker->inputX = 0;
        walker->inputY = 0;
        walker->cancelSprint = true;
    }
}

void FPSPlayer::Die() {
    // Death is handled once, however many hits or hunger ticks ask for it.
    if (dead_) return;
    // Never cleared in this class, so a player object dies at most once.
    dead_ = true;
    // Dropping the flag lets update_bullet_time ease time back to 1 if the player dies in slow
    // motion.
    bulletTimeActive = false;
    const FPSRigidBodyWalker* walker = FPSWalkerComponent.get();
    const bool underWater = walker && (walker->drowning || walker->holdingBreath);
    play_once(otherfx, underWater ? dieDrown : die);
    stop_walker_input();
    PP::IsGameOver = true;
    if (levelLoadFadeObj) mf::world().instantiate(levelLoadFadeObj, {0.f, 0.f, 0.f}, mf::quat_identity());
    // The wait leaves a second for the death sound and fade before the game-over panel. The call
    // is by name and must match the one registered in reflect.
    mf::call_later(*this, "gameover", 1.0);
}

// The second half of death, run from the timer Die sets. The colour effect is optional and is
// turned on only if the camera carries one.
void FPSPlayer::gameover() {
    if (const mf::SceneObject* cam = mainCamTransform.get())
        if (auto* cc = cam->get<mf::ColorCorrectionEffect>()) cc->set_enabled(true);
    if (GP_manager* gm = manager()) gm->GameOver();
}

// Time is set running first, since a restart may be asked for while the game is frozen.
void FPSPlayer::RestartMap() {
    mf::set_time_scale(1);
    if (levelLoadFadeObj)
        if (mf::SceneObject* o = mf::world().instantiate(levelLoadFadeObj, {0.f, 0.f, 0.f}, mf::quat_identity()))
            if (LevelLoadFade* f = o->get<LevelLoadFade>()) f->FadeAndLoadLevel(mf::Color::black(), 2.f, false);
    // From here on update_bullet_time leaves the time scale and physics step alone, so the scale
    // set above stays.
    restarting = true;
    stop_walker_input();
    if (WeaponBehavior* w = weapon()) w->shooting = false;
}

// ---------------------------------------------------------------------------
// Bullet time

mf::Routine FPSPlayer::ActivateBulletTime(float duration) {
    // A call made during bullet time is dropped and does not extend it.
    if (bulletTimeActive) co_return;
    bulletTimeActive = true;
    const double start = mf::now();
    // The time is checked every 0.1 seconds, so the length rounds up: a duration of 0.25 ends at
    // the check near 0.3, and a duration of 0 still lasts one wait.
    do {
        co_await mf::wait(0.1);
    } while (mf::now() - start <= duration);
    bulletTimeActive = false;
}

// Handles the toggle key, then moves the real time scale towards what bulletTimeActive asks for.
// The flag may come from the key or from ActivateBulletTime; the easing, sounds and physics step
// are the same for both.
void FPSPlayer::update_bullet_time() {
    if (!allowBulletTime) return;
    FPSRigidBodyWalker* walker = FPSWalkerComponent.get();
    if (const InputControl* in = InputComponent.get(); in && in->bulletTimePress) {
        if (!bulletTimeActive) {
            // The lower bound of 1 means bullet time may speed the player up but not slow him
            // further.
            if (walker) walker->moveSpeedMult = std::max(1.f, sloMoMoveSpeed);
            bulletTimeActive = true;
        } else {
            if (walker) walker->moveSpeedMult = 1;
            bulletTimeActive = false;
        }
    }
    // Pitch follows time, so effects sound lower in slow motion.
    const float scale = mf::time_scale();
    for (auto* src : {otherfx.get(), hitmarkfx.get()})
        if (src) src->pitch = scale;
    // A scale of 0 is a freeze owned by the menu, the pause or something else. Going on would give
    // physics a step of zero and ease the game out of the freeze.
    if (!(scale > 0) || restarting) return;
    // Shrinks the step with time so that motion stays smooth in slow motion: a step of 0.02 at
    // scale 0.5 becomes 0.01. It starts from initialFixedTime each frame, so the factor does not
    // pile up.
    mf::world().set_physics_step(initialFixedTime * scale);
    const float step = 3.f * mf::dt();
    if (!bulletTimeActive) {
        // bullettimefxstate remembers the last state that was announced, so each sound plays once
        // per change. The speed is reset here too, which covers endings that did not come from the
        // key.
        if (bullettimefxstate) {
            play_once(otherfx, exitBulletTimeFx);
            if (walker) walker->moveSpeedMult = 1;
            bullettimefxstate = false;
        }
        // Within 0.05 of normal the scale snaps to 1, so 0.97 becomes 1. From 0.5, a frame of
        // 0.016 moves it by 0.048 to 0.548. A scale above 1 also returns to 1.
        mf::set_time_scale(1.f - std::abs(scale) > 0.05f ? mf::move_towards(scale, 1.f, step) : 1.f);
    } else {
        if (!bullettimefxstate) {
            play_once(otherfx, enterBulletTimeFx);
            bullettimefxstate = true;
        }
        mf::set_time_scale(mf::move_towards(scale, bulletTimeSpeed, step));
    }
}

// ---------------------------------------------------------------------------
// Menu and pause keys

void FPSPlayer::update_menu_key() {
    // Opens and closes the menu and owns the freeze that goes with it. menuTime keeps the pace to
    // return to, so closing the menu during bullet time goes back to slow motion and not to 1.
    MainMenu* menu = MainMenuComponent.get();
    // Time running again means someone else ended the menu's freeze or the
    // pause: both are forgotten, so a later freeze is not lifted by a press.
    if (mf::time_scale() > 0) {
        if (menuDisplayed && menu) menu->set_enabled(false);
        menuDisplayed = false;
        paused = false;
    }
    const InputControl* in = InputComponent.get();
    if (!in || !in->menuPress) return;
    if (!menu) {
        report_missing(missing_main_menu);
        return;
    }
    if (!menu->useMainMenu) return;
    // Read before this method changes the time scale, because both the refusal below and the
    // choice of menuTime depend on how time stood at the press.
    const bool frozen = !(mf::time_scale() > 0);
    // A freeze that someone else made (a result panel, an offer) is theirs to end.
    if (frozen && !menuDisplayed && !paused) return;
    menuDisplayed = !menuDisplayed;
    menu->set_enabled(menuDisplayed);
    if (menuDisplayed) {
        // Opened over a pause, the menu takes the pause over: closing it runs
        // time on at the pace the pause kept, so neither key is left unable to
        // end the freeze.
        menuTime = frozen ? pauseTime : mf::time_scale();
        mf::set_time_scale(0);
        return;
    }
    // Closing the menu also ends a pause it was opened over. Left set, the flag would claim a
    // freeze that is gone.
    paused = false;
    mf::set_time_scale(menuTime);
}

// Toggles the pause, but only a freeze this key made. It does nothing under the open menu, whose
// own key ends that freeze. pauseTime keeps the earlier scale, so pausing at 0.3 resumes at 0.3.
void FPSPlayer::update_pause_key() {
    const InputControl* in = InputComponent.get();
    if (!in || !in->pausePress || menuDisplayed) return;
    if (!(mf::time_scale() > 0)) {
        if (!paused) return;  // frozen by something else
        mf::set_time_scale(pauseTime);
        paused = false;
    } else {
        paused = true;
        pauseTime = mf::time_scale();
        mf::set_time_scale(0);
    }
}

// ---------------------------------------------------------------------------
// Zoom

void FPSPlayer::update_zoom_delay() {
    // zoomDelay is the longest press that still counts as a tap. At 0 any press is a hold, at 999
    // practically every press is a tap, and at 0.4 a short press toggles while a long one zooms
    // only while held.
    const Ironsights* irons = IronsightsComponent.get();
    if (!irons) return;
    switch (irons->zoomMode) {
    case Ironsights::zoomType::hold: zoomDelay = 0; break;
    case Ironsights::zoomType::toggle: zoomDelay = 999; break;
    case Ironsights::zoomType::both: zoomDelay = 0.4f; break;
    }
}

// Turns the held button into single press and release events. zoomStartState marks a press already
// handled and zoomEndState a release already handled, so each acts once, however many frames the
// button stays down or up.
void FPSPlayer::update_zoom() {
    const InputControl* in = InputComponent.get();
    if (!in) return;
    if (!(mf::time_scale() > 0)) {
        // A press while time stands still is spent without zooming, so it
        // neither toggles now nor fires when time runs again.
        if (in->zoomHold && !zoomStartState) {
            zoomStartState = true;
            zoomEndState = false;
            zoom_press_spent_ = true;
        }
        return;
    }
    if (!in->zoomHold) {
        // Letting go of the button lowers the guard and so ends a block that hitCancelsBlock had
        // broken.
        blockState = false;
        zoom_release();
        return;
    }
    const WeaponBehavior* w = weapon();
    const Ironsights* irons = IronsightsComponent.get();
    const FPSRigidBodyWalker* walker = FPSWalkerComponent.get();
    // While one of these holds, the button counts as released. If it is still down when the block
    // ends, that counts as a new press.
    const bool blocked = (w && !w->canZoom) || blockState || (irons && irons->reloading) ||
                         (walker && (walker->proneMove || walker->hideWeapon));
    if (blocked) zoom_release();
    else zoom_press();
}

void FPSPlayer::zoom_press() {
    if (zoomStartState) return;
    const float t = now_f();
    zoomStart = t;
    zoomStartState = true;
    zoomEndState = false;
    // zoomEnd lies in the past, so the difference is negative and the test passes, except for a
    // press at the very time of the last release when zoomDelay is 0.
    if (!(zoomEnd - t < zoomDelay * mf::time_scale())) return;
    GP_manager* gm = manager();
    // Only this weapon has a scope on the HUD, which is entered and left together with the zoom.
    const bool scope = gm && PP::CurrentWeaponName == "Sniper";
    if (!zoomed) {
        zoomed = true;
        if (scope) {
            gm->Zoom_in1();
            gm->CrossHairHide();
            hide(gm->GPMain.crossHair1);
        }
    } else {
        zoomed = false;
        if (scope) {
            gm->Zoom_out();
            hide(gm->GPMain.crossHair1);
        }
    }
}

void FPSPlayer::zoom_release() {
    if (zoomEndState) return;
    const float t = now_f();
    zoomEnd = t;
    zoomEndState = true;
    zoomStartState = false;
    // Ends the zoom after a long press and keeps it after a tap. With a delay of 0.4, a press from
    // 2.0 to 2.2 stays zoomed and one from 2.0 to 2.6 does not. In slow motion the limit shrinks
    // with the time scale: 0.2 at half speed.
    if (!zoom_press_spent_ && t - zoomStart > zoomDelay * mf::time_scale()) zoomed = false;
    // A press made during a freeze never set zoomStart, so its length would be measured from an
    // older press and could end a zoom it did not begin. The flag skips that one check.
    zoom_press_spent_ = false;
}

// Crawling drops the zoom outright and marks the button as released, so a button still held zooms
// again once the crawl ends.
void FPSPlayer::update_prone_zoom() {
    if (const FPSRigidBodyWalker* walker = FPSWalkerComponent.get(); walker && walker->proneMove) {
        zoomEndState = true;
        zoomStartState = false;
        zoomed = false;
    }
    // zoomBtnState makes this fire once per zoom, so zoomStopTime is the moment the zoom ended and
    // not the latest frame without one. The reticle waits on that time.
    if (!zoomed && !zoomBtnState) {
        zoomStopTime = now_f();
        zoomBtnState = true;
    }
    if (zoomed) zoomBtnState = false;
}

void FPSPlayer::check_zoom_hud() {
    // Sprinting, prone, a weapon switch or a release can unzoom the view
    // without the HUD noticing; leave the scope so the controls come back.
    GP_manager* gm = manager();
    // Runs after both zoom updates, so zoomed is final for this frame. IsZoom still set while
    // zoomed is off means the HUD has fallen behind.
    if (!gm || !PP::IsZoom || zoomed) return;
    gm->Zoom_out();
    hide(gm->GPMain.crossHair1);
}

// ---------------------------------------------------------------------------
// Reticle and hit marker

void FPSPlayer::UpdateHitTime() {
    // Only arms the marker. UpdateHitmarker, run each frame, then shows it and plays the sound; a
    // hit during the 0.3 seconds restarts both.
    hitTime = now_f();
    hitMarkerState = false;
}

// Shows the marker for 0.3 seconds after the last UpdateHitTime, with hitMarkerState keeping the
// sound to one play per hit.
void FPSPlayer::UpdateHitmarker() {
    mf::OverlayImage* img = hitmarkerGuiTexture.get();
    if (mf::now() >= hitTime + 0.3) {
        hitMarkerState = false;
        if (img) img->set_enabled(false);
        return;
    }
    if (hitMarkerState) return;
    const WeaponBehavior* w = weapon();
    // Returns without setting hitMarkerState, so the hit stays pending and is tried again each
    // frame until its 0.3 seconds run out.
    if (w && (w->meleeSwingDelay != 0 || w->meleeActive)) return;
    if (img) img->set_enabled(true);
    play_once(hitmarkfx, hitMarker);
    hitMarkerState = true;
}

// True selects the aiming reticle, false the sprite in pickupTex, which must be set before the
// call.
void FPSPlayer::UpdateReticle(bool reticleType) {
    mf::OverlayImage* img = CrosshairGuiTexture.get();
    if (reticleType) {
        if (img) {
            img->sprite = aimingReticle;
            img->color = reticleColor;
            img->size = aim_reticle_size_;
        }
        crosshairTextureState = false;
    } else {
        if (img) {
            // The pickup sprites are pictures, drawn large enough to read on a phone.
            if (!crosshairTextureState) aim_reticle_size_ = img->size;
            img->sprite = pickupTex;
            img->color = pickupReticleColor;
            img->size = {kPickupReticleSize, kPickupReticleSize};
        }
        crosshairTextureState = true;
    }
}

// crosshairVisibleState has to change together with the image, because the show and hide rules act
// only when it differs from what they want.
void FPSPlayer::set_reticle_visible(bool on) {
    if (mf::OverlayImage* img = CrosshairGuiTexture.get()) img->set_enabled(on);
    crosshairVisibleState = on;
}

// Switches the reticle on or off; its alpha is handled separately in update_reticle_colour.
// Without a weapon the last state stays.
void FPSPlayer::update_reticle_visibility() {
    const WeaponBehavior* w = weapon();
    if (!w) return;
    const CameraControl* cc = CameraControlComponent.get();
    const bool third = cc && cc->thirdPersonActive;
    const bool reloading = IronsightsComponent && IronsightsComponent->reloading;
    const double t = mf::now();
    // Besides the reload condition, this waits 0.2 seconds after a zoom ends before the reticle
    // returns.
    auto show_rule = [&] {
        if (!crosshairVisibleState &&
            (w->bulletsPerClip == w->bulletsToReload || t > w->reloadLastStartTime + w->reloadLastTime) &&
            t > zoomStopTime + 0.2)
            set_reticle_visible(true);
    };
    // Hides only in first person. Unarmed players and melee weapons whose zoom is not a block keep
    // their reticle.
    auto hide_rule = [&] {
        if (crosshairVisibleState && !third && (w->meleeSwingDelay == 0 || w->zoomIsBlock) && !w->unarmed)
            set_reticle_visible(false);
    };
    // Reloading is tested first and overrides zoom. After it come the unzoomed view, then normal
    // aiming, where the weapon's showZoomedCrosshair decides, and last deadzone aiming, which
    // shows the reticle except for a blocking weapon without that flag.
    if (reloading) {
        if (third) show_rule();
        else hide_rule();
    } else if (!zoomed) {
        show_rule();
    } else if (!dzAiming) {
        if (w->showZoomedCrosshair) show_rule();
        else hide_rule();
    } else if (w->zoomIsBlock && !w->showZoomedCrosshair) {
        hide_rule();
    } else {
        show_rule();
    }
}

// Sets the reticle's colour and alpha each frame. A colour set by UpdateReticle therefore lasts
// only until this next runs.
void FPSPlayer::update_reticle_colour() {
    mf::OverlayImage* img = CrosshairGuiTexture.get();
    GP_manager* gm = manager();
    if (!crosshairEnabled) {
        if (gm) gm->CrossHairHide();
        if (img) img->color = reticleColor.with_alpha(0);
        return;
    }
    const WeaponBehavior* w = weapon();
    const WeaponPivot* pivot = WeaponPivotComponent.get();
    const CameraControl* cc = CameraControlComponent.get();
    float a = 0;
    if (w && w->showAimingCrosshair) {
        const bool dzZoom = pivot && pivot->deadzoneZooming;
        // Without deadzone zooming the reticle is at 0.5 during deadzone look and at 0.25
        // otherwise. With it, third person gives 0.25, zoomed 0.5, leading sway 0.25, and the rest
        // stays at 0. dzZoom is true only with a pivot, so the last test may use it unchecked.
        if (!dzZoom) a = (pivot && pivot->deadzoneLooking) ? 0.5f : 0.25f;
        else if (cc && cc->thirdPersonActive) a = 0.25f;
        else if (zoomed) a = 0.5f;
        else if (pivot->swayLeadingMode) a = 0.25f;
    }
    if (img) img->color = reticleColor.with_alpha(a);
    if (gm) gm->CrossHairShow();
}

// Moves the reticle to where the weapon points, or to the middle of the screen when neither
// deadzone aiming nor raycastCrosshair asks for more, or the player is unarmed.
void FPSPlayer::place_reticle() {
    mf::SceneObject* reticle = CrosshairGuiObjInstance.get();
    if (!reticle) return;
    mf::Vec3 target{0.5f, 0.5f, 0.f};
    const WeaponBehavior* w = weapon();
    const SmoothMouseLook* look = MouseLookComponent.get();
    const mf::SceneObject* camObj = mainCamTransform.get();
    const mf::Camera* cam = camObj ? camObj->get<mf::Camera>() : nullptr;
    if (((look && look->dzAiming) || raycastCrosshair) && w && !w->unarmed && cam) {
        const mf::Vec3 origin = camObj->transform().position();
        mf::Vec3 aim;
        // Triggers are left out, so invisible volumes in front of the player do not catch the aim.
        if (mf::physics().ray_cast(origin, w->weaponLookDirection, 100.f, hit,
                                   {.mask = rayMask, .triggers = mf::TriggerMode::exclude})) {
            aim = hit.point;
        } else {
            const WeaponPivot* pivot = WeaponPivotComponent.get();
            const mf::SceneObject* child = pivot ? pivot->childTransform.get() : nullptr;
            const mf::Vec3 fwd = child ? child->transform().forward() : camObj->transform().forward();
            // With nothing hit within 100 units, a point far along the view stands in for the
            // target.
            aim = w->origin + fwd * 2000.f;
        }
        // The size cancels out in the division below, so the result does not depend on the real
        // resolution: 960 by 540 gives 0.5, 0.5.
        const mf::Vec2 screen{1920.f, 1080.f};
        camCrosshairPos = cam->world_to_screen(aim, screen);
        target = {camCrosshairPos.x / screen.x, camCrosshairPos.y / screen.y, 0.f};
    }
    crosshairPos = target;
    mf::Transform& rt = reticle->transform();
    const mf::Vec3 p = rt.position();
    // Eases towards the target by a share of the frame time. At 60 frames a second, 80 / 60
    // exceeds 1 and the reticle lands at once; at 240 it covers a third of the way each frame.
    rt.set_position(p + (target - p) * mf::clamp01(mf::smooth_dt() * 80.f));
    // The marker copies the eased position, not the target, so the two stay together while the
    // reticle moves.
    if (mf::SceneObject* marker = hitmarkerGuiObjInstance.get()) marker->transform().set_position(rt.position());
    hitmarkerColor.a = 0.2f;
    if (mf::OverlayImage* img = hitmarkerGuiTexture.get()) img->color = hitmarkerColor;
}

// ---------------------------------------------------------------------------
// Frame

void FPSPlayer::on_frame() {
    if (mf::Text* text = healthGuiText.get()) text->color = mf::Color::white();
    // The menu goes before the pause because update_pause_key reads menuDisplayed, which the menu
    // key may have just changed.
    update_menu_key();
    update_pause_key();
    update_bullet_time();
    update_zoom_delay();
    update_regeneration();
    update_hunger_thirst();
    // The zoom steps run before the reticle steps, so the reticle does not lag a frame behind a
    // zoom that ended here.
    update_zoom();
    update_prone_zoom();
    check_zoom_hud();
    UpdateHitmarker();
    update_reticle_visibility();
    update_reticle_colour();
    use_action();
}

void FPSPlayer::on_after_frame() { place_reticle(); }

}  // namespace game
