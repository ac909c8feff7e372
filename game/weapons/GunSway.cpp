// GunSway: the weapon holder follows the camera's turn.
#include "game/weapons/GunSway.hpp"

#include "engine/core/reflect.hpp"
#include "engine/core/world.hpp"
#include "engine/render/camera.hpp"

namespace game {

void GunSway::reflect(mf::TypeBuilder<GunSway>& t) {
    t.field("cameraObj", &GunSway::cameraObj)
        .field("playerObj", &GunSway::playerObj)
        .field("dampSpeed", &GunSway::dampSpeed)
        .field("swingAmt", &GunSway::swingAmt)
        .field("swingSpeed", &GunSway::swingSpeed)
        .field("gunBobRoll", &GunSway::gunBobRoll)
        .field("gunBobYaw", &GunSway::gunBobYaw)
        .field("swayAmount", &GunSway::swayAmount)
        .field("swayVal", &GunSway::swayVal)
        .field("rollSwayAmount", &GunSway::rollSwayAmount)
        .field("dzAiming", &GunSway::dzAiming)
        .field("localSide", &GunSway::localSide)
        .field("localRaise", &GunSway::localRaise);
    // After the camera has turned (-10), before the weapons read their direction.
    t.order(-5);
}

void GunSway::on_frame() {
    const mf::SceneObject* cam = cameraObj.get();
    if (!cam) {
        const mf::Camera* main = mf::main_camera(mf::world());
        if (!main) return;
        cam = &main->object();
    }
    object().transform().set_rotation(cam->transform().rotation());
}

}  // namespace game
