// Console commands of the hostages and the waves: `hostages` and `waves`.
#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/console/console.hpp"
#include "engine/core/world.hpp"
#include "game/enemies/Hostage.hpp"
#include "game/enemies/WaveManager.hpp"
#include "game/enemies/enemy_commands.hpp"

namespace game {

namespace {

using nlohmann::json;

// Two console commands that print the state of hostages and waves as one line of JSON each. Both
// refuse arguments, search the world with inactive components included, build an array and wrap it
// in an object with its totals. Floats pass through one rounding to three decimals that also turns
// negative zero into 0, so -0.0004 prints as 0.0.
double round3(float v) {
    const double r = std::round(static_cast<double>(v) * 1e3) / 1e3;
    return r == 0 ? 0.0 : r;
}

// A scene without hostages is not an error: it prints count 0 and an empty array, whereas
// cmd_waves fails when it finds no manager.
bool cmd_hostages(mf::CommandContext& c) {
    if (!c.args.empty()) return c.fail("usage: hostages");
    json list = json::array();
    for (const Hostage* h : c.world.find_all<Hostage>(true)) {
        list.push_back({{"name", h->object().name()},
                        {"state", h->state_name()},
                        {"behavior", h->behavior},
                        {"KillEnemies", h->KillEnemies},
                        {"TargetDistance", round3(h->TargetDistance)}});
    }
    json j;
    // Counted before the move below empties the list.
    j["count"] = list.size();
    j["hostages"] = std::move(list);
    c.out << j.dump() << "\n";
    return true;
}

bool cmd_waves(mf::CommandContext& c) {
    if (!c.args.empty()) return c.fail("usage: waves");
    // Only the first manager found is reported; a second one in the scene would not show up.
    WaveManager* m = c.world.find_first<WaveManager>(true);
    if (!m) return c.fail("no wave manager in the scene");
    json spawners = json::array();
    for (const auto& h : m->NpcSpawners) {
        NPCSpawner* s = h.get();
        if (!s) {
            // A spawner that is gone keeps its slot as null. The wave arrays are indexed by place
            // in NpcSpawners, so skipping it would shift the later entries against them.
            spawners.push_back(nullptr);
            continue;
        }
        spawners.push_back({{"name", s->object().name()},
                            {"paused", s->pauseSpawning},
                            {"spawnedNpcAmt", s->spawnedNpcAmt},
                            {"alive", s->active_npcs()}});
    }
    json j;
    j["waveNumber"] = m->waveNumber;
    j["waves"] = m->waves.size();
    j["phase"] = m->phase();
    j["countDown"] = round3(m->countDown);
    j["NpcsToSpawn"] = m->NpcsToSpawn;
    j["killedNpcs"] = m->killedNpcs;
    j["lastWave"] = m->lastWave;
    j["fxPlayed"] = m->fxPlayed;
    j["spawners"] = std::move(spawners);
    c.out << j.dump() << "\n";
    return true;
}

}  // namespace

// Called by register_enemy_commands; calling it separately as well would add both names twice.
void register_hostage_wave_commands(mf::Console& console) {
    console.add("hostages", "  the hostages as one line of JSON (name, state, behavior, KillEnemies, TargetDistance)",
                cmd_hostages);
    console.add("waves",
                "  the wave manager as one line of JSON (waveNumber, waves, phase, countDown, NpcsToSpawn, "
                "killedNpcs, lastWave, fxPlayed, spawners)",
                cmd_waves);
}

}  // namespace game
