#pragma once
// Console commands of the mission objectives: `objectives` and `skip`.
namespace mf {
class Console;
}

namespace game {
void register_mission_commands(mf::Console& console);
}
