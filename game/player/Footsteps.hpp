#pragma once
// Footsteps: surface-dependent step and landing sounds on the player. The
// walker tells it the surface under the player; the walking cycle calls
// FootstepSfx once per step.
#include <string>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/handle.hpp"
#include "engine/core/object.hpp"
#include "engine/core/types.hpp"
#include "engine/math/math.hpp"

namespace mf {
class AudioSource;
}

namespace game {

class FPSRigidBodyWalker;

class Footsteps : public mf::Component {
public:
    static constexpr const char* type_name = "Footsteps";
    static void reflect(mf::TypeBuilder<Footsteps>& t);

    using ClipList = std::vector<mf::AssetRef>;

    mf::Handle<FPSRigidBodyWalker> FPSWalkerComponent;
    mf::Handle<mf::SceneObject> playerObj;
    std::string materialType;  // tag of the surface under the player
    float volumeAmt = 1;
    mf::AssetRef footStepClip;  // last chosen clip
    int terrainIndex = 0;
    bool onTerrain = false;
    int dirtTerrainIndex1 = 0, dirtTerrainIndex2 = -1, dirtTerrainIndex3 = -1;
    float dirtStepVol = 1;
    ClipList dirtSteps;
    int stoneTerrainIndex1 = 0, stoneTerrainIndex2 = -1, stoneTerrainIndex3 = -1;
    float stoneStepVol = 1;
    ClipList stoneSteps;
    int grassTerrainIndex1 = 0, grassTerrainIndex2 = -1, grassTerrainIndex3 = -1;
    float grassStepVol = 1;
    ClipList grassSteps;
    int gravelTerrainIndex1 = 0, gravelTerrainIndex2 = -1, gravelTerrainIndex3 = -1;
    float gravelStepVol = 1;
    ClipList gravelSteps;
    int sandTerrainIndex1 = 0, sandTerrainIndex2 = -1, sandTerrainIndex3 = -1;
    float sandStepVol = 1;
    ClipList sandSteps;
    float defaultStepVol = 1;
    ClipList defaultSteps;
    float woodStepVol = 1;
    ClipList woodSteps;
    float metalStepVol = 1;
    ClipList metalSteps;
    float waterSoundVol = 1;
    ClipList waterSounds;
    float climbSoundVol = 1;
    ClipList climbSounds;
    float proneStepVol = 1;
    ClipList proneSteps;
    mf::AssetRef dirtLand;
    mf::AssetRef metalLand;
    mf::AssetRef woodLand;
    mf::AssetRef waterLand;
    mf::AssetRef stoneLand;
    float foliageRustleVol = 1;
    ClipList foliageRustles;
    mf::Handle<mf::AudioSource> aSource;

    // Steps actually played, for tests and the console.
    int stepsPlayed = 0;

    void on_first_frame() override;

    // Plays one step sound for the current surface.
    void FootstepSfx();

private:
    void ensure_source();
    // The list and volume for the current state; nullptr plays nothing.
    const ClipList* choose(float& volume);
    const ClipList* by_material(float& volume);
};

}  // namespace game
