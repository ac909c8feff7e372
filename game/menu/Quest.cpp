/*
 * Turns stored play statistics into percentages for a hundred quests and draws them on the page's
 * rows. A quest number splits into a kind (n % 10) and a tier (n / 10), which together choose the
 * text and the statistic. on_create checks the data and sets data_ok_, on_first_frame writes the
 * texts and the stored progress, and resetQuest builds and sorts the items that LogItems draws.
 * Rows stay in place while quests move between them, so a row's position does not tell which quest
 * it shows.
 */
#include "game/menu/Quest.hpp"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "engine/base/log.hpp"
#include "engine/core/reflect.hpp"
#include "engine/core/world.hpp"
#include "engine/math/format.hpp"
#include "engine/ui/slider.hpp"
#include "engine/ui/text.hpp"
#include "game/menu/MM_manager.hpp"
#include "game/menu/menu_widgets.hpp"
#include "game/profile/PlayerPref.hpp"
#include "game/profile/Profile.hpp"
#include "game/profile/ProfileKeys.hpp"

namespace game {

using menu_ui::child;
using menu_ui::set_text;
using menu_ui::show;

namespace {

// Kinds 4-7: the weapon whose kills count, by tier (the upper tiers switch weapon).
struct WeaponQuest {
    // Tiers 0 to 4 use the low pair and tiers 5 to 9 the high one. The label is what the player
    // reads and the stat names the kill counter; they can differ, as "M9" and "M1911" do.
    const char* low_label;
    const char* low_stat;
    const char* high_label;
    const char* high_stat;
};
// Indexed by kind - 4, so the order of the entries matters. Quest 65 has kind 5 and tier 6, which
// selects the second entry and its high pair, "M4".
constexpr WeaponQuest kWeaponQuests[] = {
    {"Sniper", "Sniper", "Sniper", "Sniper"},
    {"ShotGun", "Shotgun", "M4", "M4"},
    {"AK-47", "AK47", "M9", "M1911"},
    {"MP5", "MP5", "FNP-90", "FNP"},
};

std::string task_text(int n, int target) {
    // Quest 42 has kind 2 and tier 4 and reads "Clear Mission 5"; quest 48 has kind 8 and reads
    // "Clear Mission 15". Between them the two kinds cover missions 1 to 20.
    const int kind = n % 10, t = n / 10;
    const std::string T = std::to_string(target);
    switch (kind) {
        case 0: return "Kill " + T + " Zombies";
        case 1: return "Loyalty Bonus  " + T + "(MINUTE)";
        case 2: return "Clear Mission " + std::to_string(t + 1);
        case 3: return T + " HeadShots";
        case 8: return "Clear Mission " + std::to_string(t + 11);
        case 9: return "DISTANCE SHOT " + T + "(METERS)";
        // For n from 0 to 99 just kinds 4 to 7 arrive here, which keeps the table index within 0
        // to 3.
        default: {
            const WeaponQuest& w = kWeaponQuests[kind - 4];
            return std::string(t <= 4 ? w.low_label : w.high_label) + " [" + T + "] Kills";
        }
    }
}

}  // namespace

void QuestItem::reflect(mf::RecordBuilder<QuestItem>& r) {
    r.field("No", &QuestItem::No)
        .field("Percentage", &QuestItem::Percentage)
        .field("Original_Percentage", &QuestItem::Original_Percentage)
        .field("medal", &QuestItem::medal)
        .field("Task", &QuestItem::Task);
}

void Quest::reflect(mf::TypeBuilder<Quest>& t) {
    constexpr unsigned widget = mf::expose_widget | mf::expose_message;
    t.field("items", &Quest::items)
        .field("quest", &Quest::quest)
        .field("medal", &Quest::medal)
        .field("QuestTask", &Quest::QuestTask)
        .field("Target", &Quest::Target)
        .field("totalquest", &Quest::totalquest)
        .field("TextTotalQuest", &Quest::TextTotalQuest)
        .field("page", &Quest::page)
        .method("resetQuest", &Quest::resetQuest, widget)
        .method("LogItems", &Quest::LogItems, widget);
}

void Quest::on_create() {
    const auto bad = [this](const char* field, std::string why) {
        mf::log_game("menu: {}: Quest.{}: {}; the quests stay empty", object().path(), field, why);
        data_ok_ = false;
    };
    // Starts out true because a failed check clears it through bad and returns at once. The sizes
    // are tested before the loop indexes the arrays; entries beyond the first hundred are ignored.
    data_ok_ = true;
    if (Target.size() < kQuests) return bad("Target", fmt::format("{} entries, {} are needed", Target.size(), kQuests));
    if (medal.size() < kQuests) return bad("medal", fmt::format("{} entries, {} are needed", medal.size(), kQuests));
    for (int n = 0; n < kQuests; ++n) {
        // Zero is accepted: computed_progress tests for it before dividing and reports 0 percent.
        if (Target[static_cast<std::size_t>(n)] < 0) return bad("Target", fmt::format("quest {} has a target below 0", n));
        if (medal[static_cast<std::size_t>(n)] < 0) return bad("medal", fmt::format("quest {} pays below 0", n));
    }
}

int Quest::medal_of(int n) const {
    // An unknown number or failed data pays 0, so a caller can pass a number it has not checked.
    return data_ok_ && n >= 0 && n < kQuests ? medal[static_cast<std::size_t>(n)] : 0;
}

// Needs data that passed on_create and n from 0 to 99, since Target is indexed without a test.
int Quest::computed_progress(int n) const {
    mf::SettingsStore& store = profile::store();
    const int kind = n % 10, t = n / 10;
    const int target = Target[static_cast<std::size_t>(n)];
    // With a target of 50, 37 kills give 74 and 120 kills give 240: the result is held to the
    // range of int, not to 100. Taking s as long long keeps the multiplication by 100 from
    // overflowing.
    const auto counted = [target](long long s) {
        return target == 0 ? 0 : static_cast<int>(std::clamp(s * 100 / target, -2147483647LL, 2147483647LL));
    };
    switch (kind) {
        case 0: return counted(store.get_int(keys::TotalKillsAllMissions));
        case 1: {
            // Whole minutes count, so 3599 seconds are 59 minutes and a target of 60 gives 98
            // percent. The upper limit is applied while the value is still a double, because
            // converting one too large for int is undefined.
            const double minutes = std::floor(profile::time_played(store.get_float(keys::TotalTimePlayed)) / 60.0);
            return target == 0 ? 0 : static_cast<int>(std::min(std::trunc(minutes * 100.0 / target), 2147483647.0));
        }
        case 2:
        case 8: {
            const int m = kind == 2 ? t + 1 : t + 11;
            const int enemies = store.get_int(keys::TotalEnemyInMission(m));
            // A mission never started keeps what was stored.
            if (enemies == 0) return store.get_int(keys::TempPercentage(n));
            // A best of 18 kills among 24 enemies gives 75. Unlike the counted kinds this one
            // stops at 100, and the product is widened first so that it cannot overflow.
            const long long p = static_cast<long long>(store.get_int(keys::BestKillsInMission(m))) * 100 / enemies;
            return static_cast<int>(std::clamp(p, -10LL, 100LL));
        }
        case 3: return counted(store.get_int(keys::TotalShot("HeadShot")));
        case 9: return counted(store.get_int(keys::TotalShot("Distance Shot")));
        default: {
            // Uses the same tier split as task_text, so the weapon named in the text is the one
            // whose kills are counted.
            const WeaponQuest& w = kWeaponQuests[kind - 4];
            return counted(store.get_int(keys::KillsByWeapon(t <= 4 ? w.low_stat : w.high_stat)));
        }
    }
}

void Quest::on_first_frame() {
    if (!data_ok_) return;
    QuestTask.assign(kQuests, "");
    for (int n = 0; n < kQuests; ++n) QuestTask[static_cast<std::size_t>(n)] = task_text(n, Target[static_cast<std::size_t>(n)]);
    mf::SettingsStore& store = profile::store();
    // A collected quest's progress is never recomputed.
    for (int n = 0; n < kQuests; ++n)
        if (store.get_int(keys::TaskCompleted(n)) == 0) profile::write_int(keys::TempPercentage(n), computed_progress(n));
    // totalquest doubles as the quest number during the pass, so only quests that have a row are
    // counted as ready. The static count is cleared first because it outlives this component.
    totalquest = 0;
    PlayerPref::TotalQuest = 0;
    for (mf::SceneObject* row : rows()) {
        (void)row;
        const int n = totalquest;
        if (store.get_int(keys::TaskCompleted(n)) == 0 && store.get_int(keys::TempPercentage(n)) >= 100)
            ++PlayerPref::TotalQuest;
        ++totalquest;
    }
    items.clear();
    quest.clear();
    set_text(TextTotalQuest, mf::pad2(PlayerPref::TotalQuest));
    // The main menu's quest button carries the same count.
    if (MM_manager* mm = mf::world().find_first<MM_manager>()) set_text(mm->TextTotalQuest, mf::pad2(PlayerPref::TotalQuest));
}

// The rows are the children named "quest1 (1)", "quest1 (2)", ... in that
// order; a child out of sequence is passed over.
std::vector<mf::SceneObject*> Quest::rows() {
    std::vector<mf::SceneObject*> out;
    mf::SceneObject* root = page ? page.get() : &object();
    if (!root) return out;
    for (mf::SceneObject* c : root->children()) {
        // Callers use a row's index as its quest number, so this limit also keeps their array and
        // key lookups below 100.
        if (static_cast<int>(out.size()) >= kQuests) break;
        // The expected number grows with the rows found. Children numbered 1, 3, 2 yield rows 1
        // and 2, because 3 was met while 2 was still awaited.
        if (c->name() == fmt::format("quest1 ({})", out.size() + 1)) out.push_back(c);
    }
    return out;
}

void Quest::resetQuest() {
    if (!data_ok_) return;
    // The texts are indexed below, so a call that comes before the first frame does that frame's
    // work now.
    if (QuestTask.size() < kQuests) on_first_frame();
    items.clear();
    quest.clear();
    totalquest = 0;
    mf::SettingsStore& store = profile::store();
    for (mf::SceneObject* row : rows()) {
        const int n = totalquest;
        // A collected quest gets -10 in place of its stored progress. LogItems takes a value below
        // 0 as collected, and the sort puts it beneath quests at 0 or more.
        const int pct = store.get_int(keys::TaskCompleted(n)) != 0 ? -10 : store.get_int(keys::TempPercentage(n));
        quest.emplace_back(row);
        items.push_back(QuestItem{n, pct, 0, medal[static_cast<std::size_t>(n)], QuestTask[static_cast<std::size_t>(n)]});
        ++totalquest;
    }
    // Progress of 40, 100, -10 and 100 for quests 0 to 3 gives the order 1, 3, 0, 2; a stable sort
    // keeps equal quests in number order. The quest list is not sorted with the items, so the
    // first row receives the highest percentage.
    std::stable_sort(items.begin(), items.end(),
                     [](const QuestItem& a, const QuestItem& b) { return a.Percentage > b.Percentage; });
    LogItems("Sorted");
    set_text(TextTotalQuest, mf::pad2(PlayerPref::TotalQuest));
}

// Draws items[a] on quest[a] and stops at the end of the shorter list. The title has no effect on
// the result.
void Quest::LogItems(std::string /*title*/) {
    for (std::size_t a = 0; a < quest.size() && a < items.size(); ++a) {
        mf::SceneObject* row = quest[a].get();
        if (!row) continue;
        const QuestItem& q = items[a];
        mf::SceneObject* slider = child(row, "slider_percentage");
        mf::SceneObject* percent = child(row, "Txt_percent");
        mf::SceneObject* claim = child(row, "Claim");
        // A row may have shown a different quest before the last sort, so its parts go back to a
        // common state before the branches below adjust them.
        show(slider, true);
        show(percent, true);
        show(child(row, "Completed"), false);
        show(child(row, "GOOD"), false);
        show(child(row, "Text_medal"), true);
        show(claim, false);
        set_text(menu_ui::child_get<mf::Text>(row, "Txt_percent"), std::to_string(q.Percentage) + "%");
        set_text(menu_ui::child_get<mf::Text>(row, "Text_medal"), "+" + std::to_string(q.medal));
        // The sliders under Claim hold the quest number and reward as values, which ties the
        // button to the quest now drawn on this row.
        if (mf::Slider* no = menu_ui::child_get<mf::Slider>(claim, "No")) no->set_value(static_cast<float>(q.No));
        if (mf::Slider* price = menu_ui::child_get<mf::Slider>(claim, "Price")) price->set_value(static_cast<float>(q.medal));
        if (slider)
            if (mf::Slider* s = slider->get<mf::Slider>()) s->set_value(static_cast<float>(q.Percentage));
        set_text(menu_ui::child_get<mf::Text>(row, "Task"), q.Task);
        // At 100 or more the claim button replaces the bar and the percent text, so a value such
        // as 240% is not displayed. Below 0 is the collected state, and 0 to 99 keeps the bar.
        if (q.Percentage >= 100) {
            show(slider, false);
            show(percent, false);
            show(claim, true);
        } else if (q.Percentage < 0) {
            show(slider, false);
            show(percent, false);
            show(child(row, "Completed"), true);
            show(child(row, "GOOD"), true);
            show(child(row, "Text_medal"), false);
        } else {
            show(child(row, "Completed"), false);
            show(slider, true);
            show(percent, true);
        }
    }
}

}  // namespace game
