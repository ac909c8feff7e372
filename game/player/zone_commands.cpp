// The `zone` console command: what the surfaces and volumes are doing to the player.
#include <ostream>

#include <nlohmann/json.hpp>

#include "engine/console/command_text.hpp"
#include "engine/console/console.hpp"
#include "engine/core/object.hpp"
#include "engine/core/world.hpp"
#include "game/player/DamageZone.hpp"
#include "game/player/EdgeClimbTrigger.hpp"
#include "game/player/FPSRigidBodyWalker.hpp"
#include "game/player/Footsteps.hpp"
#include "game/player/Ladder.hpp"
#include "game/player/WaterZone.hpp"
#include "game/player/register.hpp"

namespace game {

namespace {

using nlohmann::json;

// Appends a name and kind for each live volume of type T with the player inside, keeping what
// earlier calls put in the array. T must offer live(), object(), playerInside() and zone_kind().
template <class T>
void add_volumes(const mf::World& w, json& out) {
    for (const T* v : w.find_all<T>())
        if (v->live() && v->playerInside()) out.push_back({{"name", v->object().name()}, {"kind", v->zone_kind()}});
}

// Takes a read-only snapshot of the walker, its footsteps and the zones. Every failure returns
// before the JSON is built, so a missing player or walker never yields a partial line.
bool cmd_zone(mf::CommandContext& c) {
    if (!c.args.empty()) return c.fail("usage: zone");
    mf::SceneObject* player = c.world.find("FPS Player");
    if (!player) return c.fail("no player: the scene has no object \"FPS Player\"");
    const FPSRigidBodyWalker* wk = player->get<FPSRigidBodyWalker>();
    if (!wk) return c.fail("\"FPS Player\" has no FPSRigidBodyWalker component");
    // Footsteps may be missing: surface is then an empty string, steps is 0 and lastStep is null,
    // so the set of keys stays the same.
    const Footsteps* steps = player->get<Footsteps>();
    bool underwater = false;
    // One zone with effectsState set is enough. This is separate from the walker's own belowWater
    // flag; both are printed.
    for (const WaterZone* z : c.world.find_all<WaterZone>()) underwater = underwater || z->effectsState;
    json volumes = json::array();
    // The order of these calls is the order of the kinds in `volumes`.
    add_volumes<Ladder>(c.world, volumes);
    add_volumes<EdgeClimbTrigger>(c.world, volumes);
    add_volumes<EdgeClimbTriggerActivate>(c.world, volumes);
    add_volumes<WaterZone>(c.world, volumes);
    add_volumes<DamageZone>(c.world, volumes);
    add_volumes<InstantDeathCollider>(c.world, volumes);
    // The walker rides a mover by being parented to it.
    const mf::SceneObject* ridden = wk->playerParented ? player->parent() : nullptr;
    json j;
    j["surface"] = steps ? steps->materialType : std::string();
    j["grounded"] = wk->grounded;
    j["climbing"] = wk->climbing;
    j["inWater"] = wk->inWater;
    j["swimming"] = wk->swimming;
    j["belowWater"] = wk->belowWater;
    j["holdingBreath"] = wk->holdingBreath;
    j["drowning"] = wk->drowning;
    j["underwater"] = underwater;
    j["volumes"] = volumes;
    // A parent alone is not reported: playerParented must be set too, otherwise the value is null.
    j["platform"] = ridden ? json(ridden->name()) : json(nullptr);
    j["steps"] = steps ? steps->stepsPlayed : 0;
    j["lastStep"] = steps && steps->stepsPlayed > 0
                        ? json{{"clip", steps->footStepClip.name}, {"volume", steps->volumeAmt}}
                        : json(nullptr);
    c.out << mf::console_text::tidy_floats(j).dump() << '\n';
    return true;
}

}  // namespace

void register_zone_commands(mf::Console& console) {
    console.add("zone", "  the surface under the player and the volumes acting on it, as one line of JSON", cmd_zone);
}

}  // namespace game
