#pragma once
// The autopilot folder's component type and console command.
namespace mf {
class Console;
}

namespace game {
void register_autopilot_types();
void register_autopilot_commands(mf::Console& console);  // autopilot
}  // namespace game
