/*
 * Starts the player at "Level" only if that object has no parent; a nested one is ignored.
 */
#include "game/mission/LevelZombieInfo.hpp"

#include "engine/core/world.hpp"
#include "game/mission/LevelStart.hpp"

namespace game {

void LevelZombieInfo::on_first_frame() {
    mf::World& w = mf::world();
    if (mf::SceneObject* level = w.find("Level"); level && !level->parent()) place_player_at_start(w, *level);
}

}  // namespace game
