#include "game/weapons/PlayerWeapons.hpp"

#include <cstddef>

#include "engine/core/reflect.hpp"
#include "engine/core/world.hpp"
#include "engine/render/camera.hpp"
#include "game/profile/PlayerPref.hpp"
#include "game/weapons/WeaponBehavior.hpp"

namespace game {

void PlayerWeapons::reflect(mf::TypeBuilder<PlayerWeapons>& t) {
    t.field("playerObj", &PlayerWeapons::playerObj)
        .field("cameraObj", &PlayerWeapons::cameraObj)
        .field("weaponOrder", &PlayerWeapons::weaponOrder)
        .field("firstWeapon", &PlayerWeapons::firstWeapon)
        .field("maxWeapons", &PlayerWeapons::maxWeapons)
        .field("backupWeapon", &PlayerWeapons::backupWeapon)
        .field("currentWeapon", &PlayerWeapons::currentWeapon)
        .field("switchTime", &PlayerWeapons::switchTime)
        .field("switching", &PlayerWeapons::switching)
        .field("CurrentWeaponBehaviorComponent", &PlayerWeapons::CurrentWeaponBehaviorComponent);
}

void PlayerWeapons::on_first_frame() {
    if (CurrentWeaponBehaviorComponent) return;
    // The weapon at firstWeapon, else the first weapon under the root, so
    // a rig with a single weapon needs no weapon order.
    const auto index = static_cast<std::size_t>(firstWeapon);
    if (firstWeapon >= 0 && index < weaponOrder.size()) {
        if (mf::SceneObject* w = weaponOrder[index].get()) {
            CurrentWeaponBehaviorComponent = w->get<WeaponBehavior>();
            currentWeapon = firstWeapon;
            PlayerPref::CurrentGunIndex = firstWeapon;
            PlayerPref::CurrentWeaponName = w->name();
        }
    }
    if (!CurrentWeaponBehaviorComponent) CurrentWeaponBehaviorComponent = object().in_children<WeaponBehavior>(true);
    show_only_weapon_in_hand();
}

// Only the weapon in hand is drawn; the others wait inactive under the root.
void PlayerWeapons::show_only_weapon_in_hand() {
    const WeaponBehavior* current = CurrentWeaponBehaviorComponent.get();
    if (!current) return;
    for (const mf::Handle<mf::SceneObject>& h : weaponOrder) {
        if (mf::SceneObject* w = h.get()) w->set_active(w == &current->object());
    }
    current->object().set_active(true);
}

void PlayerWeapons::on_after_frame() { follow_camera(); }

// After everything has moved the camera this frame, the weapon root follows,
// so the gun is drawn where the view is.
void PlayerWeapons::follow_camera() {
    const mf::Camera* cam = mf::main_camera(mf::world());
    if (!cam) return;
    object().transform().set_position(cam->object().transform().position());
}

}  // namespace game
