/*
 * Looks up both the start point and the player before touching either, then resets body, look and
 * camera so that motion from before the jump does not carry over.
 */
#include "game/mission/LevelStart.hpp"

#include "engine/core/world.hpp"
#include "engine/physics/rigidbody.hpp"
#include "game/player/CameraControl.hpp"
#include "game/player/PlayerAngle.hpp"
#include "game/player/SmoothMouseLook.hpp"

namespace game {

bool place_player_at_start(mf::World& world, mf::SceneObject& level) {
    mf::SceneObject* start = level.find_path("PlayerPosition");
    mf::SceneObject* player = world.find("FPS Player");
    if (!start || !player) return false;
    player->transform().set_position(start->transform().position());
    player->transform().set_rotation(start->transform().rotation());
    if (auto* body = player->get<mf::Rigidbody>()) body->set_velocity(mf::Vec3(0.f));

    // PlayerAngle takes priority over the start point's own rotation: with PlayerLookRation.y at
    // 90 the look gets 90 even if the start point faces 0.
    const PlayerAngle* angle = start->get<PlayerAngle>();
    const float yaw = angle ? angle->PlayerLookRation.y : mf::euler_from_quat(start->transform().rotation()).y;
    if (mf::SceneObject* pivot = world.find("FPS Camera")) {
        if (auto* look = pivot->get<SmoothMouseLook>()) {
            look->setrotation(yaw);
            // Without a PlayerAngle the look keeps the yaw limits it already had.
            if (angle) {
                look->minimumX = angle->minimumX;
                look->maximumX = angle->maximumX;
            }
            look->playerMovedTime = mf::now();
        }
    }
    // The camera jumps with the player instead of gliding across the level.
    if (mf::SceneObject* cam = world.find("Main Camera")) {
        if (auto* control = cam->get<CameraControl>()) control->movingTime = mf::now();
    }
    return true;
}

}  // namespace game
