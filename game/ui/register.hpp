#pragma once
// Registration of the ui folder's component types (the quick settings, the
// controls hint, the paused label) and the buttons' click sound.

namespace game {
void register_ui_types();
}  // namespace game
