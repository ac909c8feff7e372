#include "support/console_session.hpp"

#include "engine/console/console.hpp"
#include "game/profile/PlayerPref.hpp"

namespace mf::test {

namespace {
app::Options test_options() {
    game::PlayerPref::reset_for_tests();
    app::Options o;
    o.memory_profile = true;
    return o;
}
}  // namespace

ConsoleSession::ConsoleSession() : session_(std::make_unique<app::Session>(test_options(), sink_, sink_)) {}

ConsoleSession::~ConsoleSession() = default;

std::string ConsoleSession::run(std::string_view script) {
    std::ostringstream out, err;
    EXPECT_TRUE(session_->console().execute_script(script, out, err)) << script << "\n" << err.str();
    std::string s = out.str();
    while (!s.empty() && (s.back() == '\n' || s.back() == ' ')) s.pop_back();
    return s;
}

}  // namespace mf::test
