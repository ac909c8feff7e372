// The movers console command: every platform and elevator with where it is,
// which way it goes and whether it carries the player, and every crush slab.
#include <ostream>

#include <nlohmann/json.hpp>

#include "engine/console/command_text.hpp"
#include "engine/console/console.hpp"
#include "engine/core/object.hpp"
#include "engine/core/world.hpp"
#include "game/player/ElevatorCrushCollider.hpp"
#include "game/player/MovingPlatform.hpp"
#include "game/player/register.hpp"

namespace game {

namespace {

using mf::CommandContext;
using nlohmann::json;

// Platforms and elevators share this builder through their common Component base, so the caller
// passes direction and speed, which that base does not offer.
json mover_entry(const mf::Component& m, const char* kind, float direction, float speed, const mf::SceneObject* player) {
    const mf::Vec3 p = m.object().transform().position();
    // Compares addresses: the entry is true only for the very mover that mover_ridden returns for
    // the player, and false for every mover when there is no player.
    const bool carrying = player && mover_ridden(*player) == &m;
    return {{"name", m.object().name()},
            {"kind", kind},
            {"position", json::array({p.x, p.y, p.z})},
            {"direction", direction},
            {"speed", speed},
            {"carrying", carrying}};
}

bool cmd_movers(CommandContext& c) {
    if (!c.args.empty()) return c.fail("usage: movers");
    // A level without a player is no error here; the list still prints, with carrying false
    // throughout.
    const mf::SceneObject* player = c.world.find("FPS Player");
    // Starts as an explicit array so that a level without movers prints [] and not null.
    json movers = json::array();
    for (const MovingPlatform* m : c.world.find_all<MovingPlatform>())
        movers.push_back(mover_entry(*m, "platform", m->direction, m->speed, player));
    for (const MovingElevator* m : c.world.find_all<MovingElevator>())
        movers.push_back(mover_entry(*m, "elevator", m->direction, m->speed, player));
    json crush = json::array();
    // A slab reads as armed until its fxPlayed flag is set.
    for (const ElevatorCrushCollider* k : c.world.find_all<ElevatorCrushCollider>())
        crush.push_back({{"name", k->object().name()}, {"armed", !k->fxPlayed}, {"crushTime", k->crushTime}});
    c.out << mf::console_text::tidy_floats(json{{"movers", movers}, {"crush", crush}}).dump() << '\n';
    return true;
}

}  // namespace

void register_mover_commands(mf::Console& console) {
    console.add("movers",
                "  platforms and elevators (name, kind, position, direction, speed, carrying) and crush slabs "
                "(name, armed, crushTime) as one line of JSON",
                cmd_movers);
}

}  // namespace game
