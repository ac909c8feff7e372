// WaveManager: the wave list, its checks at load and the one wave routine.
#include "game/enemies/WaveManager.hpp"

#include <cmath>

#include "engine/base/log.hpp"
#include "engine/core/reflect.hpp"
#include "engine/core/world.hpp"
#include "engine/render/camera.hpp"
#include "engine/scene/template.hpp"
#include "game/player/CameraControl.hpp"
#include "game/player/FPSPlayer.hpp"
#include "game/profile/PlayerPref.hpp"

namespace game {

namespace {

// Registration, start, stop and the running check all go by this one name. If one of them used
// another, begin_wave could leave an old routine running beside the new one.
constexpr const char* kRoutine = "StartWave";

float now_f() { return static_cast<float>(mf::now()); }

}  // namespace

void MultiDimensionalInt::reflect(mf::RecordBuilder<MultiDimensionalInt>& r) {
    r.field("NpcCounts", &MultiDimensionalInt::NpcCounts)
        .field("NpcLoads", &MultiDimensionalInt::NpcLoads)
        .field("NpcDelay", &MultiDimensionalInt::NpcDelay)
        .field("NpcTypes", &MultiDimensionalInt::NpcTypes);
}

void WaveManager::reflect(mf::TypeBuilder<WaveManager>& t) {
    t.field("FPSPlayerComponent", &WaveManager::FPSPlayerComponent)
        .field("NpcSpawners", &WaveManager::NpcSpawners)
        .field("waves", &WaveManager::waves)
        .field("warmupTime", &WaveManager::warmupTime)
        .field("startTime", &WaveManager::startTime)
        .field("countDown", &WaveManager::countDown)
        .field("NpcsToSpawn", &WaveManager::NpcsToSpawn)
        .field("killedNpcs", &WaveManager::killedNpcs)
        .field("waveNumber", &WaveManager::waveNumber)
        .field("waveStartFx", &WaveManager::waveStartFx)
        .field("waveEndFx", &WaveManager::waveEndFx)
        .field("asource", &WaveManager::asource)
        .field("fxPlayed", &WaveManager::fxPlayed)
        .field("fxPlayed2", &WaveManager::fxPlayed2)
        .field("lastWave", &WaveManager::lastWave)
        .method("begin_wave", &WaveManager::begin_wave, mf::expose_message)
        .routine(kRoutine, &WaveManager::StartWave);
}

void WaveManager::on_first_frame() {
    // The player is reached through the main camera's CameraControl. If a link is absent,
    // FPSPlayerComponent keeps its earlier value; when that is empty, waves still run and only the
    // bullet time at a wave's end is skipped.
    if (const mf::Camera* cam = mf::main_camera(mf::world()))
        if (const CameraControl* control = cam->object().get<CameraControl>())
            if (mf::SceneObject* player = control->playerObj.get()) FPSPlayerComponent = player->get<FPSPlayer>();
    if (!asource) {
        mf::AudioSource* src = object().add_component<mf::AudioSource>();
        src->spatial_blend = 0;
        asource = src;
    }
    if (!validate()) return;
    begin_wave();
}

// Climbs from this object through its parents to the nearest one made from a template and puts
// that template's path in front. The object path that follows is still this object's own, so a
// message names both the content to edit and the place in the scene.
std::string WaveManager::where() const {
    for (const mf::SceneObject* o = &object(); o; o = o->parent())
        if (const auto& tpl = o->source_template()) return tpl->path() + ": " + object().path();
    return object().path();
}

// Returns false only for an empty wave list. Other problems are logged and left as they are,
// because entry() applies the same limits when a wave is read; a rule changed in one place has to
// change in the other.
bool WaveManager::validate() {
    const std::string at = where() + ": WaveManager";
    if (waves.empty()) {
        mf::log_game_once(at + ".waves", at + ".waves is empty; no wave ever starts");
        return false;
    }
    const std::size_t n = NpcSpawners.size();
    for (std::size_t i = 0; i < n; ++i)
        if (!NpcSpawners[i])
            mf::log_game_once(at + ".NpcSpawners." + std::to_string(i),
                              at + ".NpcSpawners[" + std::to_string(i) + "] is missing; its column is skipped");
    for (std::size_t w = 0; w < waves.size(); ++w) {
        const MultiDimensionalInt& wave = waves[w];
        const std::string name = at + ".waves[" + std::to_string(w) + "] (wave " + std::to_string(w + 1) + ")";
        // Only lists that are too short are reported. With 3 spawners and 2 counts, the third
        // spawner makes nothing; extra entries beyond the spawners are never read.
        auto short_of = [&](const char* field, std::size_t have) {
            if (have < n)
                mf::log_game_once(name + field, name + "." + field + " has " + std::to_string(have) + " entries for " +
                                                    std::to_string(n) + " spawners; the rest make nothing");
        };
        short_of("NpcCounts", wave.NpcCounts.size());
        short_of("NpcLoads", wave.NpcLoads.size());
        short_of("NpcDelay", wave.NpcDelay.size());
        short_of("NpcTypes", wave.NpcTypes.size());
        for (std::size_t i = 0; i < n; ++i) {
            const std::string col = name + " spawner " + std::to_string(i);
            if (i < wave.NpcCounts.size() && wave.NpcCounts[i] < 0)
                mf::log_game_once(col + ".count", col + ": NpcCounts " + std::to_string(wave.NpcCounts[i]) +
                                                      " is negative; it makes nothing");
            const bool counted = i < wave.NpcCounts.size() && wave.NpcCounts[i] > 0;
            // Type, load and delay matter only where something would spawn, so a zero count is a
            // valid way to rest a spawner and logs nothing. A negative or absent count has been
            // reported by this point.
            if (!counted) continue;
            if (i < wave.NpcTypes.size() && !wave.NpcTypes[i])
                mf::log_game_once(col + ".type", col + ": NpcTypes has no template; it makes nothing");
            if (i < wave.NpcLoads.size() && wave.NpcLoads[i] < 1)
                mf::log_game_once(col + ".load", col + ": NpcLoads " + std::to_string(wave.NpcLoads[i]) +
                                                     " lets nothing live; it makes nothing");
            // isfinite turns away NaN and infinity, and the comparison turns away negative times.
            if (i < wave.NpcDelay.size() && !(std::isfinite(wave.NpcDelay[i]) && wave.NpcDelay[i] >= 0))
                mf::log_game_once(col + ".delay", col + ": NpcDelay is not a time; 0 is used");
        }
    }
    // Not a reason to return false: the countdown still runs and the routine still ends, but the
    // release step in StartWave requires this clip.
    if (waveStartFx.empty())
        mf::log_game_once(at + ".waveStartFx", at + ".waveStartFx is not set; its spawners are never released");
    return true;
}

// Both indexes count from 0, while waveNumber counts from 1, hence the waveNumber - 1 in
// StartWave. Anything out of range gives back a default entry.
WaveEntry WaveManager::entry(int wave, int spawner) const {
    WaveEntry e;
    if (wave < 0 || wave >= static_cast<int>(waves.size()) || spawner < 0) return e;
    const MultiDimensionalInt& w = waves[static_cast<std::size_t>(wave)];
    const auto i = static_cast<std::size_t>(spawner);
    // A wave that leaves a spawner out, or gives it nothing usable, has it make nothing.
    if (i >= w.NpcCounts.size() || i >= w.NpcLoads.size() || i >= w.NpcDelay.size() || i >= w.NpcTypes.size())
        return e;
    // A bad count, load or type drops the whole column, while a bad delay is only replaced by 0
    // further down. A count of 5 with a load of 0 therefore spawns nothing, but a count of 5 with
    // a delay of -1 spawns all five without a wait.
    if (w.NpcCounts[i] <= 0 || w.NpcLoads[i] < 1 || !w.NpcTypes[i]) return e;
    e.type = w.NpcTypes[i];
    e.count = w.NpcCounts[i];
    e.load = w.NpcLoads[i];
    e.delay = std::isfinite(w.NpcDelay[i]) && w.NpcDelay[i] >= 0 ? w.NpcDelay[i] : 0.f;
    return e;
}

// Entry point for the first wave, for each cleared wave and for outside messages. It does not
// choose the wave; StartWave moves waveNumber on, so every call that gets past the guard advances
// the list by one.
void WaveManager::begin_wave() {
    if (waves.empty() || !live()) return;
    // One routine at a time: a wave cleared before the last one's routine
    // ended must not count down twice or keep the start sound marked played.
    mf::world().scheduler().stop(*this, kRoutine);
    fxPlayed = false;
    mf::start(*this, kRoutine, StartWave());
}

void WaveManager::count_wave_kill(NPCSpawner&) {
    if (!live()) return;
    killedNpcs += 1;
    // Clearing the wave starts the next one at once. With 7 to spawn, the seventh kill does it; >=
    // keeps this working should the count ever pass the total.
    if (killedNpcs >= NpcsToSpawn) begin_wave();
}

void WaveManager::end_of_wave_step() {
    // Restarts the hold: StartWave does not begin counting down until hold_after_wave seconds
    // after this moment.
    startTime = now_f();
    // fxPlayed2 is cleared when a wave is released, so the end effect comes at most once per
    // release. Bullet time sits inside the same test, so without an end clip there is none.
    if (!waveEndFx.empty() && !fxPlayed2) {
        if (mf::AudioSource* src = asource.get(); src && PlayerPref::IsSoundOn) src->play_one_shot(waveEndFx, 1.f);
        if (FPSPlayer* p = FPSPlayerComponent.get())
            mf::start(*p, "ActivateBulletTime", p->ActivateBulletTime(end_bullet_time));
        fxPlayed2 = true;
    }
    lastWave = false;
}

// Picks the wave, loads the spawners while paused, then counts down and releases them. With three
// waves, waveNumber goes 0, 1, 2, 3 and then back to 1, so the list repeats without end. Moving
// from 0 to 1 normally skips the end-of-wave step, as no wave has been fought yet; the later
// moves, including the wrap, run it.
mf::Routine WaveManager::StartWave() {
    NpcsToSpawn = 0;
    killedNpcs = 0;
    countDown = warmupTime;
    const int count = static_cast<int>(waves.size());
    const int n = waveNumber;
    if (n < count) {
        waveNumber = n + 1;
        if (n + 1 >= 2 || lastWave) end_of_wave_step();
    } else if (n == count) {
        lastWave = true;
        waveNumber = 1;
        end_of_wave_step();
    } else {
        // Reached only when waveNumber is already past the list, for instance a value set through
        // the reflected field. It restarts at wave 1.
        waveNumber = 1;
        if (lastWave) end_of_wave_step();
    }

    const int spawners = static_cast<int>(NpcSpawners.size());
    for (int i = 0; i < spawners; ++i) {
        NPCSpawner* s = NpcSpawners[static_cast<std::size_t>(i)].get();
        if (!s) continue;  // a removed spawner sits the waves out
        mf::log("wave no  t ty[e    =  " + std::to_string(i) + "   " + std::to_string(spawners));
        const WaveEntry e = entry(waveNumber - 1, i);
        s->NPCTemplate = e.type;
        s->NpcsToSpawn = e.count;
        s->maxActiveNpcs = e.load;
        s->spawnDelay = e.delay;
        // Only spawners that still exist add to the total, because count_wave_kill waits for
        // exactly this many. Counts of 3 and 4 with a removed spawner between them give 7;
        // including the removed one would ask for kills that can't happen.
        NpcsToSpawn += e.count;
        // Stays paused until the countdown releases it, so no spawner starts early on the new
        // template and counts.
        s->pauseSpawning = true;
        s->spawnedNpcAmt = 0;
        s->huntPlayer = true;
        s->unlimitedSpawning = false;
    }

    for (;;) {
        // During the hold after a wave countDown stays at warmupTime, so the player gets the hold
        // and the full warm-up one after the other.
        if (now_f() > startTime + hold_after_wave) countDown -= mf::dt();
        // fxPlayed makes this a single release, since the loop keeps running with countDown below
        // zero. The spawners are released even when sound is off; the setting affects only the
        // clip.
        if (countDown <= 0 && !waveStartFx.empty() && !fxPlayed) {
            for (const auto& h : NpcSpawners)
                if (NPCSpawner* s = h.get()) s->pauseSpawning = false;
            fxPlayed = true;
            fxPlayed2 = false;
            if (mf::AudioSource* src = asource.get(); src && PlayerPref::IsSoundOn) src->play_one_shot(waveStartFx, 1.f);
        }
        // The routine lives on for release_linger seconds after zero, which is the time phase()
        // reports as "released". Clearing fxPlayed here leaves it ready for the next wave.
        if (countDown <= -release_linger) {
            fxPlayed = false;
            co_return;
        }
        // Yields once per pass, so each frame takes exactly one dt() from countDown. Without it
        // the loop would never hand control back.
        co_await mf::next_frame();
    }
}

bool WaveManager::routine_running() const { return mf::world().scheduler().is_running(*this, kRoutine); }

// The running check comes first because the timers mean something only while the routine lives.
// "fighting" therefore begins when the routine ends, a little after the spawners are let go. The
// hold test is the exact opposite of the one in StartWave and has to stay so, or "held" would not
// match the time the countdown stands still.
std::string WaveManager::phase() const {
    if (!routine_running()) return waveNumber == 0 ? "preparing" : "fighting";
    if (now_f() <= startTime + hold_after_wave) return "held";
    return countDown > 0 ? "counting" : "released";
}

}  // namespace game
