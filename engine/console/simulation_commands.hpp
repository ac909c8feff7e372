#pragma once
namespace mf {
class Console;
// spawn, ray, overlap, path: testers' views of the simulation.
void add_simulation_commands(Console& console);
}  // namespace mf
