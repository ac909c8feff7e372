#pragma once
// PlayerWeapons: the player's weapon inventory on the weapon root. It marks
// the primary and secondary weapon owned at mission start, switches weapons
// on input (next, previous, number keys, holster) with the switch timing,
// throws an offhand grenade and returns, drops weapons (by input and on
// death), counts the droppable weapons and keeps the weapon root on the
// camera after each frame. It is the only component that activates and
// deactivates weapon objects.
#include <string>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/handle.hpp"
#include "engine/core/object.hpp"
#include "engine/core/routine.hpp"
#include "engine/math/math.hpp"

namespace mf {
class AudioSource;
}  // namespace mf

namespace game {

class WeaponBehavior;
class InputControl;
class FPSRigidBodyWalker;
class FPSPlayer;
class Ironsights;
class CameraControl;
class GP_manager;

class PlayerWeapons : public mf::Component {
public:
    static constexpr const char* type_name = "PlayerWeapons";
    static void reflect(mf::TypeBuilder<PlayerWeapons>& t);

    mf::Handle<mf::SceneObject> playerObj;
    mf::Handle<mf::SceneObject> cameraObj;
    std::vector<mf::Handle<mf::SceneObject>> weaponOrder;
    std::vector<mf::Handle<mf::SceneObject>> grenadeOrder;
    mf::AssetRef changesnd;
    mf::Color waterMuzzleFlashColor{0.5f, 0.6f, 0.8f, 1.f};
    mf::Color shadeColor{0.6f, 0.6f, 0.6f, 1.f};
    int firstWeapon = 0;
    int maxWeapons = 10;
    int backupWeapon = 1;
    int grenadeWeapon = 0;
    int totalWeapons = 0;
    int currentWeapon = 0;
    int currentGrenade = 0;
    int prevWepToGrenIndex = 0;
    float switchTime = -16;
    float sprintSwitchTime = -16;
    float grenDisplayTime = -16;
    bool switching = false;
    bool sprintSwitching = false;
    bool displayingGrenade = false;
    bool dropWeapon = false;
    bool deadDropped = false;
    bool pullGrenadeState = false;
    bool grenadeThrownState = false;
    bool offhandThrowActive = false;
    bool audioPaused = false;
    float shellParentTime = 0.5f;
    float shellDzParentTime = 0.1f;
    float shellBtParentTime = 0.2f;

    mf::Handle<InputControl> InputComponent;
    mf::Handle<FPSRigidBodyWalker> FPSWalkerComponent;
    mf::Handle<FPSPlayer> FPSPlayerComponent;
    mf::Handle<Ironsights> IronsightsComponent;
    mf::Handle<CameraControl> CameraControlComponent;
    mf::Handle<WeaponBehavior> CurrentWeaponBehaviorComponent;
    mf::Handle<WeaponBehavior> GrenadeWeaponBehaviorComponent;
    std::vector<mf::Handle<WeaponBehavior>> weaponBehaviors;
    mf::Handle<mf::AudioSource> aSource;
    mf::Handle<GP_manager> Ob_GPmanaer;

    void on_first_frame() override;
    void on_frame() override;
    void on_after_frame() override;

    mf::Routine SelectWeapon(int index, bool isOffhandThrow, bool endOffhandThrow);
    void DropWeapon(int weapon);
    void UpdateTotalWeapons();
    mf::Routine DisplayGrenadeSwitch();
    void GiveAllWeaponsAndAmmo();

    // Why a switch to `index` would be refused right now, or empty when it
    // would go ahead (the console prints the reason).
    std::string refusal(int index, bool isOffhandThrow) const;
    // The weapon at a weapon number, or nullptr out of range.
    WeaponBehavior* weapon_at(int index) const;
    bool in_range(int index) const { return index >= 0 && static_cast<std::size_t>(index) < weaponOrder.size(); }
    // Starts the switch routine, as every caller does.
    void start_select(int index, bool isOffhandThrow = false, bool endOffhandThrow = false);

private:
    void cache_references();
    void grenade_choice();
    void offhand_throw();
    void drops();
    void cycling();
    void direct_choice();
    void end_of_frame();
    void select_next(bool skip_backup);
    void select_previous();
    void hand_over(int index, bool endOffhandThrow);
    void follow_camera();
    bool owned(int index) const;
    bool running_pose() const;
};

}  // namespace game
