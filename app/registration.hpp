#pragma once
// Every module's component types, in one place so the executable, the tests
// and the benchmarks see the same set.

namespace mf::app {

// Component types of the engine modules and the game. Safe to call again.
void register_all_types();

}  // namespace mf::app
