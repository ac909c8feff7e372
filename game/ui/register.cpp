// The ui folder's component types and the click feedback every button gives.
#include "game/ui/register.hpp"

#include "engine/core/reflect.hpp"
#include "game/ui/ControlsHint.hpp"
#include "game/ui/PauseLabel.hpp"
#include "game/ui/UiSound.hpp"

namespace game {

void register_ui_types() {
    mf::register_type<ControlsHint>();
    mf::register_type<PauseLabel>();
    ui_sound::install_click_feedback();
}

}  // namespace game
