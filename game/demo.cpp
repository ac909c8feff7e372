/*
 * Plays a fixed console script and then reads the outcome back from the live scene and the
 * settings store to print a summary. The script has to finish first, since GP_manager fills the
 * panel and writes the balances while it runs. The result is 0 only when the completion panel is
 * showing; a failed script, an absent manager or a hidden panel gives 2.
 */
#include "game/demo.hpp"

#include "engine/console/console.hpp"
#include "engine/core/world.hpp"
#include "engine/store/settings_store.hpp"
#include "game/mission/GP_manager.hpp"
#include "game/profile/ProfileKeys.hpp"

namespace game {

int run_demo(mf::Console& console, std::ostream& out, std::ostream& err) {
    // The last wait is longer because GP_manager opens the completion panel two seconds after the
    // deciding kill.
    const char* script = "mission 1; kill; wait 1; kill; wait 1; kill; wait 1; kill; wait 1; kill; wait 1;"
                         "kill; wait 1; kill; wait 1; kill; wait 1; kill; wait 1; kill; wait 3";
    if (!console.execute_script(script, out, err)) return 2;
    mf::SceneObject* o = mf::find("GP_Manager");
    GP_manager* gm = o ? o->get<GP_manager>() : nullptr;
    if (!gm) {
        err << "error: the mission scene has no GP_Manager\n";
        return 2;
    }
    // A text that is not linked in the scene prints as a question mark.
    auto text = [](const mf::Handle<mf::Text>& t) { return t ? t->text : std::string("?"); };
    const auto& p = gm->GPGameCompleted;
    const bool shown = p.Gamecompleted && p.Gamecompleted->active_in_hierarchy();
    out << "Mission 1 " << (shown ? "completed" : "not completed") << "\n";
    out << "  reward      " << text(p.TxtCash) << "\n";
    out << "  dollars     " << text(p.TxtDollor) << "\n";
    out << "  quests      " << text(p.TxtQuest) << "\n";
    out << "  grenades    " << text(p.TxtGarnade) << "\n";
    out << "  armour      " << text(p.TxtArmor) << "\n";
    out << "  hint        " << text(p.Hint) << "\n";
    // Read from the store and not from PlayerPref, so the line shows what was written to the
    // profile.
    mf::SettingsStore& s = mf::prefs();
    out << "Profile: TotalDoller=" << s.get_int(keys::TotalDoller) << " TotalMedal=" << s.get_int(keys::TotalMedal)
        << " TotalGarnade=" << s.get_int(keys::TotalGarnade) << " TotalArmor=" << s.get_int(keys::TotalArmor)
        << " Total_unlock_levels=" << s.get_int(keys::Total_unlock_levels) << "\n";
    return shown ? 0 : 2;
}

}  // namespace game
