// The autopilot folder's component type.
#include "game/autopilot/register.hpp"

#include "engine/core/reflect.hpp"
#include "game/autopilot/Autopilot.hpp"

namespace game {

void register_autopilot_types() { mf::register_type<Autopilot>(); }

}  // namespace game
