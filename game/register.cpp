/*
 * Registers the mission, menu and UI component types in one call, with the player's types
 * delegated to register_player_types(). It ends by installing the click feedback for UI sounds,
 * the one step that isn't a type registration.
 */
#include "game/register.hpp"

#include "engine/core/reflect.hpp"
#include "game/menu/MenuPlaceholder.hpp"
#include "game/mission/AllMissionInfo.hpp"
#include "game/mission/ExtraItemADs.hpp"
#include "game/mission/GP_manager.hpp"
#include "game/mission/LevelZombieInfo.hpp"
#include "game/player/PlayerTypes.hpp"
#include "game/ui/ControlsHint.hpp"
#include "game/ui/PauseLabel.hpp"
#include "game/ui/QuickSettings.hpp"
#include "game/ui/UiSound.hpp"

namespace game {

void register_game_types() {
    mf::register_type<GP_manager>();
    mf::register_type<AllMissionInfo>();
    mf::register_type<LevelZombieInfo>();
    mf::register_type<ExtraItemADs>();
    // The player's components are listed in their own function, so this call stands in for the
    // whole group.
    register_player_types();
    mf::register_type<MenuPlaceholder>();
    mf::register_type<QuickSettings>();
    mf::register_type<ControlsHint>();
    mf::register_type<PauseLabel>();
    ui_sound::install_click_feedback();
}

}  // namespace game
