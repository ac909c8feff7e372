// Pickups: what each kind gives, when it refuses, and how it leaves the level.
#include "game/player/Pickups.hpp"

#include <algorithm>

#include "engine/core/reflect.hpp"
#include "engine/core/world.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/physics/rigidbody.hpp"
#include "engine/physics/shapes.hpp"
#include "engine/render/camera.hpp"
#include "engine/ui/minimap.hpp"
#include "engine/ui/text.hpp"
#include "game/mission/GP_manager.hpp"
#include "game/player/CameraControl.hpp"
#include "game/player/FPSPlayer.hpp"
#include "game/player/FPSRigidBodyWalker.hpp"
#include "game/player/register.hpp"
#include "game/profile/PlayerPref.hpp"
#include "game/profile/Profile.hpp"
#include "game/profile/ProfileKeys.hpp"
#include "game/weapons/ImpactPool.hpp"
#include "game/weapons/PlayerWeapons.hpp"
#include "game/weapons/WeaponBehavior.hpp"

namespace game {

using PP = PlayerPref;

namespace pickup_rules {

// With a maximum of 150, a kit that stays stops at 100 and one that goes stops at 150. With a
// maximum of 80, both stop at 80.
float health_limit(float maximumHitPoints, bool removeOnUse) {
    return removeOnUse ? maximumHitPoints : std::min(maximumHitPoints, 100.f);
}

// The shared total is raised and saved first, and the label and weapons then copy it. A null
// manager skips only the label, and null weapons skip only the ammo update, so the stock is
// recorded either way.
void add_grenades(int count, PlayerWeapons* weapons, GP_manager* manager) {
    PP::TotalGrenade = profile::saturating_add(PP::TotalGrenade, count);
    profile::write_int(keys::TotalGarnade, PP::TotalGrenade);
    if (manager)
        if (mf::Text* t = manager->GPMain.TxtGarnade.get()) t->text = std::to_string(PP::TotalGrenade);
    if (!weapons) return;
    // Each grenade weapon is set to the whole total rather than increased by count, so with 4 in
    // stock and 1 added all of them read 5 and cannot drift apart.
    for (const auto& h : weapons->grenadeOrder)
        if (mf::SceneObject* g = h.get())
            if (WeaponBehavior* gw = g->get<WeaponBehavior>()) gw->ammo = PP::TotalGrenade;
}

// Run this before the pickup is destroyed or recycled, while its children are still attached. Each
// child takes one of two ways out: an object with its own AmmoPickup is set loose in the world,
// and a pooled one goes back to its pool.
void free_pooled_objects(mf::SceneObject& pickup) {
    ImpactPool* pool = ImpactPool::instance.get();
    for (mf::SceneObject* o : pickup.descendants(false, true)) {
        if (o->pending_destroy()) continue;
        // An arrow carries its own ammunition pickup: it falls free and can be taken again.
        if (o->get<AmmoPickup>()) {
            // Detaching comes first, so that the arrow no longer belongs to the pickup that is
            // about to go. Then physics takes over, its box becomes solid, and the tag and message
            // make it a usable falling object.
            o->set_parent(nullptr);
            if (auto* body = o->get<mf::Rigidbody>()) body->is_kinematic = false;
            if (auto* box = o->get<mf::BoxCollider>()) box->is_trigger = false;
            o->set_tag("Usable");
            mf::send(*o, "SetFalling");
            // Without this, an arrow that is also a pooled object would be recycled right after
            // being set free.
            continue;
        }
        const PooledObject* pooled = o->get<PooledObject>();
        // The index stored on the object names the pool it returns to. With no pool in the level
        // the object stays attached to the pickup.
        if (pooled && pool) pool->RecyclePooledObj(pooled->objRegIndex, o);
    }
}

void play_at(const mf::AssetRef& clip, const mf::SceneObject& at) {
    if (clip.empty()) return;
    PlayAudioAtPos::PlayClipAt(clip, at.transform().position(), 0.75f, 1, 1, 1, 500);
}

// Null when the main camera, its CameraControl or the player handle is missing, so callers must
// check the result.
mf::SceneObject* player_object() {
    const mf::Camera* cam = mf::main_camera(mf::world());
    const CameraControl* cc = cam ? cam->object().get<CameraControl>() : nullptr;
    return cc ? cc->playerObj.get() : nullptr;
}

// Follows the same camera route as player_object, but through weaponObj; a weapon object without a
// PlayerWeapons component also gives null.
PlayerWeapons* player_weapons() {
    const mf::Camera* cam = mf::main_camera(mf::world());
    const CameraControl* cc = cam ? cam->object().get<CameraControl>() : nullptr;
    mf::SceneObject* w = cc ? cc->weaponObj.get() : nullptr;
    return w ? w->get<PlayerWeapons>() : nullptr;
}

}  // namespace pickup_rules

namespace {

namespace rules = pickup_rules;

// The player walks through pickups instead of kicking them about.
void ignore_player_capsule(mf::SceneObject& pickup, const mf::SceneObject* player) {
    if (!player) return;
    // Every collider of the pickup and its children is paired with every collider on the player
    // object itself, so 2 on the pickup and 3 on the player make 6 ignored pairs.
    const auto own = player->get_all<mf::Collider>();
    for (mf::Collider* c : pickup.all_in_children<mf::Collider>(true))
        for (const mf::Collider* p : own) mf::physics().set_pair_ignored(*c, *p, true);
}

GP_manager* mission_manager() {
    // With the flag off, callers get null and skip their HUD animations, although the pickup
    // itself still works.
    if (!PP::is_apply_chang) return nullptr;
    mf::SceneObject* gm = mf::find("GP_Manager");
    return gm ? gm->get<GP_manager>() : nullptr;
}

// Food and drink: the meter goes down by up to `amount`, then a little health.
template <class Pickup>
void consume(Pickup& p, float FPSPlayer::*points, void (FPSPlayer::*update)(float), bool FPSPlayer::*uses,
             int amount) {
    // The member pointers select the meter, its update method and the switch that enables it, so
    // one body serves both kinds of meal. If there is no player, the meter is disabled or it is
    // already at 0, only fullSound plays and the pickup stays.
    FPSPlayer* player = p.FPSPlayerComponent.get();
    if (player && player->*uses && player->*points > 0) {
        // The change is passed as a negative number no larger than the meter: with an amount of
        // 15, a meter at 40 gets -15, and one at 10 gets -10 and ends at 0.
        const float have = player->*points;
        (player->*update)(have - static_cast<float>(amount) > 0 ? -static_cast<float>(amount) : -have);
        float h = static_cast<float>(p.healthToRestore);
        // Trims the healing to what is missing: at 98 of 100 hit points, a 5-point meal heals 2.
        if (player->hitPoints + h >= player->maximumHitPoints) h = player->maximumHitPoints - player->hitPoints;
        player->HealPlayer(h, false);
        rules::play_at(p.pickupSound, p.object());
        if (p.removeOnUse) {
            // Attached objects are released before the destroy call, and the sound was started
            // earlier because it reads the pickup's position.
            p.FreePooledObjects();
            mf::destroy(&p.object());
        }
        return;
    }
    rules::play_at(p.fullSound, p.object());
}

// Shared first-frame setup for food and drink. If no player is found, both player handles end up
// empty and consume will refuse the meal, since nothing looks the player up again later.
template <class Pickup>
void find_player(Pickup& p) {
    p.myTransform = p.object().handle();
    mf::SceneObject* player = rules::player_object();
    p.playerObj = player ? player->handle() : mf::Handle<mf::SceneObject>();
    p.FPSPlayerComponent = player ? player->get<FPSPlayer>() : nullptr;
    ignore_player_capsule(p.object(), player);
}

}  // namespace

// ---------------------------------------------------------------------------
// Health

void HealthPickup::reflect(mf::TypeBuilder<HealthPickup>& t) {
    using H = HealthPickup;
    t.field("myTransform", &H::myTransform)
        .field("FPSPlayerComponent", &H::FPSPlayerComponent)
        .field("healthToAdd", &H::healthToAdd)
        .field("removeOnUse", &H::removeOnUse)
        .field("pickupSound", &H::pickupSound)
        .field("fullSound", &H::fullSound)
        .field("healthPickupReticle", &H::healthPickupReticle)
        .field("Ob_GPmanaer", &H::Ob_GPmanaer)
        .field("MMIcon", &H::MMIcon)
        .method("PickUpItem", &H::PickUpItem, mf::expose_message)
        .method("FreePooledObjects", &H::FreePooledObjects, mf::expose_message);
}

void HealthPickup::on_first_frame() {
    myTransform = object().handle();
    mf::SceneObject* player = rules::player_object();
    FPSPlayerComponent = player ? player->get<FPSPlayer>() : nullptr;
    ignore_player_capsule(object(), player);
    // Kept for PickUpItem, so the is_apply_chang flag has to be on at this moment for the health
    // animation to play later.
    Ob_GPmanaer = mission_manager();
}

void HealthPickup::PickUpItem(mf::Handle<mf::SceneObject> user) {
    mf::SceneObject* u = user.get();
    // The user who triggers the pickup replaces the player found on the first frame. A user
    // without an FPSPlayer leaves the handle empty and the kit untouched.
    FPSPlayerComponent = u ? u->get<FPSPlayer>() : nullptr;
    FPSPlayer* player = FPSPlayerComponent.get();
    if (!player) return;
    // A refusal here is silent and returns before any healing, animation or sound; fullSound is
    // not played.
    if (player->hitPoints >= rules::health_limit(player->maximumHitPoints, removeOnUse)) return;
    player->HealPlayer(healthToAdd, false);
    if (PP::is_apply_chang) {
        if (GP_manager* gm = Ob_GPmanaer.get()) gm->healthTextanimate();
        if (mf::MinimapMarker* icon = MMIcon.get()) {
            icon->hide();
            icon->remove();
            mf::destroy(&icon->object(), 1.0);
        }
    }
    if (PP::IsSoundOn) rules::play_at(pickupSound, object());
    if (removeOnUse) {
        FreePooledObjects();
        mf::destroy(&object());
    }
}

void HealthPickup::FreePooledObjects() { rules::free_pooled_objects(object()); }

// ---------------------------------------------------------------------------
// Ammunition

void AmmoPickup::reflect(mf::TypeBuilder<AmmoPickup>& t) {
    using A = AmmoPickup;
    t.field("weaponObj", &A::weaponObj)
        .field("WeaponBehaviorComponent", &A::WeaponBehaviorComponent)
        .field("PlayerWeaponsComponent", &A::PlayerWeaponsComponent)
        .field("myTransform", &A::myTransform)
        .field("weaponNumber", &A::weaponNumber)
        .field("objectPoolIndex", &A::objectPoolIndex)
        .field("removeOnUse", &A::removeOnUse)
        .field("pickupSound", &A::pickupSound)
        .field("fullSound", &A::fullSound)
        .field("ammoToAdd", &A::ammoToAdd)
        .field("ammoPickupReticle", &A::ammoPickupReticle)
        .field("Ob_GPmanaer", &A::Ob_GPmanaer)
        .field("MMIcon", &A::MMIcon)
        .method("PickUpItem", &A::PickUpItem, mf::expose_message)
        .method("FreePooledObjects", &A::FreePooledObjects, mf::expose_message);
}

// Finds the weapons and the matching weapon object ahead of use. PickUpItem later replaces the
// weapon fields with those of the gun in hand, so the match found here is only a starting value.
void AmmoPickup::on_first_frame() {
    myTransform = object().handle();
    PlayerWeaponsComponent = rules::player_weapons();
    ignore_player_capsule(object(), rules::player_object());
    if (const PlayerWeapons* pw = PlayerWeaponsComponent.get())
        for (const auto& h : pw->weaponOrder)
            if (const WeaponBehavior* w = h ? h->get<WeaponBehavior>() : nullptr; w && w->weaponNumber == weaponNumber) {
                // The loop does not stop at a match, so if two weapons share the number, the later
                // one in weaponOrder is kept.
                weaponObj = h;
                WeaponBehaviorComponent = w;
            }
    Ob_GPmanaer = mission_manager();
}

void AmmoPickup::PickUpItem() {
    // Looks again when the weapons were not there on the first frame or their handle has since
    // gone stale; still finding none leaves the box in place.
    if (!PlayerWeaponsComponent) PlayerWeaponsComponent = rules::player_weapons();
    PlayerWeapons* inv = PlayerWeaponsComponent.get();
    if (!inv) return;
    // The box always feeds the weapon in hand, whatever number it was given.
    weaponNumber = PP::CurrentGunIndex;
    WeaponBehavior* w = inv->weapon_at(weaponNumber);
    weaponObj = w ? w->object().handle() : mf::Handle<mf::SceneObject>();
    WeaponBehaviorComponent = w;
    // Empty hands and blades take no cartridges: the box stays, silent, as when full.
    if (!w || w->unarmed || w->is_melee()) return;
    // Full ammunition leaves the box untouched and makes no sound. The check precedes every
    // change, so a refused box costs nothing.
    if (w->ammo >= w->maxAmmo) return;
    if (w->IsGarnade) {
        // An ammunition box is not thirty grenades: it gives one.
        rules::add_grenades(1, inv, Ob_GPmanaer.get());
    } else {
        // The excess is lost: 20 rounds plus a box of 30 with a limit of 45 gives 45, and the box
        // is still used up.
        w->ammo = std::min(w->ammo + ammoToAdd, w->maxAmmo);
    }
    if (GP_manager* gm = Ob_GPmanaer.get()) gm->magzinefullanimation();
    if (PP::IsSoundOn) rules::play_at(pickupSound, object());
    // Ammunition can give back a gun that is selected but not marked as carried. This applies only
    // when both doReload and nonReloadWeapon are off; the flag is set before the selection starts
    // so that start_select sees a carried gun.
    if (!w->haveWeapon && !w->doReload && !w->nonReloadWeapon) {
        w->haveWeapon = true;
        inv->start_select(weaponNumber);
    }
    // A box that stays ends here, with the ammunition already given. One that goes first releases
    // what is stuck to it, so that nothing travels with it into the pool.
    if (!removeOnUse) return;
    FreePooledObjects();
    if (objectPoolIndex == 0) {
        mf::destroy(&object());
    } else if (ImpactPool* pool = ImpactPool::instance.get()) {
        // A nonzero index means the box belongs to a pool and must be handed back instead of
        // destroyed. If the pool is missing, the box stays where it is.
        pool->RecyclePooledObj(objectPoolIndex, &object());
    }
}

void AmmoPickup::FreePooledObjects() { rules::free_pooled_objects(object()); }

// ---------------------------------------------------------------------------
// Weapons

void WeaponPickup::reflect(mf::TypeBuilder<WeaponPickup>& t) {
    using W = WeaponPickup;
    t.field("weaponObj", &W::weaponObj)
        .field("myTransform", &W::myTransform)
        .field("weaponNumber", &W::weaponNumber)
        .field("weaponToDrop", &W::weaponToDrop)
        .field("removeOnUse", &W::removeOnUse)
        .field("removeTime", &W::removeTime)
        .field("startTime", &W::startTime)
        .field("pickupSound", &W::pickupSound)
        .field("fullSound", &W::fullSound)
        .field("weaponPickupReticle", &W::weaponPickupReticle)
        .method("PickUpItem", &W::PickUpItem, mf::expose_message)
        .method("FreePooledObjects", &W::FreePooledObjects, mf::expose_message)
        .routine("DestroyWeapon", &W::DestroyWeapon);
}

void WeaponPickup::find_weapon() {
    inventory_ = rules::player_weapons();
    const PlayerWeapons* inv = inventory_.get();
    // The range check must come before the indexing. A number outside weaponOrder, or a missing
    // inventory, leaves weaponObj empty, and PickUpItem then does nothing.
    weaponObj = inv && inv->in_range(weaponNumber) ? inv->weaponOrder[static_cast<std::size_t>(weaponNumber)]
                                                   : mf::Handle<mf::SceneObject>();
}

void WeaponPickup::on_first_frame() {
    myTransform = object().handle();
    find_weapon();
}

// A gun thrown from the hands is a new pickup: the player it left must not
// catch it on the way out.
void WeaponPickup::on_enable() {
    mf::SceneObject* player = rules::player_object();
    // Pairs are set again on each enable, not just on the first frame, and are skipped while the
    // player is inactive.
    if (player && player->active_in_hierarchy()) ignore_player_capsule(object(), player);
}

WeaponBehavior* WeaponPickup::weapon() const {
    const mf::SceneObject* w = weaponObj.get();
    return w ? w->get<WeaponBehavior>() : nullptr;
}

void WeaponPickup::refuse() { rules::play_at(fullSound, object()); }

void WeaponPickup::remove_pickup() {
    // The sound plays even for a pickup that stays; only the release and the destroy call depend
    // on removeOnUse.
    rules::play_at(pickupSound, object());
    if (!removeOnUse) return;
    FreePooledObjects();
    mf::destroy(&object());
}

// The inventory is full and the new gun counts: one carried gun goes. False
// when none can go, or the switch to the new gun would be refused (on a
// ladder, holding breath, mid-throw): then the gun would be thrown into the
// world and still stay in the hands.
bool WeaponPickup::make_room(WeaponBehavior& g, PlayerWeapons& inv) {
    const FPSRigidBodyWalker* wk = inv.FPSWalkerComponent.get();
    // Both refusals come before any weapon is changed, so returning false here leaves the
    // inventory as it was.
    if ((wk && wk->hideWeapon) || inv.pullGrenadeState) return false;
    WeaponBehavior* c = inv.weapon_at(inv.currentWeapon);
    if (c && c->droppable) {
        // The gun is thrown into the world only if this pickup disappears and neither gun is
        // marked dropWillDupe. Otherwise its flags are simply cleared, because a thrown copy next
        // to a pickup that stays would multiply guns.
        if (removeOnUse && !g.dropWillDupe && !c->dropWillDupe) {
            inv.DropWeapon(inv.currentWeapon);
        } else {
            c->haveWeapon = false;
            c->dropWillDupe = false;
        }
        return true;
    }
    const int n = static_cast<int>(inv.weaponOrder.size());
    int found = -1;
    // Searches the slots as a ring starting at the current one: with 5 slots and slot 3 in hand
    // the order is 3, 4, 0, 1, 2. An empty list never enters the loop, so the remainder by zero is
    // not reached.
    for (int step = 0; step < n && found < 0; ++step) {
        const int i = (inv.currentWeapon + step) % n;
        const WeaponBehavior* w = inv.weapon_at(i);
        if (w && w->haveWeapon && w->droppable) found = i;
    }
    // Nothing carried can go: the pickup would hand over a gun for nothing.
    if (found < 0) return false;
    // The chosen slot is kept in the public field as well, and only in this branch; dropping the
    // gun in hand leaves weaponToDrop unchanged.
    weaponToDrop = found;
    if (removeOnUse && !g.dropWillDupe) {
        inv.DropWeapon(weaponToDrop);
    } else if (WeaponBehavior* w = inv.weapon_at(weaponToDrop)) {
        w->haveWeapon = false;
        w->dropWillDupe = false;
    }
    return true;
}

void WeaponPickup::PickUpItem() {
    if (!weaponObj || !inventory_) find_weapon();
    WeaponBehavior* g = weapon();
    PlayerWeapons* inv = inventory_.get();
    if (!g || !inv) return;
    // A gun already carried turns into ammunition, provided there is room, the pickup goes and it
    // is not a melee weapon. A pickup that stays is refused here, so it cannot serve as an endless
    // ammunition source.
    if (g->haveWeapon) {
        if (g->ammo < g->maxAmmo && removeOnUse && !g->is_melee()) {
            // Grenades go through the shared stock so that profile and label follow. Other guns
            // gain one clip up to their limit: 80 rounds plus 30 with a limit of 90 gives 90.
            if (g->IsGarnade) rules::add_grenades(g->bulletsPerClip, inv, mission_manager());
            else g->ammo = std::min(g->ammo + g->bulletsPerClip, g->maxAmmo);
            remove_pickup();
        } else {
            refuse();
        }
        return;
    }
    // make_room has to be the last operand because it drops a gun as a side effect. It runs only
    // when the inventory is full and the new gun takes a slot.
    if (inv->totalWeapons >= inv->maxWeapons && g->addsToTotalWeaps && !make_room(*g, *inv)) {
        refuse();
        return;
    }
    g->haveWeapon = true;
    // Remembers that the source stays in the level. A later make_room reads this mark and discards
    // the gun instead of throwing out a second one.
    g->dropWillDupe = !removeOnUse;
    inv->start_select(g->weaponNumber);
    inv->UpdateTotalWeapons();
    remove_pickup();
}

// Counts down the life of a gun lying in the level, then removes it without a sound. With a start
// at 100 and a wait of 30 it goes on the first frame past 130. The loop reads startTime on every
// pass, so changing that field moves the end.
mf::Routine WeaponPickup::DestroyWeapon(float waitTime) {
    startTime = static_cast<float>(mf::now());
    timed_ = true;
    while (!(mf::now() - startTime > waitTime)) co_await mf::next_frame();
    timed_ = false;
    FreePooledObjects();
    mf::destroy(&object());
}

void WeaponPickup::FreePooledObjects() { rules::free_pooled_objects(object()); }

// ---------------------------------------------------------------------------
// Food and drink

// Food and drink differ in the meter alone; the editor sees the same fields in
// the same order with that one name changed.
namespace {
template <class Meal>
void reflect_meal(mf::TypeBuilder<Meal>& t, const char* amount_name, int Meal::*amount) {
    t.field("playerObj", &Meal::playerObj)
        .field("myTransform", &Meal::myTransform)
        .field("removeOnUse", &Meal::removeOnUse)
        .field("pickupSound", &Meal::pickupSound)
        .field("fullSound", &Meal::fullSound)
        .field(amount_name, amount)
        .field("healthToRestore", &Meal::healthToRestore)
        .field("FPSPlayerComponent", &Meal::FPSPlayerComponent)
        .method("PickUpItem", &Meal::PickUpItem, mf::expose_message)
        .method("FreePooledObjects", &Meal::FreePooledObjects, mf::expose_message);
}
}  // namespace

void FoodPickup::reflect(mf::TypeBuilder<FoodPickup>& t) { reflect_meal(t, "hungerToRemove", &FoodPickup::hungerToRemove); }

void FoodPickup::on_first_frame() { find_player(*this); }

void FoodPickup::PickUpItem() {
    // All three member pointers must belong to the same meter, or consume would test one meter and
    // lower another; DrinkPickup passes the matching thirst set.
    consume(*this, &FPSPlayer::hungerPoints, &FPSPlayer::UpdateHunger, &FPSPlayer::usePlayerHunger, hungerToRemove);
}

void FoodPickup::FreePooledObjects() { rules::free_pooled_objects(object()); }

void DrinkPickup::reflect(mf::TypeBuilder<DrinkPickup>& t) {
    reflect_meal(t, "thirstToRemove", &DrinkPickup::thirstToRemove);
}

void DrinkPickup::on_first_frame() { find_player(*this); }

void DrinkPickup::PickUpItem() {
    consume(*this, &FPSPlayer::thirstPoints, &FPSPlayer::UpdateThirst, &FPSPlayer::usePlayerThirst, thirstToRemove);
}

void DrinkPickup::FreePooledObjects() { rules::free_pooled_objects(object()); }

void register_pickup_types() {
    mf::register_type<HealthPickup>();
    mf::register_type<AmmoPickup>();
    mf::register_type<WeaponPickup>();
    mf::register_type<FoodPickup>();
    mf::register_type<DrinkPickup>();
}

}  // namespace game
