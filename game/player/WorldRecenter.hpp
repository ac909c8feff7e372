#pragma once
// WorldRecenter: shifts the world back toward the origin on large levels.
// Only the time of the last shift exists yet; the camera snaps after it.
#include "engine/core/component.hpp"

namespace game {

class WorldRecenter : public mf::Component {
public:
    static constexpr const char* type_name = "WorldRecenter";
    static void reflect(mf::TypeBuilder<WorldRecenter>& t);

    float lastRecenterTime = -10;  // long ago, so nothing snaps at the start
};

}  // namespace game
