#pragma once
// MainMenu: the in-game menu on the look pivot. Off unless useMainMenu is
// set; the player's menu key only opens it then.
#include "engine/core/component.hpp"

namespace game {

class MainMenu : public mf::Component {
public:
    static constexpr const char* type_name = "MainMenu";
    static void reflect(mf::TypeBuilder<MainMenu>& t);

    bool useMainMenu = false;
};

}  // namespace game
