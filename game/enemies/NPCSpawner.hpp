#pragma once
// NPCSpawner: creates NPCs from a template at its own place, keeping at most
// `maxActiveNpcs` of them alive, one at most every `spawnDelay` seconds,
// until `NpcsToSpawn` when spawning is limited and never past the mission's
// enemy count (which a level's leveleditor sets; without one nothing spawns). Each NPC it made that dies, or is destroyed without dying,
// frees its slot and counts toward the wave in progress.
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/handle.hpp"
#include "engine/core/object.hpp"
#include "engine/core/types.hpp"

namespace game {

class AI;
class NPCSpawner;
class WaypointGroup;

// What a wave manager offers the spawners it drives: every NPC a spawner made
// that dies or goes counts toward the wave in progress.
class WaveKills {
public:
    virtual void count_wave_kill(NPCSpawner& spawner) = 0;

protected:
    ~WaveKills() = default;
};

class NPCSpawner : public mf::Component {
public:
    static constexpr const char* type_name = "NPCSpawner";
    static void reflect(mf::TypeBuilder<NPCSpawner>& t);

    mf::TemplateRef NPCTemplate;
    float spawnDelay = 30;
    float spawnTime = -1024;
    mf::Handle<mf::SceneObject> NPCInstance;
    std::vector<mf::Handle<AI>> Npcs;  // living NPCs made here
    mf::Handle<WaypointGroup> waypointGroup;
    int firstWaypoint = 1;
    bool unlimitedSpawning = true;
    bool huntPlayer = false;
    int maxActiveNpcs = 3;
    int NpcsToSpawn = 5;
    int spawnedNpcAmt = 0;
    bool pauseSpawning = false;
    mf::Handle<mf::SceneObject> WaveManager;  // its WaveKills component hears of each NPC gone

    void on_first_frame() override;
    void on_frame() override;

    void Spawn(const mf::TemplateRef& NpcTemplate);
    void UnregisterSpawnedNPC(const AI* NpcAI);

    // Living NPCs made here (after dropping the gone ones).
    int active_npcs();
    // NPCs made here that died or went: what the wave counts.
    int npcs_gone() const { return npcs_gone_; }

private:
    void prune();
    void count_gone();
    // The mission's enemy count leaves room for one more.
    bool mission_allows_more() const;

    mf::Handle<mf::SceneObject> playerObj;
    bool has_level_ = false;
    bool boss_level_ = false;
    int npcs_gone_ = 0;
};

}  // namespace game
