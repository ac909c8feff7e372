/*
 * Plays one step sound per call, choosing the clip list from the walker's posture first and from
 * the surface material second. FootstepSfx makes sure its references and audio source exist, asks
 * choose for a list and a volume, picks a random clip and plays it as a one-shot. The chosen clip
 * and volume stay in footStepClip and volumeAmt, since a later step with no list may replay them
 * when onTerrain is set. The walker is only read here, so its flags must be current when a step is
 * requested.
 */
#include "game/player/Footsteps.hpp"

#include "engine/audio/audio_source.hpp"
#include "engine/core/reflect.hpp"
#include "engine/core/world.hpp"
#include "engine/math/rng.hpp"
#include "game/player/FPSRigidBodyWalker.hpp"
#include "game/profile/PlayerPref.hpp"

namespace game {

namespace {
// Steps are silent for a moment after landing; the landing sound covers it.
constexpr double kQuietAfterLanding = 0.3;

// Returns a pointer into the list itself, so it holds only while that list is unchanged. Null
// means the list is empty, which is tested first because there would be no valid index to draw.
// The draw relies on the upper bound being left out: three clips give 0, 1 or 2.
const mf::AssetRef* pick(const Footsteps::ClipList& clips) {
    if (clips.empty()) return nullptr;
    const int i = mf::game_rng().range(0, static_cast<int>(clips.size()));
    return &clips[static_cast<std::size_t>(i)];
}
}  // namespace

void Footsteps::reflect(mf::TypeBuilder<Footsteps>& t) {
    // Each name is a string apart from the member pointer, so renaming a member leaves the
    // registered name as it was, and editing the string changes it.
    t.field("FPSWalkerComponent", &Footsteps::FPSWalkerComponent)
        .field("playerObj", &Footsteps::playerObj)
        .field("materialType", &Footsteps::materialType)
        .field("volumeAmt", &Footsteps::volumeAmt)
        .field("footStepClip", &Footsteps::footStepClip)
        .field("terrainIndex", &Footsteps::terrainIndex)
        .field("onTerrain", &Footsteps::onTerrain)
        .field("dirtTerrainIndex1", &Footsteps::dirtTerrainIndex1)
        .field("dirtTerrainIndex2", &Footsteps::dirtTerrainIndex2)
        .field("dirtTerrainIndex3", &Footsteps::dirtTerrainIndex3)
        .field("dirtStepVol", &Footsteps::dirtStepVol)
        .field("dirtSteps", &Footsteps::dirtSteps)
        .field("stoneTerrainIndex1", &Footsteps::stoneTerrainIndex1)
        .field("stoneTerrainIndex2", &Footsteps::stoneTerrainIndex2)
        .field("stoneTerrainIndex3", &Footsteps::stoneTerrainIndex3)
        .field("stoneStepVol", &Footsteps::stoneStepVol)
        .field("stoneSteps", &Footsteps::stoneSteps)
        .field("grassTerrainIndex1", &Footsteps::grassTerrainIndex1)
        .field("grassTerrainIndex2", &Footsteps::grassTerrainIndex2)
        .field("grassTerrainIndex3", &Footsteps::grassTerrainIndex3)
        .field("grassStepVol", &Footsteps::grassStepVol)
        .field("grassSteps", &Footsteps::grassSteps)
        .field("gravelTerrainIndex1", &Footsteps::gravelTerrainIndex1)
        .field("gravelTerrainIndex2", &Footsteps::gravelTerrainIndex2)
        .field("gravelTerrainIndex3", &Footsteps::gravelTerrainIndex3)
        .field("gravelStepVol", &Footsteps::gravelStepVol)
        .field("gravelSteps", &Footsteps::gravelSteps)
        .field("sandTerrainIndex1", &Footsteps::sandTerrainIndex1)
        .field("sandTerrainIndex2", &Footsteps::sandTerrainIndex2)
        .field("sandTerrainIndex3", &Footsteps::sandTerrainIndex3)
        .field("sandStepVol", &Footsteps::sandStepVol)
        .field("sandSteps", &Footsteps::sandSteps)
        .field("defaultStepVol", &Footsteps::defaultStepVol)
        .field("defaultSteps", &Footsteps::defaultSteps)
        .field("woodStepVol", &Footsteps::woodStepVol)
        .field("woodSteps", &Footsteps::woodSteps)
        .field("metalStepVol", &Footsteps::metalStepVol)
        .field("metalSteps", &Footsteps::metalSteps)
        .field("waterSoundVol", &Footsteps::waterSoundVol)
        .field("waterSounds", &Footsteps::waterSounds)
        .field("climbSoundVol", &Footsteps::climbSoundVol)
        .field("climbSounds", &Footsteps::climbSounds)
        .field("proneStepVol", &Footsteps::proneStepVol)
        .field("proneSteps", &Footsteps::proneSteps)
        .field("dirtLand", &Footsteps::dirtLand)
        .field("metalLand", &Footsteps::metalLand)
        .field("woodLand", &Footsteps::woodLand)
        .field("waterLand", &Footsteps::waterLand)
        .field("stoneLand", &Footsteps::stoneLand)
        .field("foliageRustleVol", &Footsteps::foliageRustleVol)
        .field("foliageRustles", &Footsteps::foliageRustles)
        .field("aSource", &Footsteps::aSource)
        .field("stepsPlayed", &Footsteps::stepsPlayed);
    t.method("FootstepSfx", &Footsteps::FootstepSfx);
}

void Footsteps::on_first_frame() { ensure_source(); }

// The walking cycle may ask for a step before this component's first frame.
void Footsteps::ensure_source() {
    // Each reference is filled only if still unset, so values assigned beforehand are kept and
    // repeated calls add no second source.
    if (!playerObj) playerObj = object().handle();
    if (!FPSWalkerComponent) FPSWalkerComponent = object().get<FPSRigidBodyWalker>();
    if (aSource) return;
    // A source of our own, added after the player's others so their order stays.
    mf::AudioSource* src = object().add_component<mf::AudioSource>();
    // A blend of 0 makes the sound flat rather than placed in the world, so the player's own steps
    // do not shift with the listener.
    src->spatial_blend = 0;
    src->play_on_awake = false;
    aSource = src;
}

void Footsteps::FootstepSfx() {
    // Tested before anything else, so with sound off a call creates no source, remembers no clip
    // and leaves stepsPlayed alone.
    if (!PlayerPref::IsSoundOn) return;
    ensure_source();
    // A placeholder: choose sets the volume on every path that returns a list, and without a list
    // this value is not used.
    float volume = 1;
    const ClipList* list = choose(volume);
    const mf::AssetRef* clip = nullptr;
    if (list) {
        clip = pick(*list);
        // Leaving before the assignments below keeps the previous clip and volume for a later
        // repeat.
        if (!clip) return;  // a surface with no clips stays silent
        footStepClip = *clip;
        volumeAmt = volume;
    } else if (onTerrain && !footStepClip.empty()) {
        // No terrain in this engine: on "terrain" the last step clip repeats.
        clip = &footStepClip;
    }
    if (!clip) return;
    mf::AudioSource* src = aSource.get();
    if (!src) return;
    src->play_one_shot(*clip, volumeAmt);
    // Counts steps handed to the source; the early returns above do not reach it.
    ++stepsPlayed;
}

// The order of the tests is the priority: a prone player in water gets proneSteps, and a climbing
// one in water gets climbSounds. Null means no list was chosen, and the caller then decides
// whether to repeat the last clip. Without a walker the posture tests are skipped and the surface
// alone decides.
const Footsteps::ClipList* Footsteps::choose(float& volume) {
    const FPSRigidBodyWalker* walker = FPSWalkerComponent.get();
    if (walker) {
        if (walker->prone) {
            volume = proneStepVol;
            return &proneSteps;
        }
        if (walker->climbing) {
            volume = climbSoundVol;
            return &climbSounds;
        }
        if (walker->inWater) {
            // Held breath halves the level, so a waterSoundVol of 0.8 would play at 0.4.
            volume = walker->holdingBreath ? waterSoundVol * 0.5f : waterSoundVol;
            return &waterSounds;
        }
        // Comes after the water test, so a swimmer off the ground has already got a list. After a
        // landing at 10.0, a step at 10.2 is 0.2 in and gets none, while one at 10.4 passes.
        if (!walker->grounded || mf::now() - walker->landStartTime < kQuietAfterLanding) return nullptr;
    }
    if (onTerrain) return nullptr;
    return by_material(volume);
}

// Does not return null, though the list it points to may be empty; FootstepSfx handles that case.
const Footsteps::ClipList* Footsteps::by_material(float& volume) {
    struct Surface {
        const char* tag;
        float Footsteps::*vol;
        ClipList Footsteps::*clips;
    };
    // The table holds pointers to members, not values, so one static copy serves every instance
    // and later changes to volumes or clips are seen. A new surface needs its row here as well as
    // its two fields.
    static constexpr Surface surfaces[] = {
        {"Metal", &Footsteps::metalStepVol, &Footsteps::metalSteps},
        {"Stone", &Footsteps::stoneStepVol, &Footsteps::stoneSteps},
        {"Dirt", &Footsteps::dirtStepVol, &Footsteps::dirtSteps},
        {"Gravel", &Footsteps::gravelStepVol, &Footsteps::gravelSteps},
        {"Sand", &Footsteps::sandStepVol, &Footsteps::sandSteps},
        {"Grass", &Footsteps::grassStepVol, &Footsteps::grassSteps},
        {"Wood", &Footsteps::woodStepVol, &Footsteps::woodSteps},
    };
    for (const Surface& s : surfaces) {
        if (materialType == s.tag) {
            // The member pointers are applied to this instance. "Gravel" fails the first three
            // rows, matches the fourth, sets volume to gravelStepVol and returns the address of
            // gravelSteps.
            volume = this->*s.vol;
            return &(this->*s.clips);
        }
    }
    // A material that matches no row ends up here, so an unknown tag still gets a list.
    volume = defaultStepVol;
    return &defaultSteps;
}

}  // namespace game
