#pragma once
// Which menu panel is on screen. The main menu and one other panel are up at
// a time; opening a page slides the main menu out and the page in, closing
// does the reverse. The back key (and the gamepad's B) goes back a step.
#include <string>

#include "engine/core/component.hpp"

namespace game {

class MM_Animation : public mf::Component {
public:
    static constexpr const char* type_name = "MM_Animation";
    static void reflect(mf::TypeBuilder<MM_Animation>& t);

    mf::Handle<mf::SceneObject> m_Canvas;
    mf::Handle<mf::SceneObject> MainMenu, Shop, Quest, LevelSelection, Score, Setting;
    mf::Handle<mf::SceneObject> QuestMedal, ShopMedal, ShopCash;
    mf::Handle<mf::SceneObject> Fire;
    std::string status = "Menu";
    mf::Handle<mf::SceneObject> Exit_window;
    // How long a small counter panel stays up after its number last moved (real time).
    float counter_seconds = 1.2f;

    void on_first_frame() override;
    void on_frame() override;

    void MenuToLevelSelection();
    void LevelSelectionToMenu();
    void MenuToShop();
    void ShopToMenu();
    void MenuToScore();
    void ScoreToMenu();
    void MenuToQuest();
    void QuestToMenu();
    void MenuToSetting();
    void SettingToMenu();
    void snapnow();
    void QuestMedalA();
    void ShopCashA();
    void ShopMedalA();
    // The platform back key (Escape), and the gamepad's B through the menu's focus navigation.
    void BackKey();

private:
    void open(mf::Handle<mf::SceneObject>& page, const char* new_status);
    void close(mf::Handle<mf::SceneObject>& page);
    void counter_in(mf::Handle<mf::SceneObject>& panel, float& until);

    float quest_medal_until_ = 0, shop_cash_until_ = 0, shop_medal_until_ = 0;
};

}  // namespace game
