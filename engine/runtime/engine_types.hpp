#pragma once
// Registration of every engine module's component types, for whatever builds
// worlds on the engine: the executable, the game's tests, the benchmarks.

namespace mf {

// Lower modules first (game types may derive from or refer to them). Safe to call again.
void register_engine_types();

}  // namespace mf
