#pragma once
// Console commands of the weapons: weapon, select, aim, pool (and the explosives').
namespace mf {
class Console;
}  // namespace mf

namespace game {
void register_weapon_commands(mf::Console& console);
}  // namespace game
