#pragma once
// Console commands of the explosives: explosives, blasts, hit, launch.
namespace mf {
class Console;
}  // namespace mf

namespace game {
void register_blast_commands(mf::Console& console);
}  // namespace game
