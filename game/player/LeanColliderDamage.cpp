/*
 * Passes damage taken by this collider on to the player's FPSPlayer; the component keeps no health
 * of its own.
 */
#include "game/player/LeanColliderDamage.hpp"

#include "engine/core/world.hpp"
#include "engine/render/camera.hpp"
#include "game/player/CameraControl.hpp"
#include "game/player/FPSPlayer.hpp"

namespace game {

void LeanColliderDamage::reflect(mf::TypeBuilder<LeanColliderDamage>& t) {
    t.field("FPSPlayerComponent", &LeanColliderDamage::FPSPlayerComponent)
        .method("ApplyDamage", &LeanColliderDamage::ApplyDamage, mf::expose_message);
}

void LeanColliderDamage::on_first_frame() {
    // The route goes through the camera's CameraControl to playerObj; a gap anywhere leaves the
    // handle for the parent search below.
    if (mf::Camera* cam = mf::main_camera(mf::world()))
        if (const CameraControl* cc = cam->object().get<CameraControl>())
            if (mf::SceneObject* player = cc->playerObj.get()) FPSPlayerComponent = player->get<FPSPlayer>();
    // Without a camera rig the collider still belongs to the player above it.
    if (!FPSPlayerComponent) FPSPlayerComponent = object().in_parent<FPSPlayer>();
}

void LeanColliderDamage::ApplyDamage(float damage) {
    // Damage is dropped when no player was found.
    if (FPSPlayer* p = FPSPlayerComponent.get()) p->ApplyDamage(damage, {}, false);
}

}  // namespace game
