#pragma once
// A whole game session on the test level, the player standing at its start:
// the set-up of the mission-frame benchmarks. The session's chatter is kept
// here so it does not interleave with the report.
#include <sstream>

#include "app/options.hpp"
#include "app/session.hpp"
#include "engine/console/console.hpp"

namespace mf::bench {

struct TestLevelSession {
    std::ostringstream out, err;
    app::Session session{app::Options{.memory_profile = true}, out, err};
    bool started = session.console().execute_script("mission 1; level proving_ground; wait 1", out, err);
};

}  // namespace mf::bench
