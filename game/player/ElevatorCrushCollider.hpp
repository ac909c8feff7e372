#pragma once
// ElevatorCrushCollider: the trigger slab under an elevator car. A player
// caught under the descending car takes one lethal hit and one squish; the
// slab re-arms only once the player has left it more than a second after.
#include "engine/core/component.hpp"
#include "engine/core/reflect.hpp"
#include "engine/core/types.hpp"

namespace mf {
class Collider;
}

namespace game {

class ElevatorCrushCollider : public mf::Component {
public:
    static constexpr const char* type_name = "ElevatorCrushCollider";
    static void reflect(mf::TypeBuilder<ElevatorCrushCollider>& t);

    mf::AssetRef squishSnd;
    bool fxPlayed = false;  // dealt and not yet re-armed
    float crushTime = 0;    // when the last crush was dealt

    void on_trigger_enter(mf::Collider& other) override;
    void on_trigger_exit(mf::Collider& other) override;
};

}  // namespace game
