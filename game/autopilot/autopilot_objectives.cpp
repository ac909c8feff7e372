// Autopilot: the mission's extra tasks, as their markers show them.
#include "game/autopilot/Autopilot.hpp"

namespace game {

bool Autopilot::objectives() { return false; }

}  // namespace game
