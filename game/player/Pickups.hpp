#pragma once
// Pickups: med kits, ammunition, weapons, food and drink lying in the level.
// Health and ammunition are taken as soon as the player looks at them within
// reach; the others answer the use action's "PickUpItem" message. A pickup
// that stays (`removeOnUse` false) can be used again; one that goes first
// hands back the pooled marks and arrows stuck in it.
#include <string>

#include "engine/core/component.hpp"
#include "engine/core/handle.hpp"
#include "engine/core/object.hpp"
#include "engine/core/routine.hpp"
#include "engine/core/types.hpp"
#include "engine/math/math.hpp"

namespace mf {
class MinimapMarker;
}

namespace game {

class FPSPlayer;
class GP_manager;
class PlayerWeapons;
class WeaponBehavior;

namespace pickup_rules {

// Heals until this many hit points: a kit that stays is refused at the 100 at
// which healing stops, so it cannot "heal" every frame for nothing; a kit
// that goes keeps the maximum as its limit.
float health_limit(float maximumHitPoints, bool removeOnUse);
// The grenade stock is one count: a grenade from a pickup goes where a bought
// one goes (the record, the profile, the HUD) and the grenades in hand follow.
void add_grenades(int count, PlayerWeapons* weapons, GP_manager* manager);
// Releases what is attached below a pickup before it is destroyed: pooled
// marks go home, stuck arrows fall free and can be picked up again.
void free_pooled_objects(mf::SceneObject& pickup);
// The pickup's sound at its position (pooled, positional, 1..500 m).
void play_at(const mf::AssetRef& clip, const mf::SceneObject& at);
// The player reached through the main camera's CameraControl.
mf::SceneObject* player_object();
PlayerWeapons* player_weapons();

}  // namespace pickup_rules

class HealthPickup : public mf::Component {
public:
    static constexpr const char* type_name = "HealthPickup";
    static void reflect(mf::TypeBuilder<HealthPickup>& t);

    mf::Handle<mf::SceneObject> myTransform;
    mf::Handle<FPSPlayer> FPSPlayerComponent;
    float healthToAdd = 25;
    bool removeOnUse = true;
    mf::AssetRef pickupSound;
    mf::AssetRef fullSound;
    mf::AssetRef healthPickupReticle;
    mf::Handle<GP_manager> Ob_GPmanaer;
    mf::Handle<mf::MinimapMarker> MMIcon;

    void on_first_frame() override;
    void PickUpItem(mf::Handle<mf::SceneObject> user);
    void FreePooledObjects();
};

class AmmoPickup : public mf::Component {
public:
    static constexpr const char* type_name = "AmmoPickup";
    static void reflect(mf::TypeBuilder<AmmoPickup>& t);

    mf::Handle<mf::SceneObject> weaponObj;
    mf::Handle<WeaponBehavior> WeaponBehaviorComponent;
    mf::Handle<PlayerWeapons> PlayerWeaponsComponent;
    mf::Handle<mf::SceneObject> myTransform;
    int weaponNumber = 0;
    int objectPoolIndex = 0;  // 0: a level object; else the pool kind it goes back to
    bool removeOnUse = true;
    mf::AssetRef pickupSound;
    mf::AssetRef fullSound;
    int ammoToAdd = 1;
    mf::AssetRef ammoPickupReticle;
    mf::Handle<GP_manager> Ob_GPmanaer;
    mf::Handle<mf::MinimapMarker> MMIcon;

    void on_first_frame() override;
    void PickUpItem();
    void FreePooledObjects();
};

class WeaponPickup : public mf::Component {
public:
    static constexpr const char* type_name = "WeaponPickup";
    static void reflect(mf::TypeBuilder<WeaponPickup>& t);

    mf::Handle<mf::SceneObject> weaponObj;
    mf::Handle<mf::SceneObject> myTransform;
    int weaponNumber = 0;
    int weaponToDrop = 0;
    bool removeOnUse = true;
    float removeTime = 0;
    float startTime = 0;
    mf::AssetRef pickupSound;
    mf::AssetRef fullSound;
    mf::AssetRef weaponPickupReticle;

    void on_first_frame() override;
    void on_enable() override;
    void PickUpItem();
    mf::Routine DestroyWeapon(float waitTime);
    void FreePooledObjects();

    // The removal clock of a dropped NPC gun is running.
    bool timed() const { return timed_; }
    // The weapon this pickup gives, or none.
    WeaponBehavior* weapon() const;

private:
    void find_weapon();
    void refuse();
    void remove_pickup();
    bool make_room(WeaponBehavior& g, PlayerWeapons& inv);

    mf::Handle<PlayerWeapons> inventory_;
    bool timed_ = false;
};

// Food and drink share their rules; only the meter differs.
class FoodPickup : public mf::Component {
public:
    static constexpr const char* type_name = "FoodPickup";
    static void reflect(mf::TypeBuilder<FoodPickup>& t);

    mf::Handle<mf::SceneObject> playerObj;
    mf::Handle<mf::SceneObject> myTransform;
    bool removeOnUse = true;
    mf::AssetRef pickupSound;
    mf::AssetRef fullSound;
    int hungerToRemove = 15;
    int healthToRestore = 5;
    mf::Handle<FPSPlayer> FPSPlayerComponent;

    void on_first_frame() override;
    void PickUpItem();
    void FreePooledObjects();
};

class DrinkPickup : public mf::Component {
public:
    static constexpr const char* type_name = "DrinkPickup";
    static void reflect(mf::TypeBuilder<DrinkPickup>& t);

    mf::Handle<mf::SceneObject> playerObj;
    mf::Handle<mf::SceneObject> myTransform;
    bool removeOnUse = true;
    mf::AssetRef pickupSound;
    mf::AssetRef fullSound;
    int thirstToRemove = 15;
    int healthToRestore = 5;
    mf::Handle<FPSPlayer> FPSPlayerComponent;

    void on_first_frame() override;
    void PickUpItem();
    void FreePooledObjects();
};

}  // namespace game
