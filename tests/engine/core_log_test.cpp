// The log sink: which layer's prefix a line carries, which lines reach
// stderr, and once-per-key reporting.
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/base/log.hpp"

namespace mf {
namespace {

// What one write left on both channels: the captured lines in order, and the raw stderr text with
// its newlines.
struct Written {
    std::vector<std::string> lines;
    std::string err;
};

// Opens both captures before running write, so one call is seen by the log and by stderr.
// GetCapturedStderr also ends the redirection, and the lines are copied out while cap is still
// alive.
Written write_and_capture(const std::function<void()>& write) {
    const LogCapture cap;
    testing::internal::CaptureStderr();
    write();
    Written w;
    w.err = testing::internal::GetCapturedStderr();
    w.lines = cap.lines();
    return w;
}

// Tests read a diagnostic's prefix to tell whose problem it is; a non-verbose
// run shows diagnostics on stderr and keeps game lines off it.
TEST(Log, EachKindCarriesItsPrefixAndDiagnosticsReachStderr) {
    struct Case {
        const char* kind;
        std::function<void()> write;
        std::string line;
        bool on_stderr;
    };
    const Case cases[] = {
        {"game line", [] { log("Timeover 3"); }, "Timeover 3", false},
        {"engine diagnostic", [] { log_engine("scene {}: refused", 2); }, "[engine] scene 2: refused", true},
        {"game diagnostic", [] { log_game("{}: playerObj is not set", "CameraControl"); },
         "[game] CameraControl: playerObj is not set", true},
    };
    for (const Case& c : cases) {
        const Written w = write_and_capture(c.write);
        // Comparing the whole list also fails a write that logs an extra line.
        EXPECT_EQ(w.lines, std::vector<std::string>{c.line}) << c.kind;
        // Stderr gets the prefixed line plus a newline, "[engine] scene 2: refused\n"; for the
        // game line the expected text is empty.
        EXPECT_EQ(w.err, c.on_stderr ? c.line + "\n" : "") << c.kind;
    }

    // The flag sits in the shared Log instance, so it is switched back on below for whatever test
    // runs next.
    Log::instance().set_diagnostics_to_stderr(false);
    const Written quiet = write_and_capture([] {
        log_engine("quiet");
        log_game("quiet");
    });
    Log::instance().set_diagnostics_to_stderr(true);
    EXPECT_EQ(quiet.lines, (std::vector<std::string>{"[engine] quiet", "[game] quiet"}));
    EXPECT_EQ(quiet.err, "") << "quiet silences both layers' diagnostics on stderr only";
}

TEST(Log, OnceKeysReportAGameProblemOnceUntilReset) {
    Log::instance().set_diagnostics_to_stderr(false);
    Log::instance().reset_once_keys();
    const LogCapture cap;
    // Three calls with one key give one line and the call after the reset gives the second, hence
    // two lines expected from four calls.
    for (int i = 0; i < 3; ++i) log_game_once("walker-refs:Lone", "walker needs an InputControl");
    Log::instance().reset_once_keys();
    log_game_once("walker-refs:Lone", "walker needs an InputControl");
    Log::instance().set_diagnostics_to_stderr(true);
    EXPECT_EQ(cap.lines(), (std::vector<std::string>(2, "[game] walker needs an InputControl")));
}

}  // namespace
}  // namespace mf
