/*
 * Slides the menu's pages in and out and remembers which one is up in `status`. A page button runs
 * its `MenuTo...` method, which goes through `open`; the matching way back goes through `close`,
 * and `BackKey` picks that way back by comparing `status`. The three counter panels work apart
 * from this: each call to show one sets its deadline, and `on_frame` slides it out when that time
 * has passed.
 */
#include "game/menu/MM_Animation.hpp"

#include "engine/core/reflect.hpp"
#include "engine/core/world.hpp"
#include "engine/ui/ui_anim.hpp"
#include "game/menu/Loading.hpp"
#include "game/menu/MM_manager.hpp"

namespace game {

void MM_Animation::reflect(mf::TypeBuilder<MM_Animation>& t) {
    // `MenuToLevelSelection` schedules `snapnow` by its registered name, so the string there and
    // the one here must stay the same.
    constexpr unsigned widget = mf::expose_widget | mf::expose_message | mf::expose_timed;
    t.field("m_Canvas", &MM_Animation::m_Canvas)
        .field("MainMenu", &MM_Animation::MainMenu)
        .field("Shop", &MM_Animation::Shop)
        .field("Quest", &MM_Animation::Quest)
        .field("LevelSelection", &MM_Animation::LevelSelection)
        .field("Score", &MM_Animation::Score)
        .field("Setting", &MM_Animation::Setting)
        .field("QuestMedal", &MM_Animation::QuestMedal)
        .field("ShopMedal", &MM_Animation::ShopMedal)
        .field("ShopCash", &MM_Animation::ShopCash)
        .field("Fire", &MM_Animation::Fire)
        .field("status", &MM_Animation::status)
        .field("Exit_window", &MM_Animation::Exit_window)
        .field("counter_seconds", &MM_Animation::counter_seconds)
        .method("MenuToLevelSelection", &MM_Animation::MenuToLevelSelection, widget)
        .method("LevelSelectionToMenu", &MM_Animation::LevelSelectionToMenu, widget)
        .method("MenuToShop", &MM_Animation::MenuToShop, widget)
        .method("ShopToMenu", &MM_Animation::ShopToMenu, widget)
        .method("MenuToScore", &MM_Animation::MenuToScore, widget)
        .method("ScoreToMenu", &MM_Animation::ScoreToMenu, widget)
        .method("MenuToQuest", &MM_Animation::MenuToQuest, widget)
        .method("QuestToMenu", &MM_Animation::QuestToMenu, widget)
        .method("MenuToSetting", &MM_Animation::MenuToSetting, widget)
        .method("SettingToMenu", &MM_Animation::SettingToMenu, widget)
        .method("snapnow", &MM_Animation::snapnow, widget)
        .method("QuestMedalA", &MM_Animation::QuestMedalA, widget)
        .method("ShopCashA", &MM_Animation::ShopCashA, widget)
        .method("ShopMedalA", &MM_Animation::ShopMedalA, widget)
        .method("BackKey", &MM_Animation::BackKey, widget);
}

void MM_Animation::on_first_frame() {
    if (mf::SceneObject* m = MainMenu.get()) mf::ui_anim().move_in(*m);
}

// Both slides are optional, but `status` changes even when a handle is empty. The string must be
// one that `BackKey` compares, letter for letter ("setting" is lower case), or the back key does
// nothing on that page.
void MM_Animation::open(mf::Handle<mf::SceneObject>& page, const char* new_status) {
    if (mf::SceneObject* m = MainMenu.get()) mf::ui_anim().move_out(*m);
    if (mf::SceneObject* p = page.get()) mf::ui_anim().move_in(*p);
    status = new_status;
}

void MM_Animation::close(mf::Handle<mf::SceneObject>& page) {
    if (mf::SceneObject* p = page.get()) mf::ui_anim().move_out(*p);
    if (mf::SceneObject* m = MainMenu.get()) mf::ui_anim().move_in(*m);
    status = "Menu";
}

void MM_Animation::MenuToLevelSelection() {
    open(LevelSelection, "Levelselection");
    // The list is scrolled half a second after the page starts to move in, not in the same call.
    mf::call_later(*this, "snapnow", 0.5f);
}
void MM_Animation::LevelSelectionToMenu() { close(LevelSelection); }
void MM_Animation::MenuToShop() { open(Shop, "Shop"); }
void MM_Animation::ShopToMenu() { close(Shop); }
void MM_Animation::MenuToScore() { open(Score, "Score"); }
void MM_Animation::ScoreToMenu() { close(Score); }
void MM_Animation::MenuToQuest() { open(Quest, "Quest"); }
void MM_Animation::QuestToMenu() { close(Quest); }
void MM_Animation::MenuToSetting() { open(Setting, "setting"); }
void MM_Animation::SettingToMenu() { close(Setting); }

void MM_Animation::snapnow() {
    if (Loading* l = mf::world().find_first<Loading>(true)) l->SnapTo();
}

// The counting animation calls this on every step, so each call pushes the deadline further out.
// With `counter_seconds` at 1.2, steps at 10.0 and 10.5 leave the panel up until 11.7. An empty
// handle sets no deadline.
void MM_Animation::counter_in(mf::Handle<mf::SceneObject>& panel, float& until) {
    mf::SceneObject* p = panel.get();
    if (!p) return;
    mf::ui_anim().move_in(*p);
    until = static_cast<float>(mf::world().clock().unscaled_now) + counter_seconds;
}

void MM_Animation::QuestMedalA() { counter_in(QuestMedal, quest_medal_until_); }
void MM_Animation::ShopCashA() { counter_in(ShopCash, shop_cash_until_); }
void MM_Animation::ShopMedalA() { counter_in(ShopMedal, shop_medal_until_); }

// The small counter panels go again once their number has been still for a while.
void MM_Animation::on_frame() {
    // This must be the same unscaled clock that `counter_in` uses, or the deadlines cannot be
    // compared.
    const float now = static_cast<float>(mf::world().clock().unscaled_now);
    const auto settle = [now](mf::Handle<mf::SceneObject>& panel, float& until) {
        mf::SceneObject* p = panel.get();
        // Zero means no deadline is running, so a panel that was not shown is left alone.
        if (!p || until <= 0 || now < until) return;
        // Cleared before the slide so that `move_out` runs once per showing and not on each later
        // frame.
        until = 0;
        mf::ui_anim().move_out(*p);
    };
    settle(QuestMedal, quest_medal_until_);
    settle(ShopCash, shop_cash_until_);
    settle(ShopMedal, shop_medal_until_);
}

void MM_Animation::BackKey() {
    // A load under way is not interrupted.
    if (Loading* l = mf::world().find_first<Loading>(true); l && l->is_open_scene) return;
    if (status == "Menu") {
        // The main menu has no page to go back to, so here the key opens the exit window, and a
        // second press closes it.
        if (mf::SceneObject* w = Exit_window.get()) w->set_active(!w->active_self());
    } else if (status == "Levelselection") {
        LevelSelectionToMenu();
    } else if (status == "Score") {
        ScoreToMenu();
    } else if (status == "Quest") {
        QuestToMenu();
    } else if (status == "setting") {
        SettingToMenu();
    } else if (status == "Shop") {
        ShopToMenu();
        status = "Menu";
        // Sliding the page does not refresh the main menu's texts; `ShoptoMenu` does, and it hides
        // the shop's gun. The manager on this object comes first, then one found in the world.
        if (MM_manager* m = object().get<MM_manager>()) m->ShoptoMenu();
        else if (MM_manager* any = mf::world().find_first<MM_manager>()) any->ShoptoMenu();
    }
}

}  // namespace game
