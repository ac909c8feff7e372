/*
 * Checks the application from two sides: as a child process, judged by exit status, output and
 * files, and as a session object inside the test process, where the world, console and store can
 * be inspected directly. Both fixtures write an empty splash scene into a temporary content
 * directory, because start-up reports a problem without one. The process tests keep preferences in
 * a temporary profile directory that successive runs within one test share. The session tests
 * normally keep theirs in memory and collect output in string streams.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/session.hpp"
#include "support/temp_dir.hpp"
#include "support/process.hpp"
#include "engine/console/console.hpp"
#include "engine/base/log.hpp"
#include "engine/core/world.hpp"
#include "engine/store/settings_store.hpp"

namespace {

using mf::test::ProcessResult;
using mf::test::TempDir;

// Parses as a valid scene with nothing in it, so start-up succeeds without any game content.
constexpr const char* kEmptyScene = R"({"objects": []})";

// A content directory with an empty splash scene: the runner's own behaviour,
// independent of the game's content.
class RunnerTest : public ::testing::Test {
protected:
    RunnerTest() : content_("content"), profile_("profile") { content_.write("scenes/splash.json", kEmptyScene); }

    // Runs the program to its end and returns its status and output. The caller's arguments come
    // after the fixture's, so a case can give --profile-dir a second time to test another value.
    ProcessResult marrowfall(std::vector<std::string> args) const {
        std::vector<std::string> argv{MF_MARROWFALL_EXE, "--headless", "--profile-dir", profile_.path().string(),
                                      "--content-dir", content_.path().string()};
        argv.insert(argv.end(), args.begin(), args.end());
        return mf::test::run_process(argv);
    }

    // GoogleTest builds a new fixture for each test, so files and preferences carry over between
    // runs in one test but not from one test to the next.
    TempDir content_;
    TempDir profile_;
};

// The same script runs twice to show the difference: its first read prints "absent" in a new
// profile and 5 in the second process, which can only have got the value from disk. The assignment
// itself prints nothing.
TEST_F(RunnerTest, PrefsPersistAcrossProcesses) {
    const std::string script = "pref X; pref X = 5; pref X";
    const ProcessResult first = marrowfall({"--exec", script});
    EXPECT_EQ(first.exit_status, 0) << first.err;
    EXPECT_EQ(first.out, "absent\n5\n");
    const ProcessResult second = marrowfall({"--exec", script});
    EXPECT_EQ(second.exit_status, 0) << second.err;
    EXPECT_EQ(second.out, "5\n5\n");
}

TEST_F(RunnerTest, ExitStatusReportsFailedCommandsAndScenes) {
    // This script also covers the file syntax: a comment line, one command per line, and two
    // commands joined by a semicolon.
    content_.write("run.txt", "# set up\nframes 2\npref Y = 2; pref Y\n");
    content_.write("bad.txt", "frames 1\nbogus\n");
    struct Case {
        std::vector<std::string> args;
        int status;
        const char* err_needle;
    };
    // Success is status 0 and each kind of failure is 2. A good command after a bad one does not
    // hide the failure, and "scene mission" fails because the content directory holds only the
    // splash. The --dt cases include nan and inf, which number parsers commonly accept but which
    // are useless as a time step.
    const std::vector<Case> cases = {
        {{"--exec", "frames 2"}, 0, ""},
        {{"--frames", "3"}, 0, ""},
        {{"--exec-file", (content_.path() / "run.txt").string()}, 0, ""},
        {{"--exec", "frames 1; bogus; frames 1"}, 2, "error: unknown command 'bogus'"},
        {{"--exec-file", (content_.path() / "bad.txt").string()}, 2, "error: unknown command 'bogus'"},
        {{"--exec", "scene mission"}, 2, "error: scene mission did not load"},
        {{"--dt", "0"}, 2, "--dt"},
        {{"--dt", "nan"}, 2, "--dt"},
        {{"--dt", "inf"}, 2, "--dt"},
        {{"--profile-dir", ""}, 2, "--profile-dir"},  // would be the player's real profile
        {{"--exec-file", (content_.path() / "missing.txt").string()}, 2, "missing.txt"},
    };
    for (const auto& c : cases) {
        const ProcessResult r = marrowfall(c.args);
        // Names the case in failure messages by its option and last argument, since the loop gives
        // no other clue to which row failed.
        const std::string what = c.args.empty() ? "(no options)" : c.args[0] + " " + c.args.back();
        EXPECT_EQ(r.exit_status, c.status) << what << "\n" << r.err;
        EXPECT_NE(r.err.find(c.err_needle), std::string::npos) << what << "\n" << r.err;
    }
}

TEST_F(RunnerTest, MissingSplashSceneFailsStartUp) {
    const TempDir empty("empty_content");
    // Builds the command line by hand because the helper would add the fixture's content
    // directory. The valid pref command shows that status 2 comes from start-up and not from the
    // script.
    const ProcessResult r = mf::test::run_process({MF_MARROWFALL_EXE, "--headless", "--profile-dir",
                                                   profile_.path().string(), "--content-dir", empty.path().string(),
                                                   "--exec", "pref Z = 1"});
    EXPECT_EQ(r.exit_status, 2);
    EXPECT_NE(r.err.find("scene 0 (splash) did not load"), std::string::npos) << r.err;
}

TEST_F(RunnerTest, LogFileCollectsEveryLine) {
    const auto log = content_.path() / "run.log";
    // The missing scene is deliberate: it makes the run fail, so status 2 is expected here. The
    // log is read only after the process has ended, when everything has been written.
    const ProcessResult r = marrowfall({"--log", log.string(), "--exec", "scene mission"});
    EXPECT_EQ(r.exit_status, 2);
    std::ifstream in(log);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_NE(text.str().find("[engine] "), std::string::npos) << text.str();
}

TEST(Runner, ListComponentsPrintsOneJsonDocument) {
    // Runs without a content or profile directory, so the listing must work without either.
    const ProcessResult r = mf::test::run_process({MF_MARROWFALL_EXE, "--list-components"});
    ASSERT_EQ(r.exit_status, 0) << r.err;
    // With exceptions turned off, bad JSON gives a discarded value, and the next check can then
    // show the start of the output.
    const auto doc = nlohmann::json::parse(r.out, nullptr, false);
    ASSERT_FALSE(doc.is_discarded()) << r.out.substr(0, 200);
    const auto& list = doc.at("components");
    ASSERT_TRUE(list.is_array());
    EXPECT_FALSE(list.empty());
    for (const auto& type : list) {
        ASSERT_TRUE(type.at("name").is_string());
        const std::string name = type["name"];
        // Each field needs a default entry, whatever its value, as well as a name and a type.
        for (const auto& f : type.at("fields")) {
            EXPECT_TRUE(f.at("name").is_string() && f.at("type").is_string()) << name;
            EXPECT_TRUE(f.contains("default")) << name;
        }
        for (const auto& m : type.at("methods")) {
            const std::string kind = m.at("kind");
            EXPECT_TRUE(kind == "method" || kind == "routine") << name;
            // The arity is stored separately from the argument list, so the two could drift apart.
            EXPECT_EQ(m.at("arity").get<std::size_t>(), m.at("args").size()) << name;
            EXPECT_TRUE(m.at("expose").is_array()) << name;
        }
    }
    // Defaults come from a freshly built instance: the splash's scene loader leads to the menu.
    const auto loader = std::find_if(list.begin(), list.end(), [](const auto& t) { return t["name"] == "LoadSceneOnStart"; });
    // Must stop the test here, as the next line dereferences the iterator.
    ASSERT_NE(loader, list.end());
    // Compares the whole object, so an extra or missing key fails as well as a wrong value.
    EXPECT_EQ(loader->at("fields").at(0), (nlohmann::json{{"name", "scene"}, {"type", "int"}, {"default", 1},
                                                           {"declared_in", "LoadSceneOnStart"}}));
}

// ---- In-process sessions ----

class SessionTest : public ::testing::Test {
protected:
    SessionTest() : content_("session_content") { content_.write("scenes/splash.json", kEmptyScene); }
    // The log is one instance for the whole process, so the setting must be restored in TearDown
    // or it would carry over into later tests.
    void SetUp() override { mf::Log::instance().set_diagnostics_to_stderr(false); }
    void TearDown() override { mf::Log::instance().set_diagnostics_to_stderr(true); }

    // Keeps preferences in memory, so these tests leave no profile on disk; a test that needs
    // another setup changes its own copy.
    mf::app::Options options() const {
        mf::app::Options o;
        o.content_dir = content_.path();
        o.memory_profile = true;
        return o;
    }

    TempDir content_;
    // Each session takes these streams and is a local of the test body, so it is destroyed before
    // them.
    std::ostringstream out_, err_;
};

TEST_F(SessionTest, StartsOnTheSplashWithEngineAndGameCommands) {
    mf::app::Session s(options(), out_, err_);
    EXPECT_EQ(s.startup_problems(), 0) << err_.str();
    EXPECT_EQ(s.world().active_scene_index(), 0);
    // Start-up has already run at least one frame, which is why later tests count frames from a
    // saved value and not from zero.
    EXPECT_GE(s.world().clock().frame_count, 1u);
    EXPECT_EQ(mf::World::current(), &s.world());
    EXPECT_NE(s.console().find("pref"), nullptr);
    EXPECT_NE(s.console().find("mission"), nullptr);  // the game's registration ran
    EXPECT_TRUE(s.has_demo());

    std::ostringstream out, err;
    EXPECT_TRUE(s.console().execute("pref K = 4", out, err)) << err.str();
    EXPECT_EQ(s.store().get_int("K"), 4);
    // Compares addresses: the world must use the session's own store, not a copy that could hold
    // different values.
    EXPECT_EQ(&s.world().store(), &s.store());
}

// The browser's benchmark: its frames really run, and a runaway count is refused first.
TEST_F(SessionTest, FrametimeRunsItsFramesAndReportsThem) {
    mf::app::Session s(options(), out_, err_);
    // Taken after start-up so that only the benchmark's own frames are counted.
    const auto before = s.world().clock().frame_count;
    std::ostringstream out, err;
    ASSERT_TRUE(s.console().execute("frametime 5", out, err)) << err.str();
    EXPECT_EQ(s.world().clock().frame_count - before, 5u);
    // Parsed before the refused commands below, which write to the same streams.
    const auto report = nlohmann::json::parse(out.str());
    EXPECT_EQ(report.at("frames"), 5);
    EXPECT_GE(report.at("max_ms").get<double>(), report.at("mean_ms").get<double>());
    for (const char* bad : {"frametime", "frametime 0", "frametime 3601", "frametime x"})
        EXPECT_FALSE(s.console().execute(bad, out, err)) << bad;
    // The difference is still 5, so none of the refused commands ran a frame before failing.
    EXPECT_EQ(s.world().clock().frame_count - before, 5u);
}

TEST_F(SessionTest, TheInstalledDemoRunsWithTheSession) {
    mf::app::Session s(options(), out_, err_);
    mf::app::Session* seen = nullptr;
    // The callback keeps the address it is given, to prove that the demo gets this very session,
    // and its return value must come back through run_demo.
    s.set_demo([&](mf::app::Session& session) {
        seen = &session;
        return 7;
    });
    EXPECT_EQ(s.run_demo(), 7);
    EXPECT_EQ(seen, &s);
    // Removing the demo is allowed; running without one then returns 2 and reports it on the
    // session's error stream.
    s.set_demo(nullptr);
    EXPECT_EQ(s.run_demo(), 2);
    EXPECT_NE(err_.str().find("no demo"), std::string::npos);
}

TEST_F(SessionTest, AnUnusableProfileDirFallsBackToMemory) {
    mf::app::Options o = options();
    // Has to be off, or the session would use memory by choice and the fallback would go untested.
    o.memory_profile = false;
    o.profile_dir = content_.path() / "scenes" / "splash.json";  // a file, not a directory
    mf::app::Session s(o, out_, err_);
    EXPECT_NE(err_.str().find("in memory"), std::string::npos) << err_.str();
    // The fallback is announced but does not count as a start-up problem, and the store below
    // still takes and returns values.
    EXPECT_EQ(s.startup_problems(), 0);
    s.store().set_int("still", 1);
    EXPECT_EQ(s.store().get_int("still"), 1);
}

TEST_F(SessionTest, MissingSplashCountsAsAStartUpProblem) {
    mf::app::Options o = options();
    const TempDir empty("session_empty");
    o.content_dir = empty.path();
    mf::app::Session s(o, out_, err_);
    // Construction still completes without a splash; the failure shows up as a count of one and a
    // message, which the caller has to check.
    EXPECT_EQ(s.startup_problems(), 1);
    EXPECT_NE(err_.str().find("did not load"), std::string::npos);
}

}  // namespace
