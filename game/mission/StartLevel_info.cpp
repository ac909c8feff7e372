// The mission starters: at once, or through the boss intro.
#include "game/mission/StartLevel_info.hpp"

#include "engine/base/log.hpp"
#include "engine/core/world.hpp"
#include "engine/render/camera.hpp"
#include "game/mission/FlythroughCameraController.hpp"
#include "game/mission/GP_animation.hpp"
#include "game/mission/LevelZombieInfo.hpp"
#include "game/mission/leveleditor.hpp"
#include "game/profile/PlayerPref.hpp"

namespace game {

using PP = PlayerPref;

// Does nothing unless GP_Manager carries a LevelZombieInfo whose level is already built, so the
// level set-up has to run before either starter.
void start_level(const mf::Handle<mf::SceneObject>& skip_button, bool typewriter,
                 const mf::Handle<mf::SceneObject>& info) {
    mf::SceneObject* gm = mf::find("GP_Manager");
    LevelZombieInfo* levels = gm ? gm->get<LevelZombieInfo>() : nullptr;
    const leveleditor* editor = levels ? levels->editor() : nullptr;
    if (!levels || !editor) return;
    mf::SceneObject* rig = levels->FlyCamera.get();
    // A boss level without a fly camera rig also starts at once, so the mission never waits on an
    // intro that cannot play.
    if (!editor->bosslevel || !rig) {
        if (mf::SceneObject* spawner = editor->wavemanager.get()) spawner->set_active(true);
        if (mf::Camera* cam = mf::main_camera(mf::world()))
            cam->set_far_clip(FlythroughCameraController::default_far_clip);
        levels->SetEnvironment();
        if (typewriter) mf::log("run successfully");
        return;
    }
    PP::IsReplayGame = false;
    if (mf::SceneObject* b = skip_button.get()) b->set_active(true);
    if (GP_animation* notices = gm->get<GP_animation>()) notices->TargetTaskTextShow();
    // The intro is marked as running before the rig is activated, so code that wakes with the rig
    // already finds intro_active() true.
    levels->begin_intro(skip_button);
    rig->set_active(true);
    if (typewriter) {
        if (mf::SceneObject* other = levels->Otherobject.get()) other->set_active(true);
        if (mf::SceneObject* i = info.get()) mf::destroy(i);
    }
}

void StartLevel_info::on_first_frame() {
    // The flag is true just for the span of start_level and drops again even when that returns
    // early.
    PP::IsComeFromMenu = true;
    start_level(skipFlayCameraButton, false, {});
    PP::IsComeFromMenu = false;
}

void Typewriter::on_first_frame() {
    // With doStart off nothing happens here, and the start waits for a call to the exposed
    // StartLevel.
    if (doStart) StartLevel();
}

void Typewriter::StartLevel() { start_level(skipFlayCameraButton, true, info); }

}  // namespace game
