#pragma once
// Ladder: while the player stands in its volume the walker climbs; leaving it
// hands the player back to walking with a short pause before steps sound.
#include "engine/core/handle.hpp"
#include "engine/core/object.hpp"
#include "game/player/zone_volume.hpp"

namespace game {

class InputControl;

class Ladder : public ZoneVolume {
public:
    static constexpr const char* type_name = "Ladder";
    static void reflect(mf::TypeBuilder<Ladder>& t);

    mf::Handle<mf::SceneObject> playerObj;
    bool playClimbingAudio = true;
    mf::Handle<InputControl> InputComponent;

    const char* zone_kind() const override { return "ladder"; }

    void on_trigger_enter(mf::Collider& other) override;
    void on_trigger_stay(mf::Collider& other) override;
    void on_trigger_exit(mf::Collider& other) override;
};

}  // namespace game
