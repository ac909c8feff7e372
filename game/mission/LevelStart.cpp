// The level set-up's hand-over of the player and the shared level build.
#include "game/mission/LevelStart.hpp"

#include <vector>

#include "engine/core/error.hpp"
#include "engine/core/world.hpp"
#include "engine/physics/rigidbody.hpp"
#include "engine/scene/template.hpp"
#include "game/enemies/AI.hpp"
#include "game/module.hpp"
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

mf::SceneObject* build_level(mf::World& world, const mf::Template& tpl, std::string* error) {
    // Built asleep: its NPCs start on enabling and need the navmesh, which the
    // hooks bake from the level's live geometry, so they wake last.
    mf::SceneObject& holder = world.create_object("Level Holder");
    holder.set_active(false);
    mf::SceneObject* level = world.instantiate(tpl, &holder);
    if (!level) {
        world.destroy(&holder);
        mf::set_error(error, "the level could not be built");
        return nullptr;
    }
    std::vector<mf::SceneObject*> npcs;
    for (AI* ai : level->all_in_children<AI>(true)) {
        if (!ai->object().active_self()) continue;
        ai->object().set_active(false);
        npcs.push_back(&ai->object());
    }
    level->set_parent(nullptr);
    world.destroy(&holder);
    for (const LevelBuiltHook& hook : module().level_built) hook(world, *level);
    for (mf::SceneObject* npc : npcs) npc->set_active(true);
    return level;
}

}  // namespace game
