// The one list of component types the executable, the tests and the benchmarks share.
#include "app/registration.hpp"

#include "engine/runtime/engine_types.hpp"
#include "game/module.hpp"

namespace mf::app {

void register_all_types() {
    // Engine modules first: game types may derive from or refer to them.
    register_engine_types();
    game::module().register_all_types();
}

}  // namespace mf::app
