/*
 * Registers the fields of the six mission records with the engine's reflection, one reflect
 * function for each record. Each call pairs a text name with a pointer to a member, and field()
 * hands back the builder so that the calls chain. Every name is spelled exactly like its member
 * and every non-static member of the structs is listed, so a field added to a struct needs a line
 * here as well. The functions only describe the layout; they touch no record's values.
 */
#include "game/mission/GP_records.hpp"

namespace game {

// The case of a name matters here: "PowerBar" is an image and "powerbar" a scene object, so
// changing the case of either would make the two collide.
void GP_MainC::reflect(mf::RecordBuilder<GP_MainC>& r) {
    r.field("TxtCash", &GP_MainC::TxtCash)
        .field("TxtMedal", &GP_MainC::TxtMedal)
        .field("TxtHealth", &GP_MainC::TxtHealth)
        .field("TxtBulletLeft", &GP_MainC::TxtBulletLeft)
        .field("TxtTime", &GP_MainC::TxtTime)
        .field("TxtKill", &GP_MainC::TxtKill)
        .field("TxtAmmo", &GP_MainC::TxtAmmo)
        .field("TxtGarnade", &GP_MainC::TxtGarnade)
        .field("TxtArmor", &GP_MainC::TxtArmor)
        .field("ImgArmor", &GP_MainC::ImgArmor)
        .field("PowerBar", &GP_MainC::PowerBar)
        .field("crossHair1", &GP_MainC::crossHair1)
        .field("crossCentre", &GP_MainC::crossCentre)
        .field("Menu", &GP_MainC::Menu)
        .field("Pause", &GP_MainC::Pause)
        .field("FPSMenu", &GP_MainC::FPSMenu)
        .field("GlowArmor", &GP_MainC::GlowArmor)
        .field("powerbar", &GP_MainC::powerbar)
        .field("ArmorAds", &GP_MainC::ArmorAds)
        .field("healthanimation", &GP_MainC::healthanimation)
        .field("armorbox", &GP_MainC::armorbox);
}

void Zoom::reflect(mf::RecordBuilder<Zoom>& r) {
    r.field("Zoomimage", &Zoom::Zoomimage)
        .field("MainMenu", &Zoom::MainMenu)
        .field("Jump", &Zoom::Jump)
        .field("garnade", &Zoom::garnade)
        .field("Gun", &Zoom::Gun)
        .field("MoveInput", &Zoom::MoveInput)
        .field("ZoomSlider", &Zoom::ZoomSlider)
        .field("WeaponCamera", &Zoom::WeaponCamera);
}

void GP_GameComplete::reflect(mf::RecordBuilder<GP_GameComplete>& r) {
    r.field("TxtCash", &GP_GameComplete::TxtCash)
        .field("TxtQuest", &GP_GameComplete::TxtQuest)
        .field("Hint", &GP_GameComplete::Hint)
        .field("TxtArmor", &GP_GameComplete::TxtArmor)
        .field("TxtGarnade", &GP_GameComplete::TxtGarnade)
        .field("TxtDollor", &GP_GameComplete::TxtDollor)
        .field("tutorial", &GP_GameComplete::tutorial)
        .field("Gamecompleted", &GP_GameComplete::Gamecompleted)
        .field("kills", &GP_GameComplete::kills);
}

// "hint" is lower case here while both result records use "Hint", so a name cannot be carried over
// from one record to another.
void GP_GamePause::reflect(mf::RecordBuilder<GP_GamePause>& r) {
    r.field("hint", &GP_GamePause::hint).field("Pause", &GP_GamePause::Pause).field("music", &GP_GamePause::music);
}

// "Cash" and "Quest" go without the Txt prefix that the completion record puts on its matching
// pair.
void GP_GameOver::reflect(mf::RecordBuilder<GP_GameOver>& r) {
    r.field("GameOver", &GP_GameOver::GameOver)
        .field("Cash", &GP_GameOver::Cash)
        .field("Quest", &GP_GameOver::Quest)
        .field("Hint", &GP_GameOver::Hint)
        .field("TxtArmor", &GP_GameOver::TxtArmor)
        .field("TxtGarnade", &GP_GameOver::TxtGarnade)
        .field("TxtDollor", &GP_GameOver::TxtDollor)
        .field("kills", &GP_GameOver::kills);
}

void GP_MissionInfo::reflect(mf::RecordBuilder<GP_MissionInfo>& r) {
    r.field("TotalExtraItemTime", &GP_MissionInfo::TotalExtraItemTime)
        .field("IsExtraItemPick", &GP_MissionInfo::IsExtraItemPick)
        .field("TotalExtraItemPick", &GP_MissionInfo::TotalExtraItemPick);
}

}  // namespace game
