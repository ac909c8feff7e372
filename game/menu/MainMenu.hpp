#pragma once
// MainMenu: the in-game menu on the look pivot. Off unless useMainMenu is
// set; the player's menu key only opens it then. Enabling the component shows
// its panel and disabling hides it, so the key, the panel's own Resume button
// and anyone who ends the menu's freeze agree on what is on screen.
#include "engine/core/component.hpp"

namespace game {

class MainMenu : public mf::Component {
public:
    static constexpr const char* type_name = "MainMenu";
    static void reflect(mf::TypeBuilder<MainMenu>& t);

    bool useMainMenu = false;
    mf::Handle<mf::SceneObject> panel;

    void on_enable() override;
    void on_disable() override;

    // The panel's Resume: time runs again, which also ends the player's menu state.
    void Close();
};

}  // namespace game
