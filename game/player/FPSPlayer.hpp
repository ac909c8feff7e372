#pragma once
// The player as a whole: hit points and the one damage entry every attacker
// and hazard calls, healing and regeneration, hunger and thirst, death and the
// hand-over to the mission's failure panel, restart, the pause and menu keys,
// bullet time, whether the view is zoomed, and the reticle and hit marker.
#include <string>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/types.hpp"
#include "engine/math/math.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/collision.hpp"
#include "engine/physics/rigidbody.hpp"

namespace mf {
// Forward declarations are enough here because these types appear only as handle arguments. Code
// that reaches into one of them needs its full definition.
class AudioSource;
class OverlayImage;
class ParticleSystem;
class Text;
}  // namespace mf

namespace game {

class Ironsights;
class InputControl;
class FPSRigidBodyWalker;
class PlayerWeapons;
class WorldRecenter;
class WeaponBehavior;
class SmoothMouseLook;
class WeaponEffects;
class WeaponPivot;
class CameraControl;
class NPCRegistry;
class HealthText;
class MainMenu;
class GP_manager;

class FPSPlayer : public mf::Component {
public:
    // A literal separate from the class identifier, so renaming the class does not change this
    // string.
    static constexpr const char* type_name = "FPSPlayer";
    static void reflect(mf::TypeBuilder<FPSPlayer>& t);

