#pragma once
// NPCRegistry: the list of living NPCs on the scene object "NPC Manager".
// Empty until the enemies exist; the player only needs to find it.
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/handle.hpp"
#include "engine/core/object.hpp"

namespace game {

class FPSRigidBodyWalker;

class NPCRegistry : public mf::Component {
public:
    static constexpr const char* type_name = "NPCRegistry";
    static void reflect(mf::TypeBuilder<NPCRegistry>& t);

    std::vector<mf::Handle<mf::SceneObject>> Npcs;  // living NPCs
    mf::Handle<mf::SceneObject> playerObj;
    mf::Handle<FPSRigidBodyWalker> FPSWalker;
    float nearestNpcDist = 0;
    float NpcDist = 0;
    float playerDist = 0;
    float playerDistMod = 0;

    void on_first_frame() override;
};

}  // namespace game
