/*
 * Builds an app session for tests and runs console scripts in it, turning a failed script into a
 * test failure that shows the script and its error output.
 */
#include "support/console_session.hpp"

#include <utility>

#include "engine/console/console.hpp"
#include "game/profile/PlayerPref.hpp"

namespace mf::test {

namespace {
app::Options memory_profile() {
    app::Options o;
    o.memory_profile = true;
    return o;
}

// Runs while the arguments for the session are evaluated, so PlayerPref is reset before the
// session's constructor starts.
app::Options fresh_process(app::Options o) {
    game::PlayerPref::reset_for_tests();
    return o;
}
}  // namespace

ConsoleSession::ConsoleSession() : ConsoleSession(memory_profile()) {}

ConsoleSession::ConsoleSession(app::Options options)
    : session_(std::make_unique<app::Session>(fresh_process(std::move(options)), sink_, err_)) {}

ConsoleSession::~ConsoleSession() = default;

std::string ConsoleSession::run(std::string_view script) {
    std::ostringstream out, err;
    EXPECT_TRUE(session_->console().execute_script(script, out, err)) << script << "\n" << err.str();
    std::string s = out.str();
    while (!s.empty() && (s.back() == '\n' || s.back() == ' ')) s.pop_back();
    return s;
}

}  // namespace mf::test