    mf::Handle<Ironsights> IronsightsComponent;
    mf::Handle<InputControl> InputComponent;
    mf::Handle<FPSRigidBodyWalker> FPSWalkerComponent;
    mf::Handle<PlayerWeapons> PlayerWeaponsComponent;
    mf::Handle<WorldRecenter> WorldRecenterComponent;
    mf::Handle<WeaponBehavior> WeaponBehaviorComponent;
    mf::Handle<SmoothMouseLook> MouseLookComponent;
    mf::Handle<WeaponEffects> WeaponEffectsComponent;
    mf::Handle<WeaponPivot> WeaponPivotComponent;
    mf::Handle<CameraControl> CameraControlComponent;
    mf::Handle<NPCRegistry> NPCRegistryComponent;
    mf::Handle<mf::SceneObject> NPCMgrObj;
    // Held through the base component type, so the handle does not say which concrete NPC class it
    // refers to.
    mf::Handle<mf::Component> AIComponent;  // the NPC last aimed at (use action)
    std::vector<mf::Handle<mf::SceneObject>> children;
    mf::Handle<mf::SceneObject> weaponCameraObj;
    mf::Handle<mf::SceneObject> weaponObj;
    // Template references are kept apart from handles to scene objects. The health, hunger,
    // thirst, help, crosshair and hitmarker templates each have a matching instance handle; the
    // two fades and the ammo display have none in this class.
    mf::TemplateRef painFadeObj;
    mf::TemplateRef levelLoadFadeObj;
    mf::TemplateRef healthGuiObj;
    mf::Handle<mf::SceneObject> healthGuiObjInstance;
    mf::TemplateRef ammoGuiObj;
    mf::TemplateRef hungerGuiObj;
    mf::Handle<mf::SceneObject> hungerGuiObjInstance;
    mf::TemplateRef thirstGuiObj;
    mf::Handle<mf::SceneObject> thirstGuiObjInstance;
    mf::TemplateRef helpGuiObj;
    mf::Handle<mf::SceneObject> helpGuiObjInstance;
    mf::TemplateRef CrosshairGuiObj;
    mf::Handle<mf::SceneObject> CrosshairGuiObjInstance;
    mf::Handle<mf::OverlayImage> CrosshairGuiTexture;
    mf::TemplateRef hitmarkerGuiObj;
    mf::Handle<mf::SceneObject> hitmarkerGuiObjInstance;
    mf::Handle<mf::OverlayImage> hitmarkerGuiTexture;
    // This field has the same name as its class, which hides the class name inside FPSPlayer. The
    // types here must therefore stay written as game::HealthText; dropping the qualifier would not
    // compile.
    mf::Handle<game::HealthText> HealthText;
    std::vector<mf::Handle<game::HealthText>> HealthText2;
    mf::Handle<mf::Text> healthGuiText;
    mf::Handle<game::HealthText> HungerText;
    std::vector<mf::Handle<game::HealthText>> HungerText2;
    mf::Handle<mf::Text> HungerGUIText;
    mf::Handle<game::HealthText> ThirstText;
    std::vector<mf::Handle<game::HealthText>> ThirstText2;
    mf::Handle<mf::Text> ThirstGUIText;
    float crosshairWidth = 0;
    mf::Vec4 crossRect{0.f};
    float crosshairSize = 0;
    float oldWidth = 0;
    // Starts before clock zero, so a time measured from it is already 10 on the first frame and a
    // fresh player does not look as if a hit had just landed.
    float hitTime = -10;
    bool hitMarkerState = false;
    mf::Handle<mf::SceneObject> mainCamTransform;
    bool removeTemplateRoot = true;
    // The default is half of maximumHitPoints, leaving 100 points of headroom. This is a plain
    // public field: writing it directly does not touch dead_ or run any of the damage or death
    // code.
    float hitPoints = 100;
    float maximumHitPoints = 200;
    bool showHealth = true;
    bool showAmmo = true;
    bool showHpUnderZero = true;
    bool invulnerable = false;
    bool regenerateHealth = false;
    // A separate limit from maximumHitPoints: by default 100 against 200, so the two must be tuned
    // separately.
    float maxRegenHealth = 100;
    float healthRegenDelay = 7;
    float healthRegenRate = 25;
    float timeLastDamaged = 0;
    bool usePlayerHunger = false;
    float maxHungerPoints = 100;
    float hungerInterval = 7;
    float hungerPoints = 0;
    float lastHungerTime = 0;
    float lastStarveTime = 0;
    float starveInterval = 3;
    // The sign is part of the value: adding -5 to 100 hit points gives 95, while subtracting it
    // would give 105. Keep it negative when tuning, as with thirstDmgAmt.
    float starveDmgAmt = -5;
    bool usePlayerThirst = false;
    float maxThirstPoints = 100;
    float thirstInterval = 7;
    float thirstPoints = 0;
    float lastThirstTime = 0;
    float lastThirstDmgTime = 0;
    float thirstDmgInterval = 3;
    float thirstDmgAmt = -5;
    bool allowBulletTime = true;
    bool showHelpText = true;
    float gotHitTimer = -1;
    // Alpha is 0.44, so the tint is partly transparent even at its full value.
    mf::Color PainColor{0.221f, 0.f, 0.f, 0.44f};
    mf::AssetRef painTexture;
    mf::Color painFadeColor{0.f, 0.f, 0.f, 0.f};
    float painScreenKickAmt = 0.016f;
    float bulletTimeSpeed = 0.35f;
    float sloMoMoveSpeed = 2;
    float pausedTime = 0;
    bool bulletTimeActive = false;
    float backstabBtTime = 0;
    bool backstabBtState = false;
    float initialFixedTime = 0;
    float usePressTime = 0;
    float useReleaseTime = 0;
    bool useState = false;
    bool pressButtonUpState = false;
    mf::Handle<mf::SceneObject> objToPickup;
    bool zoomBtnState = true;
    float zoomStopTime = 0;
    bool zoomed = false;
    // Starts at -2, so a time measured from it at clock zero is 2, already beyond the 0.4 of
    // zoomDelay. Starting at 0 would make the first moments look like a zoom just begun.
    float zoomStart = -2;
    bool zoomStartState = false;
    float zoomEnd = 0;
    bool zoomEndState = false;
    float zoomDelay = 0.4f;
    bool dzAiming = false;
    bool crosshairEnabled = true;
    bool crosshairVisibleState = true;
    bool crosshairTextureState = false;
    bool useSwapReticle = true;
    mf::AssetRef aimingReticle;
    mf::AssetRef hitmarkerReticle;
    mf::AssetRef pickupReticle;
    mf::AssetRef swapReticle;
    mf::AssetRef noPickupReticle;
    mf::AssetRef pickupTex;
    mf::Color pickupReticleColor = mf::Color::white();
    mf::Color reticleColor = mf::Color::white();
    mf::Color hitmarkerColor = mf::Color::white();
    mf::LayerMask rayMask;
    float reachDistance = 2.1f;
    // Two separate results, so a second ray cast can be stored without overwriting the first.
    mf::RaycastHit hit;
    mf::RaycastHit hit2;
    mf::Vec3 camCrosshairPos{0.f};
    mf::Vec3 crosshairPos{0.f};
    bool raycastCrosshair = false;
    bool pickUpBtnState = true;
    bool restarting = false;
    mf::AssetRef painLittle;
    mf::AssetRef painBig;
    mf::AssetRef painDrown;
    mf::AssetRef gasp;
    mf::AssetRef catchBreath;
    mf::AssetRef die;
    mf::AssetRef dieDrown;
    mf::AssetRef jumpfx;
    mf::AssetRef enterBulletTimeFx;
    mf::AssetRef exitBulletTimeFx;
    mf::AssetRef hitMarker;
    mf::Handle<mf::SceneObject> blockParticles;
    float blockParticlesPos = 0;
    mf::Handle<mf::ParticleSystem> blockParticleSys;
    // The general sources sit in a list, while otherfx and hitmarkfx have their own handles and
    // can be addressed without knowing a list position.
    std::vector<mf::Handle<mf::AudioSource>> aSources;
    mf::Handle<mf::AudioSource> otherfx;
    mf::Handle<mf::AudioSource> hitmarkfx;
    bool bullettimefxstate = false;
    bool blockState = false;
    float blockAngle = 0;
    bool canBackstab = false;
    float moveCommandedTime = 0;
    bool menuDisplayed = false;
    float menuTime = 0;
    float pauseTime = 0;
    bool paused = false;
    mf::Handle<MainMenu> MainMenuComponent;
    mf::Handle<GP_manager> Ob_GPmanaer;

