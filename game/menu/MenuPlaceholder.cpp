/*
 * Loads the saved look and audio settings when the scene starts, and on a button press fills in
 * the PlayerPref mission fields and loads the next scene.
 */
#include "game/menu/MenuPlaceholder.hpp"

#include "engine/core/reflect.hpp"
#include "engine/core/world.hpp"
#include "game/profile/PlayerPref.hpp"
#include "game/profile/Profile.hpp"

namespace game {

void MenuPlaceholder::reflect(mf::TypeBuilder<MenuPlaceholder>& t) {
    t.field("music", &MenuPlaceholder::music);
    t.method("PlayMission1", &MenuPlaceholder::PlayMission1, mf::expose_widget | mf::expose_message);
}

void MenuPlaceholder::on_first_frame() {
    profile::load_look_sensitivity();
    profile::load_audio_settings();
    if (mf::AudioSource* m = music.get(); m && PlayerPref::IsMusicOn) m->play();
}

void MenuPlaceholder::PlayMission1() {
    // These fields are static and set before load_scene, so the values are in place when the new
    // scene starts up.
    PlayerPref::LevelNo = PlayerPref::MissionNo = 1;
    PlayerPref::MissionName = "Mission1";
    PlayerPref::IsComeFromMenu = true;
    PlayerPref::IsReplayGame = false;
    mf::world().load_scene(2);
}

}  // namespace game
