#pragma once
// Registration of the mission folder's component types: the mission manager, the mission table, the level set-up and the reward offers.

namespace game {
void register_mission_types();
}  // namespace game
