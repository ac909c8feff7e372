#pragma once
// Every module's registrations, in one place so the executable, the tests and
// the benchmarks see the same set of types and commands.

namespace mf::app {

class Session;

// Component types of the engine modules and the game. Safe to call again.
void register_all_types();
// The game's console commands and its headless demo.
void register_game(Session& session);

}  // namespace mf::app
