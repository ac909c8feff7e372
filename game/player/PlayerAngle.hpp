#pragma once
// PlayerAngle: marker on a spawn point. Its PlayerLookRation.y is the start
// yaw handed to SmoothMouseLook.setrotation; minimumX/maximumX are the level's
// horizontal look limits.
#include "engine/core/component.hpp"
#include "engine/math/math.hpp"

namespace game {

class PlayerAngle : public mf::Component {
public:
    static constexpr const char* type_name = "PlayerAngle";
    static void reflect(mf::TypeBuilder<PlayerAngle>& t);

    float minimumX = -360;
    float maximumX = 360;
    mf::Vec3 PlayerLookRation{0.f};
};

// Kept so level data that names it still loads; it does nothing.
class SetFPSAngle : public mf::Component {
public:
    static constexpr const char* type_name = "SetFPSAngle";
    static void reflect(mf::TypeBuilder<SetFPSAngle>& t);
};

}  // namespace game
