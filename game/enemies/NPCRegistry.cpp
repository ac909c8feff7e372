/*
 * Exposes the registry's fields to scene data and fills the player links on the first frame. The
 * player comes from the main camera's CameraControl and the walker from the player, so the two
 * lookups must keep this order.
 */
#include "game/enemies/NPCRegistry.hpp"

#include "engine/core/reflect.hpp"
#include "engine/core/world.hpp"
#include "engine/render/camera.hpp"
#include "game/player/CameraControl.hpp"
#include "game/player/FPSRigidBodyWalker.hpp"

namespace game {

void NPCRegistry::reflect(mf::TypeBuilder<NPCRegistry>& t) {
    t.field("Npcs", &NPCRegistry::Npcs)
        .field("playerObj", &NPCRegistry::playerObj)
        .field("FPSWalker", &NPCRegistry::FPSWalker)
        .field("nearestNpcDist", &NPCRegistry::nearestNpcDist)
        .field("NpcDist", &NPCRegistry::NpcDist)
        .field("playerDist", &NPCRegistry::playerDist)
        .field("playerDistMod", &NPCRegistry::playerDistMod);
}

// The player is the one the main camera follows.
void NPCRegistry::on_first_frame() {
    // A link set in the scene is kept. Without a camera or a CameraControl it stays empty.
    if (!playerObj) {
        const mf::Camera* cam = mf::main_camera(mf::world());
        const CameraControl* control = cam ? cam->object().get<CameraControl>() : nullptr;
        if (control) playerObj = control->playerObj;
    }
    if (!FPSWalker) {
        if (mf::SceneObject* player = playerObj.get()) FPSWalker = player->get<FPSRigidBodyWalker>();
    }
}

}  // namespace game
