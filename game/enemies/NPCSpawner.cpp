// NPCSpawner: limits, creation and the bookkeeping of the NPCs it made.
#include "game/enemies/NPCSpawner.hpp"

#include <algorithm>

#include "engine/base/log.hpp"
#include "engine/core/reflect.hpp"
#include "engine/core/world.hpp"
#include "engine/render/camera.hpp"
#include "game/enemies/AI.hpp"
#include "game/enemies/WaypointGroup.hpp"
#include "game/mission/leveleditor.hpp"
#include "game/player/CameraControl.hpp"
#include "game/profile/PlayerPref.hpp"

namespace game {

namespace {

// Produces NPCs at the spawner's own place and keeps account of them. on_first_frame has to run
// before Spawn can succeed, since it finds the level data and the player. on_frame then checks the
// spawner's own limits and delay, and Spawn checks the mission's count, which all spawners share
// through PlayerPref. A new NPC is configured under an inactive holder and started last. NPCs
// leave the list through UnregisterSpawnedNPC or prune, and both report the loss to the wave
// manager through count_gone.
float now_f() { return static_cast<float>(mf::now()); }

}  // namespace

void NPCSpawner::reflect(mf::TypeBuilder<NPCSpawner>& t) {
    t.field("NPCTemplate", &NPCSpawner::NPCTemplate)
        .field("spawnDelay", &NPCSpawner::spawnDelay)
        .field("spawnTime", &NPCSpawner::spawnTime)
        .field("NPCInstance", &NPCSpawner::NPCInstance)
        .field("Npcs", &NPCSpawner::Npcs)
        .field("waypointGroup", &NPCSpawner::waypointGroup)
        .field("firstWaypoint", &NPCSpawner::firstWaypoint)
        .field("unlimitedSpawning", &NPCSpawner::unlimitedSpawning)
        .field("huntPlayer", &NPCSpawner::huntPlayer)
        .field("maxActiveNpcs", &NPCSpawner::maxActiveNpcs)
        .field("NpcsToSpawn", &NPCSpawner::NpcsToSpawn)
        .field("spawnedNpcAmt", &NPCSpawner::spawnedNpcAmt)
        .field("pauseSpawning", &NPCSpawner::pauseSpawning)
        .field("WaveManager", &NPCSpawner::WaveManager);
}

void NPCSpawner::on_first_frame() {
    // Far enough back that the first spawn does not wait: at time 0 the elapsed time is 1024, well
    // over the default delay of 30.
    spawnTime = -1024;
    if (const mf::Camera* cam = mf::main_camera(mf::world())) {
        if (const CameraControl* control = cam->object().get<CameraControl>()) playerObj = control->playerObj;
    }
    // The level's own data first (a scene may hold more than one level), else the scene's.
    const mf::SceneObject* level = &object();
    while (level->parent()) level = level->parent();
    const leveleditor* editor = level->get<leveleditor>();
    if (!editor) editor = mf::world().find_first<leveleditor>();
    has_level_ = editor != nullptr;
    // A boss level keeps its last enemy for the boss, which the level brings in itself.
    boss_level_ = editor && editor->bosslevel;
}

void NPCSpawner::on_frame() {
    if (pauseSpawning) return;
    // These limits apply only to the automatic path. A direct call to Spawn skips them and is held
    // back only by the level check and the mission's count.
    if (active_npcs() < maxActiveNpcs && (unlimitedSpawning || spawnedNpcAmt < NpcsToSpawn) &&
        now_f() - spawnTime > spawnDelay)
        Spawn(NPCTemplate);
}

bool NPCSpawner::mission_allows_more() const {
    // With TotalEnemy 10 on a boss level the limit is 9, so a spawn passes at a count of 8 and is
    // refused at 9.
    const int limit = PlayerPref::TotalEnemy - (boss_level_ ? 1 : 0);
    return PlayerPref::Total_Enemy_Instantitale < limit;
}

void NPCSpawner::Spawn(const mf::TemplateRef& NpcTemplate) {
    if (!has_level_) {
        mf::log_game_once("NPCSpawner.level", object().path() + ": NPCSpawner: the scene has no leveleditor to count "
                                                                "the mission's enemies; nothing spawns");
        return;
    }
    if (!NpcTemplate || !mission_allows_more()) return;
    mf::World& w = mf::world();
    // Built asleep, so the NPC starts only once it is configured, whatever its template says.
    mf::SceneObject& holder = w.create_object("NPC Holder");
    holder.set_active(false);
    mf::Transform& me = object().transform();
    mf::SceneObject* npc = w.instantiate(*NpcTemplate.tpl, me.position(), me.rotation(), &holder);
    AI* ai = npc ? npc->get<AI>() : nullptr;
    if (!ai) {
        mf::log_game_once("NPCSpawner.template." + NpcTemplate.path,
                          object().path() + ": NPCSpawner.NPCTemplate " + NpcTemplate.path + " has no AI; nothing spawns");
        // The instance was made as a child of the holder, so destroying the holder removes it too.
        w.destroy(&holder);
        // Stops on_frame from building and discarding the same unusable template every frame.
        pauseSpawning = true;
        return;
    }
    // Counted only once the AI is found, so a failed template does not use up one of the mission's
    // enemies.
    PlayerPref::Total_Enemy_Instantitale += 1;
    NPCInstance = npc->handle();
    Npcs.emplace_back(ai);
    ai->NPCSpawnerComponent = this;
    // Only ever switches hunting on, so a template that already hunts keeps doing so when the
    // spawner's flag is false.
    if (huntPlayer) ai->huntPlayer = true;
    ai->spawned = true;
    ai->waypointGroup = waypointGroup;
    ai->firstWaypoint = firstWaypoint;
    ai->walkOnPatrol = false;
    ai->standWatch = false;
    // Leaving the inactive holder lets the NPC wake, so all settings above must be in place by
    // now. It must also come before the holder is destroyed, or the NPC would go with it.
    npc->set_parent(nullptr);
    w.destroy(&holder);
    ai->SpawnNPC();
    spawnTime = now_f();
    // A newcomer that does not hunt runs to where the player stood and keeps watch there.
    if (const mf::SceneObject* p = playerObj.get()) ai->GoToPosition(p->transform().position(), true);
    spawnedNpcAmt += 1;
}

// An NPC that is not listed, because it was made elsewhere or already removed, changes nothing.
// That way each NPC is counted as gone only once.
void NPCSpawner::UnregisterSpawnedNPC(const AI* NpcAI) {
    prune();
    const auto it = std::find_if(Npcs.begin(), Npcs.end(), [&](const mf::Handle<AI>& h) { return h.get() == NpcAI; });
    if (it == Npcs.end()) return;
    Npcs.erase(it);
    count_gone();
}

int NPCSpawner::active_npcs() {
    prune();
    return static_cast<int>(Npcs.size());
}

// An entry whose NPC went without telling counts like one that did.
void NPCSpawner::prune() {
    // Dead entries are erased before any is counted, so a wave manager that calls active_npcs from
    // its callback finds nothing left to prune and no loss is counted twice.
    const auto gone = std::erase_if(Npcs, [](const mf::Handle<AI>& h) { return !h; });
    for (std::size_t i = 0; i < gone; ++i) count_gone();
}

void NPCSpawner::count_gone() {
    ++npcs_gone_;
    const mf::SceneObject* manager = WaveManager.get();
    if (!manager) return;
    for (const auto& c : manager->components()) {
        // WaveKills is not a component type, so the manager's components are tested by cast. The
        // first enabled match takes the kill and the search ends.
        if (auto* waves = dynamic_cast<WaveKills*>(c.get()); waves && c->enabled()) {
            waves->count_wave_kill(*this);
            return;
        }
    }
}

}  // namespace game
