// The menu controller's counting animation of a shown balance and the quest
// rewards it counts for.
#include <cmath>
#include <cstdlib>

#include "engine/audio/audio_source.hpp"
#include "engine/base/log.hpp"
#include "engine/core/world.hpp"
#include "engine/math/format.hpp"
#include "engine/ui/slider.hpp"
#include "engine/ui/text.hpp"
#include "engine/ui/tween.hpp"
#include "game/menu/MM_Animation.hpp"
#include "game/menu/MM_manager.hpp"
#include "game/menu/Quest.hpp"
#include "game/menu/menu_widgets.hpp"
#include "game/profile/PlayerPref.hpp"
#include "game/profile/Profile.hpp"
#include "game/profile/ProfileKeys.hpp"

namespace game {

using PP = PlayerPref;
using menu_ui::set_text;

float MM_manager::count_seconds_per_unit(int units) {
    if (units <= 5) return 0.1f;
    if (units <= 10) return 0.08f;
    if (units <= 15) return 0.05f;
    if (units <= 50) return 0.02f;
    if (units <= 100) return 0.01f;
    if (units <= 200) return 0.005f;
    return 0.002f;
}

void MM_manager::animation_number(int from_value, int to_value, std::string updatefunction) {
    const long long d = std::llabs(static_cast<long long>(to_value) - from_value);
    const int units = d > 1000000 ? 1000000 : static_cast<int>(d);
    if (mf::AudioSource* a = counting.get(); a && PP::IsSoundOn) {
        a->stop();
        a->play();
    }
    const float seconds = static_cast<float>(units) * count_seconds_per_unit(units);
    // One count per text: a new count replaces the running one (and its sound stop), so
    // the text ends on the newest number and the tick runs to the newest end.
    mf::Tweens& tw = mf::tweens();
    tw.stop(object(), updatefunction);
    tw.value(object(), static_cast<float>(from_value), static_cast<float>(to_value), seconds, mf::Ease::expo_out,
             updatefunction, "stopsound", updatefunction);
}

void MM_manager::shopCashAnaimation(float newvalue) {
    set_text(OBWeapon.TxtTotalDaller, std::to_string(static_cast<int>(newvalue)));
    if (MM_Animation* a = animation()) a->ShopCashA();
}

void MM_manager::shopMedalAnaimation(float newvalue) {
    set_text(OBWeapon.TxtTotalMedal, std::to_string(static_cast<int>(newvalue)));
    if (MM_Animation* a = animation()) a->ShopMedalA();
}

void MM_manager::stopsound() {
    if (mf::AudioSource* a = counting.get()) a->stop();
}

void MM_manager::questmadal(float newvalue) {
    set_text(OBQuest.TxtMedal, std::to_string(static_cast<int>(newvalue)));
    if (MM_Animation* a = animation()) a->QuestMedalA();
}

void MM_manager::QuestTaskComplete(Handle<SceneObject> gm) {
    SceneObject* button = gm.get();
    mf::Slider* no = menu_ui::child_get<mf::Slider>(button, "No");
    mf::Slider* price = menu_ui::child_get<mf::Slider>(button, "Price");
    if (!no || !price) {
        mf::log_game("menu: QuestTaskComplete: '{}' has no \"No\" and \"Price\" sliders; ignored",
                     button ? button->path() : std::string("none"));
        return;
    }
    const float raw = no->value();
    const game::Quest* quests = mf::world().find_first<game::Quest>(true);
    const int count = quests ? quests->quest_count() : 0;
    if (!std::isfinite(raw) || raw < 0 || raw >= static_cast<float>(count)) {
        mf::log_game("menu: quest {} is not one of the {} quests; nothing is paid", raw, count);
        return;
    }
    const int n = static_cast<int>(raw);
    mf::SettingsStore& store = profile::store();
    // Paid once, and only when ready: a second press (or a stale row) changes nothing.
    if (store.get_int(keys::TaskCompleted(n)) != 0 || store.get_int(keys::TempPercentage(n)) < 100) return;
    if (!profile::write_int(keys::TaskCompleted(n), 1)) return;
    // The reward is the quest's own, not whatever the row's slider was left holding.
    const int r = quests->medal_of(n);
    (void)price;
    reload_balances();
    animation_number(PP::TotalMedal, profile::saturating_add(PP::TotalMedal, r), "questmadal");
    PP::TotalMedal = profile::saturating_add(PP::TotalMedal, r);
    profile::write_int(keys::TotalMedal, PP::TotalMedal);
    set_text(OBQuest.TxtCash, std::to_string(PP::TotalDoller));
    profile::write_int(keys::TempPercentage(n), n * -10);
    PP::TotalQuest = std::max(PP::TotalQuest - 1, 0);
    set_text(TextTotalQuest, mf::pad2(PP::TotalQuest));
}

}  // namespace game