    void on_enable() override;
    void on_disable() override;
    void on_first_frame() override;
    void on_frame() override;
    void on_after_frame() override;

    // The damage entry. `lethal` hits (kill and crush volumes) get past an
    // armour charge so an armoured player cannot fall for ever.
    void ApplyDamage(float damage, mf::Handle<mf::SceneObject> attacker, bool isMeleeAttack, bool lethal = false);
    // The amount is a signed float and the flag defaults to false, so ordinary callers pass one
    // argument and a hunger or thirst caller has to set the flag itself.
    void HealPlayer(float healAmt, bool isHungryThirsty = false);
    void UpdateHunger(float hungerAmt);
    void UpdateThirst(float thirstAmt);
    void Die();
    void gameover();
    void RestartMap();
    mf::Routine ActivateBulletTime(float duration);
    void UpdateHitTime();
    void UpdateReticle(bool reticleType);
    void UpdateHitmarker();

    // Read-only view of the private flag. It reports dead_ and does not compare hitPoints with
    // zero, so the two can differ if hitPoints is written directly.
    bool dead() const { return dead_; }

    // What the use action saw and did, for the console and the autopilot.
    struct UseReport {
        int uses = 0;  // taps that passed, NPC commands and move orders so far
        mf::Handle<mf::SceneObject> target;
        std::string targetName;  // kept: a taken pickup is gone by the time anyone asks
        bool sent = false;  // both messages went out
        std::vector<std::string> receivers;  // component types that answered them
        mf::Handle<mf::Component> npc;       // the ally commanded, if any
        bool moved = false;                  // following allies sent to `moveTo`
        mf::Vec3 moveTo{0.f};
    };
    const UseReport& use_report() const { return use_report_; }
    // The object under the use ray this frame (none when the ray is off or missed).
    mf::SceneObject* looking_at() const { return looking_.get(); }
    // "aim", "pickup", "swap", "noPickup", "health", "ammo" or "weapon".
    const char* reticle_name() const;

    // The view kick: a drawn angle of 1..49 degrees becomes 50 (and -50..-1
    // becomes -50) so a hit always shows; the slerp fraction towards it.
    static float kick_angle(int raw);
    // Static, like kick_angle, so neither can read the player's fields: the damage, kick strength,
    // zoom state and block result must all be passed in. For kick_angle, a draw of 20 gives 50 and
    // -20 gives -50.
    static float view_kick_amount(float damage, float kickAmt, bool zoomedAiming, bool blocked);

private:
    void cache_references();
    void cache_audio();
    void create_overlays();
    void find_health_texts();
    void write_health_texts();
    void mirror_health();
    void report_missing(int what);
    void pain_flash(mf::Color color);
    void play_once(const mf::Handle<mf::AudioSource>& source, const mf::AssetRef& clip);
    void choose_pain_sound(float damage);
    void kick_view(float damage);
    bool try_block(float& damage, const mf::Handle<mf::SceneObject>& attacker, bool isMeleeAttack);
    void stop_walker_input();
    void update_menu_key();
    void update_pause_key();
    void update_bullet_time();
    void update_zoom_delay();
    void update_regeneration();
    void update_hunger_thirst();
    void update_zoom();
    void zoom_press();
    void zoom_release();
    void update_prone_zoom();
    void check_zoom_hud();
    void update_reticle_visibility();
    void update_reticle_colour();
    void set_reticle_visible(bool on);
    void place_reticle();
    void use_action();
    bool use_gate_closed() const;
    bool cast_use_ray();
    void use_nothing(bool down_edge);
    void use_usable(mf::SceneObject& target, bool was_up);
    void use_other(mf::SceneObject& target, bool down_edge);
    void choose_pickup_reticle(mf::SceneObject& target);
    void update_backstab(mf::SceneObject& target);
    GP_manager* manager() const;
    WeaponBehavior* weapon() const;

    bool dead_ = false;
    bool zoom_press_spent_ = false;  // the held zoom was pressed while time stood still
    bool missing_logged_[4]{};
    UseReport use_report_;
    mf::Handle<mf::SceneObject> looking_;
    const char* pickup_kind_ = "pickup";  // which sprite `pickupTex` holds
    mf::Vec2 aim_reticle_size_{6.f, 6.f};
};

}  // namespace game
