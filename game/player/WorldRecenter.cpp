/*
 * Makes the time of the last shift available to reflection by name.
 */
#include "game/player/WorldRecenter.hpp"

#include "engine/core/reflect.hpp"

namespace game {

void WorldRecenter::reflect(mf::TypeBuilder<WorldRecenter>& t) {
    t.field("lastRecenterTime", &WorldRecenter::lastRecenterTime);
}

}  // namespace game
