#pragma once
#include <ostream>

namespace mf {
class Console;
}

namespace game {
// The headless demo: mission 1, ten kills a second apart, the completion
// panel, and the profile's balances. Returns the exit status.
int run_demo(mf::Console& console, std::ostream& out, std::ostream& err);
}  // namespace game
