// The level set-up: building the chosen level, the boss at one kill left, the intro flag.
#include "game/mission/LevelZombieInfo.hpp"

#include "engine/base/log.hpp"
#include "engine/core/world.hpp"
#include "game/mission/AllMissionInfo.hpp"
#include "game/mission/FlythroughCameraController.hpp"
#include "game/mission/GP_manager.hpp"
#include "game/mission/LevelStart.hpp"
#include "game/mission/Skip.hpp"
#include "game/mission/leveleditor.hpp"
#include "game/objectives/Target.hpp"
#include "game/player/SmoothMouseLook.hpp"
#include "game/profile/PlayerPref.hpp"

namespace game {

using PP = PlayerPref;

// GOLevel and Environments must be filled before the first frame because build() reads them,
// whereas ObLevel, levelno and the handles to the level's parts are overwritten there.
void LevelZombieInfo::reflect(mf::TypeBuilder<LevelZombieInfo>& t) {
    // Before the mission manager's start, which shows the kill target.
    t.order(-200)
        .field("End_Zombie", &LevelZombieInfo::End_Zombie)
        .field("is_last_zombie_instantiate", &LevelZombieInfo::is_last_zombie_instantiate)
        .field("Environments", &LevelZombieInfo::Environments)
        .field("GOLevel", &LevelZombieInfo::GOLevel)
        .field("FlyCamera", &LevelZombieInfo::FlyCamera)
        .field("Otherobject", &LevelZombieInfo::Otherobject)
        .field("playerPosition", &LevelZombieInfo::playerPosition)
        .field("playerRotation", &LevelZombieInfo::playerRotation)
        .field("ObLevel", &LevelZombieInfo::ObLevel)
        .field("levelno", &LevelZombieInfo::levelno)
        .field("menu", &LevelZombieInfo::menu)
        .method("SetEnvironment", &LevelZombieInfo::SetEnvironment, mf::expose_calls)
        .method("skipFlyCamera", &LevelZombieInfo::skipFlyCamera, mf::expose_calls);
}

// The level number is part of the once-key, so the same gap is reported once for each level
// instead of being silenced by an earlier level. It only logs; the caller carries on without the
// part.
void LevelZombieInfo::missing(const std::string& what) const {
    mf::log_game_once("LevelZombieInfo." + what + std::to_string(levelno),
                      "level " + std::to_string(levelno) + " has no " + what + "; the step that needs it is skipped");
}

// Null both when no level is built and when the level's root has no leveleditor, so callers need
// one check for the two cases.
const leveleditor* LevelZombieInfo::editor() const {
    const mf::SceneObject* level = ObLevel.get();
    return level ? level->get<leveleditor>() : nullptr;
}

void LevelZombieInfo::on_first_frame() {
    if (!build()) return;
    PP::Total_Enemy_Instantitale = 0;
    is_last_zombie_instantiate = false;
    PP::isSkipCamera = false;
}

// Level numbers count from 1, so level 3 is GOLevel[2], and with 20 entries level 21 is turned
// away. False means the menu scene was requested instead; true means the level stands, though
// optional parts may have been logged as missing.
bool LevelZombieInfo::build() {
    levelno = PP::LevelNo;
    mf::log("thats the level no" + std::to_string(levelno));
    // A number past the list (the last mission's next, a scene started
    // without the menu) has no level: back to the menu.
    if (levelno < 1 || levelno > static_cast<int>(GOLevel.size()) || !GOLevel[levelno - 1].tpl) {
        mf::log_game("level {} is not among the {} levels of the mission scene; back to the menu", levelno,
                     GOLevel.size());
        mf::world().load_scene(1);
        return false;
    }
    mf::World& w = mf::world();
    std::string error;
    mf::SceneObject* level = build_level(w, *GOLevel[levelno - 1].tpl, &error);
    if (!level) {
        mf::log_game("level {} could not be built: {}; back to the menu", levelno, error);
        w.load_scene(1);
        return false;
    }
    // Set only after build_level has run its hooks and woken the NPCs, so a hook must use the
    // level passed to it, not this handle.
    ObLevel = level->handle();

    GP_manager* gm = object().get<GP_manager>();
    const leveleditor* ed = editor();
    if (!ed) missing("leveleditor");
    if (ed && gm) {
        gm->assigntotaleneimie(ed->TotalEnemies);
        if (ed->GPMissionInfo.IsExtraItemPick) gm->GPMissionInfo = ed->GPMissionInfo;
        // An existing Target is reused so that the object does not get a second one. An empty area
        // leaves any Target as it was.
        if (!ed->GPTargetArea.empty()) {
            Target* target = object().get<Target>();
            if (!target) target = object().add_component<Target>();
            target->GPTargetArea = ed->GPTargetArea;
        }
    }
    if (mf::SceneObject* envs = Environments.get()) {
        // Without a leveleditor the first environment is used. A negative index is caught before
        // the cast, which would turn -1 into a huge unsigned number. Nothing here switches the
        // other environments off.
        const int env = ed ? ed->environmentvalue : 0;
        if (mf::SceneObject* e = env >= 0 ? envs->child(static_cast<std::size_t>(env)) : nullptr)
            e->set_active(true);
        else
            missing("environment " + std::to_string(env));
    }
    const bool boss = ed && ed->bosslevel;
    // Writes the handle even when the path is not found, so a value left from the scene cannot
    // pass for a part of this level. The log is kept for parts the level needs: a level without a
    // boss may lack "FinalZombie" silently.
    auto take = [&](const char* name, mf::Handle<mf::SceneObject>& into, bool needed) {
        mf::SceneObject* o = level->find_path(name);
        into = o ? o->handle() : mf::Handle<mf::SceneObject>{};
        if (!o && needed) missing(std::string("\"") + name + "\"");
    };
    take("FlyingCamera", FlyCamera, boss);
    take("otherobject", Otherobject, boss);
    take("FinalZombie", End_Zombie, boss);
    take("PlayerPosition", playerPosition, true);
    if (mf::SceneObject* pivot = w.find("FPS Camera")) playerRotation = mf::Handle<SmoothMouseLook>(pivot->get<SmoothMouseLook>());
    // The task panel shows this mission's task.
    if (mf::SceneObject* data = w.find("AllMissionInfo"))
        if (const auto* missions = data->get<AllMissionInfo>(); missions && !missions->task(levelno).empty())
            PP::MissionTask = missions->task(levelno);
    return true;
}

// Wakes the boss once at most one kill is left. With TotalEnemy 10 and 8 kills, 10 > 9 returns
// early; at 9 kills, 10 > 10 is false and the boss wakes. With a total of 1 it wakes at no kills.
void LevelZombieInfo::on_frame() {
    if (is_last_zombie_instantiate) return;
    const leveleditor* ed = editor();
    if (!ed || !ed->bosslevel || PP::TotalEnemy > PP::KillEnemy + 1) return;
    // Set before the handle is checked, so a level whose boss is missing is not tried again every
    // frame.
    is_last_zombie_instantiate = true;
    if (mf::SceneObject* boss = End_Zombie.get()) boss->set_active(true);
}

// Shows the menu object and nothing more; the environment itself is chosen in build().
void LevelZombieInfo::SetEnvironment() {
    if (mf::SceneObject* m = menu.get()) m->set_active(true);
}

// Arms skipFlyCamera() and remembers the button for end_intro() to hide; it does not show the
// button itself.
void LevelZombieInfo::begin_intro(const mf::Handle<mf::SceneObject>& skip_button) {
    intro_active_ = true;
    skip_button_ = skip_button;
}

void LevelZombieInfo::end_intro() {
    intro_active_ = false;
    if (mf::SceneObject* b = skip_button_.get()) b->set_active(false);
}

// Ends the intro early: the camera's controller gets delay() if the rig has one, otherwise
// end_intro() is called directly so that the intro flag and button do not stay on. SkipF() runs in
// both cases.
void LevelZombieInfo::skipFlyCamera() {
    // Only while the intro runs: afterwards the rig is gone and the mission is on.
    if (!intro_active_) return;
    mf::SceneObject* rig = FlyCamera.get();
    mf::SceneObject* cam = rig ? rig->find_path("Camera") : nullptr;
    if (auto* fly = cam ? cam->get<FlythroughCameraController>() : nullptr) fly->delay();
    else end_intro();
    if (mf::SceneObject* other = Otherobject.get())
        if (Skip* skip = other->get<Skip>()) skip->SkipF();
    // Stays true until the next successful on_first_frame() clears it.
    PP::isSkipCamera = true;
}

}  // namespace game
