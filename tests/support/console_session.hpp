#pragma once
// A whole game session (memory profile, headless) driven through its console
// the way testers drive it.
#include <memory>
#include <sstream>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "app/session.hpp"

namespace mf::test {

class ConsoleSession {
public:
    // Resets the cross-scene record first: every session starts like a new process.
    // The default options give a memory profile.
    ConsoleSession();
    explicit ConsoleSession(app::Options options);
    ~ConsoleSession();
    ConsoleSession(const ConsoleSession&) = delete;
    ConsoleSession& operator=(const ConsoleSession&) = delete;

    // Runs console commands, expecting success; returns their stdout without
    // trailing newlines and spaces.
    std::string run(std::string_view script);
    app::Session& session() { return *session_; }
    World& world() { return session_->world(); }
    // What the session wrote on its error stream outside console commands.
    std::string startup_messages() const { return err_.str(); }

private:
    std::ostringstream sink_, err_;
    std::unique_ptr<app::Session> session_;
};

}  // namespace mf::test
