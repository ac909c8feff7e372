#pragma once
// WeaponBehavior: one weapon the player can hold. This first version carries
// the fields the player's movement, vitals and aiming read; firing, ammunition
// and reloading come with the weapon code.
#include "engine/core/component.hpp"
#include "engine/core/handle.hpp"
#include "engine/core/object.hpp"
#include "engine/core/types.hpp"
#include "engine/math/math.hpp"

namespace game {

class WeaponBehavior : public mf::Component {
public:
    static constexpr const char* type_name = "WeaponBehavior";
    static void reflect(mf::TypeBuilder<WeaponBehavior>& t);

    // Identity.
    int weaponNumber = 0;
    bool haveWeapon = false;
    bool unarmed = false;  // the empty-hands slot: never fires, aims or shows ammunition
    mf::Handle<mf::SceneObject> weaponMesh;

    // Ammunition.
    int ammo = 150;
    int bulletsLeft = 0;
    int bulletsPerClip = 30;
    int bulletsToReload = 50;
    int maxAmmo = 999;
    bool doReload = true;
    float reloadLastTime = 1.2f;
    float reloadLastStartTime = 0;

    // Timing.
    float fireRate = 0.097f;
    bool shooting = false;
    float shootStartTime = -16;
    bool silentShots = false;  // a silenced weapon: NPCs do not hear its shots
    float readyTime = 0.6f;

    // Shot geometry.
    mf::Vec3 origin{0.f};
    mf::Vec3 weaponLookDirection{0.f, 0.f, 1.f};

    // Melee.
    float meleeSwingDelay = 0;  // non-zero makes this a melee weapon
    bool meleeActive = false;   // a quick melee strike is running

    // Aiming and blocking.
    bool canZoom = true;
    bool canJumpZoom = false;
    bool zoomIsBlock = false;  // zooming raises a block instead of the sights
    float blockDefenseAmt = 0;
    bool onlyBlockMelee = false;
    float blockCoverage = 0;  // dot-product threshold of the blocked arc
    mf::AssetRef blockSound;
    bool hitCancelsBlock = false;
    bool showZoomedCrosshair = false;
    bool showAimingCrosshair = true;
    float zoomFOV = 55;
    float zoomFOVDz = 53;
    float zoomSensitivity = 0.3f;
    bool PistolSprintAnim = false;
    float pivotBob = 2;
    float pivotBobSpeed = 1;

    // Whether a reload was started. Virtual so a stand-in weapon can count the asks.
    virtual bool CheckForReload();
};

}  // namespace game
