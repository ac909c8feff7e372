#pragma once
// WaveManager: turns a group of spawners into waves. Each wave gives every
// spawner its template, count, limit of living NPCs and delay; a warm-up
// countdown precedes it, a sound marks its start and its end, and its last
// death brings one second of bullet time. After the last wave comes the first.
// The manager owns the one routine that prepares and releases a wave, so a
// wave cleared while the previous routine still runs cannot start a second.
#include <string>
#include <vector>

#include "engine/audio/audio_source.hpp"
#include "engine/core/component.hpp"
#include "engine/core/handle.hpp"
#include "engine/core/routine.hpp"
#include "engine/core/types.hpp"
#include "game/enemies/NPCSpawner.hpp"

namespace game {

class FPSPlayer;

// One wave; every array is indexed by the spawner's place in the manager's list.
struct MultiDimensionalInt {
    static constexpr const char* type_name = "MultiDimensionalInt";
    std::vector<int> NpcCounts;
    std::vector<int> NpcLoads;
    std::vector<float> NpcDelay;
    std::vector<mf::TemplateRef> NpcTypes;
    static void reflect(mf::RecordBuilder<MultiDimensionalInt>& r);
};

// What one spawner does in one wave, after the checks made at load.
struct WaveEntry {
    mf::TemplateRef type;
    int count = 0;  // 0 when the wave's entry is missing or unusable
    int load = 0;
    float delay = 0;
};

class WaveManager : public mf::Component, public WaveKills {
public:
    static constexpr const char* type_name = "WaveManager";
    static void reflect(mf::TypeBuilder<WaveManager>& t);

    // Held after a wave's end before the countdown runs, and how long the
    // released routine lingers below zero.
    static constexpr double hold_after_wave = 3;
    static constexpr float release_linger = 2.75f;
    static constexpr float end_bullet_time = 1;

    mf::Handle<FPSPlayer> FPSPlayerComponent;
    std::vector<mf::Handle<NPCSpawner>> NpcSpawners;
    std::vector<MultiDimensionalInt> waves;
    float warmupTime = 30;
    float startTime = -512;
    float countDown = 0;
    int NpcsToSpawn = 0;
    int killedNpcs = 0;
    int waveNumber = 0;
    mf::AssetRef waveStartFx;
    mf::AssetRef waveEndFx;
    mf::Handle<mf::AudioSource> asource;
    bool fxPlayed = false;
    bool fxPlayed2 = false;
    bool lastWave = false;

    void on_first_frame() override;

    // Prepares the next wave: stops a routine still running and starts the
    // one the manager owns.
    void begin_wave();
    mf::Routine StartWave();
    // A spawner's NPC died or went.
    void count_wave_kill(NPCSpawner& spawner) override;

    // Spawner i's part in wave w (0-based); count 0 for anything missing.
    WaveEntry entry(int wave, int spawner) const;
    // Logs every fault of the wave list once, naming the file and the wave;
    // false when there is nothing to run.
    bool validate();
    // "preparing", "held", "counting", "released" or "fighting".
    std::string phase() const;
    bool routine_running() const;

private:
    void end_of_wave_step();
    // The content file this manager was built from, for messages.
    std::string where() const;
};

}  // namespace game
