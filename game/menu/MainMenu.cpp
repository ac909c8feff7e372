/*
 * Ties the panel's visibility to the component's enabled state, so closing the menu means
 * disabling the component and setting time running again.
 */
#include "game/menu/MainMenu.hpp"

#include "engine/core/reflect.hpp"
#include "engine/core/world.hpp"

namespace game {

void MainMenu::reflect(mf::TypeBuilder<MainMenu>& t) {
    t.field("useMainMenu", &MainMenu::useMainMenu)
        .field("panel", &MainMenu::panel)
        .method("Close", &MainMenu::Close, mf::expose_widget | mf::expose_message);
}

void MainMenu::on_enable() {
    if (mf::SceneObject* p = panel.get()) p->set_active(true);
}

void MainMenu::on_disable() {
    if (mf::SceneObject* p = panel.get()) p->set_active(false);
}

void MainMenu::Close() {
    // A call while the menu is already off stops here and leaves the time scale as it is.
    if (!enabled()) return;
    set_enabled(false);
    mf::set_time_scale(1);
}

}  // namespace game
