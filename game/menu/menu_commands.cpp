// Console commands of the menu scene: `menu` (what the menu shows) and `quests`.
#include <nlohmann/json.hpp>

#include "engine/console/console.hpp"
#include "engine/core/world.hpp"
#include "game/menu/MM_Animation.hpp"
#include "game/menu/MM_manager.hpp"
#include "game/menu/Quest.hpp"
#include "game/menu/register.hpp"
#include "game/profile/PlayerPref.hpp"
#include "game/profile/Profile.hpp"
#include "game/profile/ProfileKeys.hpp"

namespace game {

namespace {

// Needs an MM_manager but can do without an MM_Animation: the panel then reads "Menu" and the
// shop's fields are left out.
bool cmd_menu(mf::CommandContext& c) {
    const MM_manager* mm = c.world.find_first<MM_manager>();
    if (!mm) return c.fail("the menu scene is not loaded (no MM_manager)");
    const MM_Animation* anim = c.world.find_first<MM_Animation>();
    mf::SettingsStore& store = c.world.store();
    nlohmann::json j;
    j["panel"] = anim ? anim->status : "Menu";
    j["dollars"] = PlayerPref::TotalDoller;
    j["medals"] = PlayerPref::TotalMedal;
    j["grenades"] = MM_manager::TotalGrenade;
    j["armour"] = MM_manager::TotalArmor;
    j["unlocked"] = mm->total_level_unlock;
    j["primary"] = PlayerPref::primarygun;
    j["secondary"] = PlayerPref::secondarygun;
    // These four keys exist just while the shop is the current panel, so whoever parses the output
    // has to test for them.
    if (anim && anim->status == "Shop") {
        const int g = MM_manager::Gun_Num;
        j["gun"] = g;
        // The gun number is checked against the weapon count before it indexes the names; one
        // outside the list gives an empty name.
        j["gun_name"] = g >= 0 && g < mm->weapon_count() ? mm->OBWeapon.GunName[static_cast<std::size_t>(g)] : "";
        j["owned"] = store.get_int(keys::IsGunBuyed(g)) == 1;
        j["level"] = profile::weapon_level(store.get_int(keys::upgrade(g)));
    }
    c.out << j.dump() << "\n";
    return true;
}

// Lists the quests by number, not in the page's sorted order. If the quest data failed its check,
// quest_count() is 0 and the command still succeeds with an empty list.
bool cmd_quests(mf::CommandContext& c) {
    const Quest* q = c.world.find_first<Quest>(true);
    if (!q) return c.fail("the menu scene is not loaded (no Quest)");
    mf::SettingsStore& store = c.world.store();
    // Made an array explicitly, because a default json value with nothing added would print as
    // null instead of [].
    nlohmann::json list = nlohmann::json::array();
    for (int n = 0; n < q->quest_count(); ++n) {
        const bool claimed = store.get_int(keys::TaskCompleted(n)) != 0;
        // A claimed quest reports 100 whatever progress is stored, while an unclaimed one reports
        // the stored figure, which can exceed 100. The task is empty until the page has written
        // its texts.
        list.push_back({{"index", n},
                        {"task", static_cast<std::size_t>(n) < q->QuestTask.size() ? q->QuestTask[static_cast<std::size_t>(n)] : ""},
                        {"progress", claimed ? 100 : store.get_int(keys::TempPercentage(n))},
                        {"claimed", claimed}});
    }
    c.out << nlohmann::json{{"quests", list}, {"ready", PlayerPref::TotalQuest}}.dump() << "\n";
    return true;
}

}  // namespace

void register_menu_commands(mf::Console& console) {
    console.add("menu", "  the menu's panel, balances, unlocked missions, carried weapons (and the shop's gun) as JSON",
                cmd_menu);
    console.add("quests", "  every quest's task, progress (percent) and whether it was claimed, as JSON", cmd_quests);
}

}  // namespace game
