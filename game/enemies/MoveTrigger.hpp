#pragma once
// MoveTrigger: an escort step. While the player stands in its volume it sends
// its NPC to `movePosition` (running or walking), says a line and wakes the
// next trigger of the chain; once the NPC has arrived it turns to the player
// and the trigger switches itself off. Its NPC leads the player: it follows
// the chain, not the player's use.
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/handle.hpp"
#include "engine/core/object.hpp"
#include "engine/core/types.hpp"

namespace game {

class AI;

class MoveTrigger : public mf::Component {
public:
    static constexpr const char* type_name = "MoveTrigger";
    static void reflect(mf::TypeBuilder<MoveTrigger>& t);

    mf::Handle<AI> npcToMove;
    mf::Handle<mf::SceneObject> movePosition;
    bool runToGoal = false;
    mf::Handle<MoveTrigger> nextMoveTrigger;
    bool isStartingTrigger = false;
    std::vector<mf::AssetRef> followSnds;
    float followVol = 0.7f;
    bool moved = false;
    bool rotated = false;

    void on_first_frame() override;
    void on_frame() override;
    void on_trigger_stay(mf::Collider& other) override;
};

}  // namespace game
