/*
 * Groups the handles the mission manager works with by the screen they belong to: the HUD, the
 * zoom view and the pause, completion and failure panels, plus one struct of plain mission
 * numbers. GP_manager holds one of each as a member. Each struct carries a type_name and a static
 * reflect function that lists its fields by name, so a new field has to be added in both places to
 * be reflected.
 */
#pragma once
// Plain bundles of widget references that the mission manager writes.
#include "engine/audio/audio_source.hpp"
#include "engine/core/handle.hpp"
#include "engine/core/reflect.hpp"
#include "engine/render/camera.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/slider.hpp"
#include "engine/ui/text.hpp"

namespace game {

using mf::Handle;
using mf::SceneObject;

// HUD widgets of the running mission.
struct GP_MainC {
    static constexpr const char* type_name = "GP_MainC";
    Handle<mf::Text> TxtCash, TxtMedal, TxtHealth, TxtBulletLeft, TxtTime, TxtKill, TxtAmmo, TxtGarnade, TxtArmor;
    Handle<mf::Image> ImgArmor, PowerBar;
    Handle<SceneObject> crossHair1, crossCentre, Menu, Pause, FPSMenu, GlowArmor, powerbar, ArmorAds,
        healthanimation, armorbox;
    static void reflect(mf::RecordBuilder<GP_MainC>& r);
};

// Controls hidden or driven while the weapon is zoomed.
struct Zoom {
    static constexpr const char* type_name = "Zoom";
    Handle<SceneObject> Zoomimage, MainMenu, Jump, garnade, Gun, MoveInput;
    Handle<mf::Slider> ZoomSlider;
    Handle<mf::Camera> WeaponCamera;
    static void reflect(mf::RecordBuilder<Zoom>& r);
};

struct GP_GameComplete {
    static constexpr const char* type_name = "GP_GameComplete";
    Handle<mf::Text> TxtCash, TxtQuest, Hint, TxtArmor, TxtGarnade, TxtDollor;
    Handle<SceneObject> tutorial, Gamecompleted;
    Handle<mf::Text> kills;  // kills "/" enemies of the mission
    static void reflect(mf::RecordBuilder<GP_GameComplete>& r);
};

struct GP_GamePause {
    static constexpr const char* type_name = "GP_GamePause";
    Handle<mf::Text> hint;
    Handle<SceneObject> Pause;
    Handle<mf::AudioSource> music;
    static void reflect(mf::RecordBuilder<GP_GamePause>& r);
};

struct GP_GameOver {
    static constexpr const char* type_name = "GP_GameOver";
    Handle<SceneObject> GameOver;
    Handle<mf::Text> Cash, Quest, Hint, TxtArmor, TxtGarnade, TxtDollor;
    Handle<mf::Text> kills;
    static void reflect(mf::RecordBuilder<GP_GameOver>& r);
};

// Timed-mission parameters of the level.
struct GP_MissionInfo {
    static constexpr const char* type_name = "GP_MissionInfo";
    // Whole minutes only, since this is an int, while GP_manager keeps its clock in floats.
    int TotalExtraItemTime = 0;  // minutes allowed
    // Gates the whole record: LevelZombieInfo copies a level's GP_MissionInfo to the manager only
    // when this is true, so with false the manager keeps its own three values.
    bool IsExtraItemPick = false;
    int TotalExtraItemPick = 0;  // extra tasks required
    static void reflect(mf::RecordBuilder<GP_MissionInfo>& r);
};

}  // namespace game
