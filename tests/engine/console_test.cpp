/*
 * Tests the in-game console on two levels. The ConsoleText cases call the parsing and printing
 * helpers directly, while the ConsoleTest cases send whole command lines to a console bound to a
 * test world. The fixture's run and script helpers turn each command into a success flag plus
 * captured output and error text, which the tests compare with literal strings and with the state
 * of the world, the store or the log. Tests that need objects call build_hud first, since the
 * component types declared here exist to give field paths and method calls something to walk
 * through.
 */
#include <gtest/gtest.h>

#include <climits>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/temp_dir.hpp"
#include "engine/console/command_text.hpp"
#include "engine/console/console.hpp"
#include "engine/base/log.hpp"
#include "engine/core/world.hpp"
#include "engine/scene/scene_loader_component.hpp"
#include "engine/store/memory_store.hpp"
#include "support/test_world.hpp"

namespace {

namespace text = mf::console_text;

// ---- Stand-in components with every kind of path step ----

struct ConsoleTestStats {
    // A record rather than a component, so a path such as stats.kills has to step through a nested
    // value inside the HUD component. The defaults are asserted literally by the get tests.
    static constexpr const char* type_name = "ConsoleTestStats";
    static void reflect(mf::RecordBuilder<ConsoleTestStats>& r) {
        r.field("kills", &ConsoleTestStats::kills);
        r.field("accuracy", &ConsoleTestStats::accuracy);
        r.field("waves", &ConsoleTestStats::waves);
    }
    int kills = 0;
    // 0.1 has no exact binary form, and this default makes a get reveal whether the float's
    // rounding error leaks into the printed text. The expected output is plain 0.1.
    float accuracy = 0.1f;
    // Three distinct values let an index be told from its element: waves.1 must read 2, and
    // writing 9 to waves.0 must leave 9, 2, 3.
    std::vector<int> waves{1, 2, 3};
};

// Target of the HUD's component references. Its text and size are reached both directly by object
// path and through a handle held by another component.
class ConsoleTestLabel : public mf::Component {
public:
    static constexpr const char* type_name = "ConsoleTestLabel";
    static void reflect(mf::TypeBuilder<ConsoleTestLabel>& t) {
        t.field("text", &ConsoleTestLabel::text);
        t.field("size", &ConsoleTestLabel::size);
        t.field("offset", &ConsoleTestLabel::offset);
    }
    std::string text = "Time";
    int size = 12;
    // All three numbers are exact in binary, so the printed form [1.5,0.0,-2.0] tests formatting
    // and not rounding. The z value is also read alone as offset.z.
    mf::Vec3 offset{1.5f, 0.f, -2.f};
};

// Holds the two kinds of reference a path can cross. From title, a handle to a component, the next
// step is a field name; from icon, a handle to an object, the next step names a component type, as
// in main.icon.ConsoleTestLabel.text.
struct ConsoleTestPanel {
    static constexpr const char* type_name = "ConsoleTestPanel";
    static void reflect(mf::RecordBuilder<ConsoleTestPanel>& r) {
        r.field("title", &ConsoleTestPanel::title);
        r.field("icon", &ConsoleTestPanel::icon);
    }
    mf::Handle<ConsoleTestLabel> title;
    mf::Handle<mf::SceneObject> icon;
};

// The root of the field and call tests. It combines a nested record of references, a plain record,
// a list of handles and a string, and it exposes methods taking an int, a string, a float or
// nothing.
class ConsoleTestHud : public mf::Component {
public:
    static constexpr const char* type_name = "ConsoleTestHud";
    static void reflect(mf::TypeBuilder<ConsoleTestHud>& t) {
        t.field("main", &ConsoleTestHud::main);
        t.field("stats", &ConsoleTestHud::stats);
        t.field("labels", &ConsoleTestHud::labels);
        t.field("caption", &ConsoleTestHud::caption);
        t.method("add_kills", &ConsoleTestHud::add_kills, mf::expose_widget);
        t.method("set_caption", &ConsoleTestHud::set_caption, mf::expose_message);
        t.method("scale_by", &ConsoleTestHud::scale_by, mf::expose_timed);
        t.method("reset", &ConsoleTestHud::reset, mf::expose_widget);
        // Binds the same member function as reset under a second name, so the two entries differ
        // in name and exposure flag. The call command accepts reset and answers "not callable" for
        // this one, which shows that the flag decides and not the signature.
        t.method("tween_only", &ConsoleTestHud::reset, mf::expose_tween);
    }
    void add_kills(int n) { stats.kills += n; }
    void set_caption(std::string s) { caption = std::move(s); }
    void scale_by(float f) { scale *= f; }
    void reset() { stats.kills = 0; }

    ConsoleTestPanel main;
    ConsoleTestStats stats;
    std::vector<mf::Handle<ConsoleTestLabel>> labels;
    std::string caption = "hello world";
    // Not registered in reflect, so the tests read it straight from the component. It starts at 1
    // so that successive scale_by calls leave their plain product.
    float scale = 1;
};

// Counts its clicks so the press test can tell a refused press from one that printed an error but
// still reached the method.
class ConsoleTestButton : public mf::Component {
public:
    static constexpr const char* type_name = "ConsoleTestButton";
    static void reflect(mf::TypeBuilder<ConsoleTestButton>& t) {
        t.method("click", &ConsoleTestButton::click, mf::expose_widget);
    }
    void click() { ++clicks; }
    int clicks = 0;
};

// Result of one console call: the returned flag and the two streams kept apart, so a test can
// require that a failure wrote nothing to normal output.
struct Outcome {
    bool ok = false;
    std::string out, err;
};

// Builds a fresh world, store and console for each test, so preferences, time scale and replaced
// commands do not carry over from one test to the next.
class ConsoleTest : public ::testing::Test {
protected:
    // GoogleTest calls this once before the first test of the suite, so the registrations are not
    // repeated for each fixture. The commands look types up by name, and the scene files name
    // their components the same way.
    static void SetUpTestSuite() {
        mf::register_type<ConsoleTestLabel>();
        mf::register_type<ConsoleTestHud>();
        mf::register_type<ConsoleTestButton>();
        mf::register_type<mf::LoadSceneOnStart>();
    }

    // The world takes its content directory from content_ and the console takes the world, so the
    // three must be built in this order. The engine commands are added here, before any test body,
    // which is why a test can later replace one of them.
    ConsoleTest() : content_("console"), world_(content_.path(), mf::test::kTestScenes), console_(world_) {
        mf::add_engine_commands(console_);
    }

    // Many tests provoke errors on purpose, so diagnostics are kept off stderr while a test runs.
    // The setting belongs to a shared log instance and must be switched back on in TearDown, or it
    // would stay off for later tests in the same process.
    void SetUp() override { mf::Log::instance().set_diagnostics_to_stderr(false); }
    void TearDown() override { mf::Log::instance().set_diagnostics_to_stderr(true); }

    // Uses new streams for each call, so the text in the result belongs to this one line and
    // nothing is left over from an earlier command.
    Outcome run(std::string_view line) {
        std::ostringstream out, err;
        const bool ok = console_.execute(line, out, err);
        return {ok, out.str(), err.str()};
    }
    // Like run, but the text may hold several commands split by semicolons or newlines, and the
    // flag covers the whole script.
    Outcome script(std::string_view s) {
        std::ostringstream out, err;
        const bool ok = console_.execute_script(s, out, err);
        return {ok, out.str(), err.str()};
    }

    // HUD [ConsoleTestHud] with Panel/Title and Icon labels, an inactive
    // Hidden/Deep branch, and a root whose name has a blank.
    ConsoleTestHud& build_hud() {
        mf::SceneObject& hud = world_.create_object("HUD");
        auto& h = *hud.add_component<ConsoleTestHud>();
        mf::SceneObject& panel = world_.create_object("Panel", &hud);
        auto* title = world_.create_object("Title", &panel).add_component<ConsoleTestLabel>();
        mf::SceneObject& icon = world_.create_object("Icon", &hud);
        icon.add_component<ConsoleTestLabel>()->text = "icon";
        mf::SceneObject& hidden = world_.create_object("Hidden", &hud);
        world_.create_object("Deep", &hidden);
        // Only Hidden is switched off; Deep keeps its own setting. When the active test reads
        // false for Deep, that answer therefore comes from the parent.
        hidden.set_active(false);
        world_.create_object("Two Words");
        h.main.title = title;
        h.main.icon = &icon;
        // The second entry is an empty handle on purpose: labels.0 can be followed to the title,
        // while labels.1 must stop with "is none". Index 7 lies past the end and gives a different
        // error.
        h.labels = {title, nullptr};
        world_.step_frame(1.0 / 60);
        return h;
    }

    // Dereferences both lookups without a check, so the path must name an existing object that
    // carries a ConsoleTestLabel.
    ConsoleTestLabel& label(std::string_view path) { return *world_.find_path(path)->get<ConsoleTestLabel>(); }

    // Declaration order matters here: members are built from top to bottom and destroyed in
    // reverse, so the console goes before the world it was given, and the world before its content
    // directory.
    mf::test::TempDir content_;
    mf::test::TestWorld world_;
    // A reference to the store owned by world_, not a second store. Tests use it to set up keys or
    // to check what a pref command really wrote.
    mf::MemoryStore& store_ = world_.memory_store();
    mf::Console console_;
};

// Checks the full shape of a failure: a false result, no normal output, error text starting with
// "error: ", and the needle somewhere in it. The line argument only labels failure messages, so
// callers may pass a short tag in place of the command.
void expect_error(const Outcome& r, std::string_view needle, std::string_view line) {
    EXPECT_FALSE(r.ok) << line;
    EXPECT_TRUE(r.out.empty()) << line << " printed " << r.out;
    EXPECT_EQ(r.err.rfind("error: ", 0), 0u) << line << " -> " << r.err;
    EXPECT_NE(r.err.find(needle), std::string::npos) << line << " -> " << r.err;
}

// ---- Line and value text ----

TEST(ConsoleText, ArgumentsTakeTheirNaturalType) {
    struct Case {
        const char* text;
        mf::Value expected;
    };
    // A value is a number only if the whole text is one: 1.2.3 and 12abc fall back to strings.
    // Quotes force a string, so "5" in quotes stays text, and empty input yields an empty Value
    // and not an empty string.
    const Case cases[] = {
        {"5", 5},
        {"-3", -3},
        {"2.5", 2.5f},
        {"-0.25", -0.25f},
        {"true", true},
        {"false", false},
        {"\"two words\"", std::string("two words")},
        {"\"5\"", std::string("5")},
        {"\"say \\\"hi\\\"\"", std::string("say \"hi\"")},
        {"bare", std::string("bare")},
        {"1.2.3", std::string("1.2.3")},
        {"12abc", std::string("12abc")},
        {"", mf::Value{}},
    };
    for (const auto& c : cases) EXPECT_EQ(text::parse_arg(c.text), c.expected) << c.text;
}

TEST(ConsoleText, ScriptsSplitOutsideQuotesAndDropComments) {
    struct Case {
        const char* script;
        std::vector<std::string> commands;
    };
    // A hash starts a comment at the beginning of a word, so a#b survives whole. Quotes protect
    // semicolons and hashes, but an unclosed quote ends at the newline, so one missing quote
    // cannot swallow the following commands. Empty pieces and the carriage return of a CRLF line
    // are dropped.
    const std::vector<Case> cases = {
        {"a; b;c", {"a", "b", "c"}},
        {"a\nb\r\n\n;;", {"a", "b"}},
        {"echo \"x;y\"; z", {"echo \"x;y\"", "z"}},
        {"a # note; not a command\nb", {"a", "b"}},
        {"# whole line\n  # indented\nc", {"c"}},
        {"echo a#b", {"echo a#b"}},
        {"echo \"# kept\"", {"echo \"# kept\""}},
        {"echo \"open\nnext", {"echo \"open", "next"}},
    };
    for (const auto& c : cases) EXPECT_EQ(text::split_script(c.script), c.commands) << c.script;
}

TEST(ConsoleText, ValuesPrintAsCompactJsonWithRawStrings) {
    struct Case {
        nlohmann::json value;
        const char* printed;
    };
    // Widening 0.1f to double gives about 0.10000000149, yet the printed text must be the short
    // 0.1. A string at the top level prints without quotes, while one inside an array keeps them
    // so the result is still JSON.
    const Case cases[] = {
        {static_cast<double>(0.1f), "0.1"},
        {nlohmann::json::array({static_cast<double>(1.5f), static_cast<double>(0.3f)}), "[1.5,0.3]"},
        {"raw text", "raw text"},
        {nlohmann::json::array({"quoted inside"}), "[\"quoted inside\"]"},
        {nullptr, "null"},
        {7, "7"},
        {{{"k", true}}, "{\"k\":true}"},
    };
    for (const auto& c : cases) EXPECT_EQ(text::format_value(c.value), c.printed) << c.value.dump();
}

// ---- Dispatch ----

TEST_F(ConsoleTest, WordsHonourQuotesAndComments) {
    // Brackets around each word make the word boundaries visible, so "a b" as one argument prints
    // [a b] and as two prints [a][b].
    console_.add("echo", "ARGS  print each word in brackets", [](mf::CommandContext& c) {
        for (const auto& a : c.args) c.out << '[' << a << ']';
        c.out << '\n';
        return true;
    });
    const std::pair<const char*, const char*> cases[] = {
        {"echo a   b", "[a][b]\n"},
        {"echo \"a b\" c", "[a b][c]\n"},
        {"echo \"say \\\"hi\\\"\"", "[say \"hi\"]\n"},
        {"echo a # note", "[a]\n"},
        {"echo a#b", "[a#b]\n"},
        {"echo \"a # b\"", "[a # b]\n"},
        {"echo", "\n"},
    };
    for (const auto& [line, out] : cases) {
        const Outcome r = run(line);
        EXPECT_TRUE(r.ok) << line;
        EXPECT_EQ(r.out, out) << line;
    }
    EXPECT_EQ(script("echo \"x;y\"; echo z").out, "[x;y]\n[z]\n");
}

TEST_F(ConsoleTest, UnknownCommandsFailAndBlankLinesDoNot) {
    expect_error(run("teleport HUD"), "unknown command 'teleport'", "teleport");
    // Nothing to run counts as success, so blank or commented lines in a script do not make the
    // whole script fail.
    for (const char* line : {"", "   ", "# only a comment"}) {
        const Outcome r = run(line);
        EXPECT_TRUE(r.ok) << '"' << line << '"';
        EXPECT_TRUE(r.out.empty() && r.err.empty());
    }
}

TEST_F(ConsoleTest, ScriptsRunEveryCommandAndReportAnyFailure) {
    const auto start = world_.clock().frame_count;
    // The failing command does not stop the script: 1 + 2 + 1 frames add up to 4. "bogus too" and
    // "frames 100" sit inside comments, which is why exactly one error line is expected.
    const Outcome r = script("frames 1; bogus; frames 2 # advance; bogus too\n# frames 100\nframes 1");
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(world_.clock().frame_count - start, 4u);
    EXPECT_EQ(r.err, "error: unknown command 'bogus' (help lists them)\n");
    EXPECT_TRUE(script("frames 1; frames 1").ok);
}

TEST_F(ConsoleTest, QuitEndsTheScript) {
    const auto start = world_.clock().frame_count;
    // The unknown command after quit would turn the result false if it ran, so success together
    // with an unchanged frame count shows that the rest was skipped.
    EXPECT_TRUE(script("quit; frames 5; bogus").ok);
    EXPECT_TRUE(world_.quit_requested());
    EXPECT_EQ(world_.clock().frame_count, start);
}

TEST_F(ConsoleTest, StayCountsOnlyAsTheLastCommand) {
    script("frames 1; stay # keep running");
    EXPECT_TRUE(console_.stay_requested());
    // The flag is still set from the previous script at this point. The command following stay has
    // to leave it cleared.
    script("stay; frames 1");
    EXPECT_FALSE(console_.stay_requested());
}

TEST_F(ConsoleTest, LaterRegistrationsReplaceCommandsAndHelpListsEachOnce) {
    int calls = 0;
    // The help text begins with the operands and help puts the command name in front, giving
    // "frames N  counted". The handler returns true on each call, and frames 3 must reach it once,
    // not three times.
    console_.add("frames", "N  counted", [&](mf::CommandContext&) { return ++calls > 0; });
    EXPECT_TRUE(run("frames 3").ok);
    EXPECT_EQ(calls, 1);
    const std::string help = run("help").out;
    EXPECT_NE(help.find("frames N  counted\n"), std::string::npos);
    EXPECT_EQ(help.find("frames N  advance"), std::string::npos);
    EXPECT_NE(help.find("pref KEY"), std::string::npos);
}

TEST_F(ConsoleTest, ThrowingCommandsBecomeErrors) {
    // An exception must be caught inside execute and its message placed behind the "error: "
    // prefix. If it escaped, the test itself would end with an exception.
    console_.add("boom", "  throws", [](mf::CommandContext&) -> bool { throw std::runtime_error("kaput"); });
    expect_error(run("boom"), "kaput", "boom");
}

// ---- Fields ----

TEST_F(ConsoleTest, GetReadsThroughRecordsArraysAndReferences) {
    build_hud();
    // A path ending on a handle prints the target's object path, such as HUD/Panel/Title, and a
    // path going on past it reads the target's fields. The enabled entry works although reflect
    // does not register it, and the last case finds Title by bare name without its parents.
    const std::pair<const char*, const char*> cases[] = {
        {"get HUD ConsoleTestHud stats.kills", "0"},
        {"get HUD ConsoleTestHud stats.accuracy", "0.1"},
        {"get HUD ConsoleTestHud stats.waves", "[1,2,3]"},
        {"get HUD ConsoleTestHud stats.waves.1", "2"},
        {"get HUD ConsoleTestHud main.title.text", "Time"},
        {"get HUD ConsoleTestHud main.title", "HUD/Panel/Title"},
        {"get HUD ConsoleTestHud main.icon.ConsoleTestLabel.text", "icon"},
        {"get HUD ConsoleTestHud labels.0.size", "12"},
        {"get HUD ConsoleTestHud caption", "hello world"},
        {"get HUD ConsoleTestHud enabled", "true"},
        {"get HUD/Panel/Title ConsoleTestLabel offset", "[1.5,0.0,-2.0]"},
        {"get HUD/Panel/Title ConsoleTestLabel offset.z", "-2.0"},
        {"get Title ConsoleTestLabel text", "Time"},
    };
    for (const auto& [line, value] : cases) {
        const Outcome r = run(line);
        EXPECT_TRUE(r.ok) << line << " -> " << r.err;
        EXPECT_EQ(r.out, std::string(value) + "\n") << line;
    }
}

TEST_F(ConsoleTest, GetSaysWhereAPathStops) {
    build_hud();
    // Each needle points at the step that failed, not just at the whole path. "Two Words" exists
    // but carries no HUD component, so a missing component is told apart from a missing object.
    const std::pair<const char*, const char*> cases[] = {
        {"get HUD ConsoleTestHud stats.nope", "has no 'nope'"},
        {"get HUD ConsoleTestHud labels.1.text", "labels.1 is none"},
        {"get HUD ConsoleTestHud labels.7", "has no '7'"},
        {"get HUD ConsoleTestHud main.icon.ConsoleTestHud", "has no 'ConsoleTestHud'"},
        {"get Nobody ConsoleTestHud stats", "no object 'Nobody'"},
        {"get HUD NoSuchType stats", "no component type 'NoSuchType'"},
        {"get \"Two Words\" ConsoleTestHud caption", "'Two Words' has no ConsoleTestHud"},
        {"get HUD", "usage"},
        {"get static Nothing", "no static 'Nothing'"},
    };
    for (const auto& [line, needle] : cases) expect_error(run(line), needle, line);
}

TEST_F(ConsoleTest, SetWritesThroughReferencesIntoTheTarget) {
    ConsoleTestHud& hud = build_hud();
    EXPECT_TRUE(run("set HUD ConsoleTestHud stats.kills 7").ok);
    EXPECT_TRUE(run("set HUD ConsoleTestHud stats.waves.0 9").ok);
    EXPECT_TRUE(run("set HUD ConsoleTestHud main.title.text \"Game Over\"").ok);
    EXPECT_TRUE(run("set HUD ConsoleTestHud caption bare").ok);
    // The array contains blanks and is not quoted, so the value has to be taken as the rest of the
    // line and not as a single word.
    EXPECT_TRUE(run("set HUD/Panel/Title ConsoleTestLabel offset [1, 2, 3]").ok);
    EXPECT_EQ(hud.stats.kills, 7);
    EXPECT_EQ(hud.stats.waves, (std::vector<int>{9, 2, 3}));
    EXPECT_EQ(label("HUD/Panel/Title").text, "Game Over");
    EXPECT_EQ(hud.caption, "bare");
    EXPECT_EQ(label("HUD/Panel/Title").offset, mf::Vec3(1, 2, 3));

    // Ending the path on the handle itself retargets the reference, whereas main.title.text above
    // wrote through it. The value names an object, and the handle must end up at that object's
    // label component, as the next two checks confirm.
    EXPECT_TRUE(run("set HUD ConsoleTestHud main.title HUD/Icon").ok);
    EXPECT_EQ(hud.main.title.get(), &label("HUD/Icon"));
    EXPECT_EQ(run("get HUD ConsoleTestHud main.title.text").out, "icon\n");

    EXPECT_TRUE(run("set HUD ConsoleTestHud enabled false").ok);
    EXPECT_FALSE(hud.enabled());
}

TEST_F(ConsoleTest, SetRefusesValuesThatDoNotFit) {
    ConsoleTestHud& hud = build_hud();
    const std::pair<const char*, const char*> cases[] = {
        {"set HUD ConsoleTestHud stats.kills \"seven\"", "expected int"},
        {"set HUD ConsoleTestHud stats.kills 2.5", "expected int"},
        {"set HUD ConsoleTestHud main.title Nowhere", "does not resolve"},
        {"set HUD ConsoleTestHud stats.nope 1", "has no 'nope'"},
        {"set HUD ConsoleTestHud enabled maybe", "true or false"},
        {"set HUD ConsoleTestHud stats.kills", "usage"},
    };
    for (const auto& [line, needle] : cases) expect_error(run(line), needle, line);
    // A refused set must leave the old value in place. Kills still at 0 shows that 2.5 was not cut
    // down to 2 before the error was reported.
    EXPECT_EQ(hud.stats.kills, 0);
    EXPECT_EQ(hud.main.title.get(), &label("HUD/Panel/Title"));
    EXPECT_TRUE(hud.enabled());
}

TEST_F(ConsoleTest, StaticsReadAndWriteThroughTheirAccessors) {
    int kills = 4;
    console_.add_static(
        "Game.Kills", [&] { return std::to_string(kills); },
        [&](std::string_view v) {
            // The setter reports success through its return value. Text that is no integer leaves
            // kills alone and returns false, which the console turns into the "refused" error.
            const auto n = text::parse_int(v);
            if (n) kills = *n;
            return n.has_value();
        });
    // A null setter marks the static as read-only, so a set has to fail with its own message and
    // the getter must still answer 1.0 afterwards.
    console_.add_static("Game.Version", [] { return std::string("1.0"); }, nullptr);
    EXPECT_EQ(run("get static Game.Kills").out, "4\n");
    EXPECT_TRUE(run("set static Game.Kills 9").ok);
    EXPECT_EQ(kills, 9);
    expect_error(run("set static Game.Kills lots"), "refused", "set lots");
    expect_error(run("set static Game.Version 2"), "read-only", "set read-only");
    EXPECT_EQ(run("get static Game.Version").out, "1.0\n");
}

// ---- Calls, presses, activation ----

TEST_F(ConsoleTest, CallPassesOneParsedArgument) {
    ConsoleTestHud& hud = build_hud();
    EXPECT_TRUE(run("call HUD ConsoleTestHud add_kills 3").ok);
    EXPECT_EQ(hud.stats.kills, 3);
    EXPECT_TRUE(run("call HUD ConsoleTestHud scale_by 2").ok);  // an int where a float is wanted
    EXPECT_TRUE(run("call HUD ConsoleTestHud scale_by 1.5").ok);
    // The scale starts at 1, so 1 * 2 * 1.5 gives 3. The result would be 1.5 if the integer
    // argument had been accepted but not applied.
    EXPECT_FLOAT_EQ(hud.scale, 3.f);
    EXPECT_TRUE(run("call HUD ConsoleTestHud set_caption \"two words\"").ok);
    EXPECT_EQ(hud.caption, "two words");
    EXPECT_TRUE(run("call HUD ConsoleTestHud reset").ok);
    EXPECT_EQ(hud.stats.kills, 0);
}

TEST_F(ConsoleTest, CallRefusesWhatTheMethodCannotTake) {
    build_hud();
    // An int widens to a float for scale_by, but 1.5 is not narrowed to an int for add_kills. A
    // wrong number of arguments is answered with the parameter list the method takes.
    const std::pair<const char*, const char*> cases[] = {
        {"call HUD ConsoleTestHud add_kills", "takes (int)"},
        {"call HUD ConsoleTestHud add_kills \"three\"", "does not fit"},
        {"call HUD ConsoleTestHud add_kills 1.5", "does not fit"},
        {"call HUD ConsoleTestHud reset 1", "takes ()"},
        {"call HUD ConsoleTestHud tween_only", "not callable"},
        {"call HUD ConsoleTestHud nope", "no method 'nope'"},
    };
    for (const auto& [line, needle] : cases) expect_error(run(line), needle, line);
}

TEST_F(ConsoleTest, PressClicksOnlyButtonsATapCouldReach) {
    console_.set_button_type("ConsoleTestButton");
    mf::SceneObject& menu = world_.create_object("Menu");
    // The blank in the name is deliberate: press has to accept the path both bare and quoted,
    // which accounts for the two clicks expected below.
    auto* play = world_.create_object("Btn Play", &menu).add_component<ConsoleTestButton>();
    world_.create_object("Plain", &menu);
    EXPECT_TRUE(run("press Menu/Btn Play").ok);
    EXPECT_TRUE(run("press \"Menu/Btn Play\"").ok);
    EXPECT_EQ(play->clicks, 2);

    expect_error(run("press Menu/Plain"), "has no ConsoleTestButton", "plain");
    expect_error(run("press Menu/Gone"), "no object", "gone");
    play->set_enabled(false);
    expect_error(run("press Menu/Btn Play"), "not active", "disabled");
    play->set_enabled(true);
    // The button itself is enabled again here, so this refusal comes from the inactive parent. The
    // count of 2 afterwards shows that none of the refused presses reached click.
    menu.set_active(false);
    expect_error(run("press Menu/Btn Play"), "not active", "inactive");
    EXPECT_EQ(play->clicks, 2);

    // Setting an unknown type name is not an error in itself; the name is checked when a press
    // needs it.
    console_.set_button_type("NoSuchButton");
    expect_error(run("press Menu/Btn Play"), "no component type 'NoSuchButton'", "type");
}

TEST_F(ConsoleTest, ActiveFollowsTheHierarchy) {
    build_hud();
    const std::pair<const char*, const char*> cases[] = {
        {"active HUD", "true"},          {"active HUD/Panel/Title", "true"}, {"active HUD/Hidden", "false"},
        {"active HUD/Hidden/Deep", "false"}, {"active Deep", "false"},      {"active Two Words", "true"},
        {"active \"Two Words\"", "true"},
    };
    for (const auto& [line, value] : cases) {
        const Outcome r = run(line);
        EXPECT_TRUE(r.ok) << line << " -> " << r.err;
        EXPECT_EQ(r.out, std::string(value) + "\n") << line;
    }
    expect_error(run("active HUD/Nope"), "no object", "missing");
}

// ---- Preferences ----

TEST_F(ConsoleTest, PrefKeysSplitAtTheLastSpacedEquals) {
    // In order: a write prints nothing, a read prints the value.
    const std::pair<const char*, const char*> steps[] = {
        {"pref Best Time", "absent"},
        {"pref Best Time = 5", ""},
        {"pref Best Time", "5"},
        {"pref a = b = 7", ""},
        {"pref a = b", "7"},
        {"pref x=1 = 2", ""},
        {"pref x=1", "2"},
        {"pref msg = \"left = right\"", ""},
        {"pref msg", "left = right"},
        {"pref f = 2.50", ""},
        {"pref f", "2.5"},
        {"pref low = -2147483648", ""},
        {"pref low", "-2147483648"},
        {"pref t = \"text\"", ""},
        {"pref t = 3", ""},
        {"pref t", "3"},
    };
    // The steps share one store and depend on their order. In "a = b = 7" the last spaced equals
    // sign splits, so the key is "a = b"; in the msg line the sign inside quotes is passed over.
    // An equals sign without blanks, as in x=1, belongs to the key. The second write to t changes
    // its type from string to int.
    for (const auto& [line, out] : steps) {
        const Outcome r = run(line);
        EXPECT_TRUE(r.ok) << line << " -> " << r.err;
        // An empty expectation means no output at all, not an empty line, so the newline is added
        // only when there is text to compare.
        EXPECT_EQ(r.out, *out ? std::string(out) + "\n" : "") << line;
    }
    EXPECT_EQ(store_.get_int("Best Time"), 5);
    EXPECT_EQ(store_.get_int("a = b"), 7);
    EXPECT_FALSE(store_.has_key("a"));
    EXPECT_EQ(store_.get_int("x=1"), 2);
    EXPECT_EQ(store_.get_string("msg"), "left = right");
    EXPECT_FLOAT_EQ(store_.get_float("f"), 2.5f);
}

// Reading a key shows it as the type it holds: nothing is read as another
// type, so no wrong-type line is logged and the game's own once-per-key
// warning is still there for a real mistake.
TEST_F(ConsoleTest, PrefReadsLogNothingAndLeaveTheWrongTypeWarningToTheGame) {
    store_.set_float("sensivity", 0.75f);
    store_.set_string("agecheck", "12+");
    store_.set_int("music", 1);
    // Clears the record of warnings already given, so an earlier use of the same key cannot
    // suppress the one this test waits for at its end.
    mf::Log::instance().reset_once_keys();
    const mf::LogCapture log;
    for (const auto& [line, out] : {std::pair{"pref sensivity", "0.75\n"}, std::pair{"pref agecheck", "12+\n"},
                                    std::pair{"pref music", "1\n"}}) {
        const Outcome r = run(line);
        EXPECT_TRUE(r.ok) << line << " -> " << r.err;
        EXPECT_EQ(r.out, out) << line;
    }
    // The streamed message is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(log.lines().empty()) << log.lines().front();
    // Reading a float key as an int returns the caller's default of -1 and logs the warning once.
    // Had the pref command already used up that warning, the count below would be 0.
    EXPECT_EQ(store_.get_int("sensivity", -1), -1);
    EXPECT_EQ(log.count("\"sensivity\" holds a value of type float"), 1u);
}

TEST_F(ConsoleTest, PrefRefusesUntypedValues) {
    const std::pair<const char*, const char*> cases[] = {
        {"pref k = word", "quoted string"},
        {"pref k = 1.2.3", "not a float"},
        {"pref k = \"open", "quoted string"},
        {"pref", "usage"},
    };
    for (const auto& [line, needle] : cases) expect_error(run(line), needle, line);
    // None of the refused lines may leave a partial or default entry behind, so the key has to be
    // absent and not merely empty.
    EXPECT_FALSE(store_.has_key("k"));
}

TEST_F(ConsoleTest, PrefReportsValuesThatDidNotReachTheStore) {
    // Makes just the next write fail. The command must report that, although the new value stays
    // in memory and the following read prints 1.
    store_.fail_next_writes(1);
    expect_error(run("pref k = 1"), "not saved", "failed write");
    EXPECT_EQ(run("pref k").out, "1\n");  // still readable from memory
}

// ---- Time ----

TEST_F(ConsoleTest, TimescalePrintsAndSets) {
    const std::pair<const char*, const char*> steps[] = {
        {"timescale", "1\n"}, {"timescale 0.25", ""}, {"timescale", "0.25\n"}, {"timescale 0", ""}, {"timescale", "0\n"},
    };
    for (const auto& [line, out] : steps) EXPECT_EQ(run(line).out, out) << line;
    for (const char* bad : {"timescale -1", "timescale fast", "timescale 1 2"}) expect_error(run(bad), "usage", bad);
    // The last good command set the scale to 0, so this also shows that the three rejected lines
    // changed nothing. It also proves that 0, a full pause, is an accepted value.
    EXPECT_EQ(world_.clock().time_scale, 0.f);
}

TEST_F(ConsoleTest, FramesAndWaitAdvanceWholeFixedSteps) {
    struct Case {
        double dt;
        const char* line;
        std::uint64_t frames;
    };
    // A wait is turned into frames by dividing by the step: 1 / 0.1 gives 10, and 0.25 / 0.1 is
    // 2.5, which must run as 3 whole frames. The 1/60 cases must come out at exactly 60 and 30
    // with no extra frame from rounding.
    const Case cases[] = {
        {0.1, "frames 3", 3}, {0.1, "frames 0", 0},      {0.1, "wait 1", 10},          {0.1, "wait 0.25", 3},
        {0.1, "wait 0", 0},   {1.0 / 60, "wait 1", 60}, {1.0 / 60, "wait 0.5", 30},
    };
    for (const auto& c : cases) {
        console_.set_frame_dt(c.dt);
        const auto before = world_.clock().frame_count;
        EXPECT_TRUE(run(c.line).ok) << c.line;
        EXPECT_EQ(world_.clock().frame_count - before, c.frames) << c.line << " at dt " << c.dt;
    }
    for (const char* bad : {"frames -1", "frames x", "wait -2", "wait"}) expect_error(run(bad), "usage", bad);
}

// A mistyped count must be refused up front: running it would hang the
// script (or, for wait, overflow the frame count).
TEST_F(ConsoleTest, RunawayFrameCountsAreRefusedBeforeAnyFrame) {
    int stepped = 0;
    // A counting stepper stands in for real frames, so the test can allow the largest legal counts
    // below without simulating the world.
    console_.set_frame_stepper([&] { ++stepped; });
    struct Case {
        double dt;
        const char* line;
    };
    // There are limits on both frames and seconds. With a step of 0.1, wait 600.5 needs about 6005
    // frames and fails on its seconds; with a step of 0.0001, wait 10 needs 100000 frames and
    // fails on its count. Infinity and NaN must be refused as well.
    const Case cases[] = {
        {0.1, "frames 2147483647"}, {0.1, "frames 36001"},   {0.1, "wait 1e30"},     {0.1, "wait 3.4e38"},
        {0.1, "wait 600.5"},        {0.1, "wait inf"},       {0.1, "wait nan"},      {1e-4, "wait 10"},
        {0.1, "timescale 1e30"},    {0.1, "timescale 100.5"}, {0.1, "timescale nan"}, {0.1, "timescale inf"},
    };
    for (const Case& c : cases) {
        console_.set_frame_dt(c.dt);
        const Outcome r = run(c.line);
        EXPECT_FALSE(r.ok) << c.line;
        EXPECT_EQ(r.err.rfind("error: ", 0), 0u) << c.line << " -> " << r.err;
    }
    EXPECT_EQ(stepped, 0);
    EXPECT_EQ(world_.clock().time_scale, 1.f);
    // The bounds themselves still run.
    console_.set_frame_dt(1.0 / 60);
    for (const char* line : {"frames 36000", "wait 600", "timescale 100"}) EXPECT_TRUE(run(line).ok) << line;
    // 36000 frames plus 600 seconds at 60 frames each second, another 36000, make 72000. The
    // timescale line is accepted but steps nothing.
    EXPECT_EQ(stepped, 72000);
}

TEST(ConsoleText, CoordinatesAndMasksRejectWhatPhysicsCannotTake) {
    // The limit of 100000 is inclusive in both directions, and NaN, infinity and trailing
    // characters yield no value. Each of these is text a general float parser might accept at
    // least in part.
    const std::pair<const char*, std::optional<float>> coords[] = {
        {"1.5", 1.5f}, {"-0", 0.f},           {"100000", 1e5f},         {"-100000", -1e5f},
        {"nan", {}},   {"inf", {}},           {"-inf", {}},             {"1e30", {}},
        {"100001", {}}, {"1e308", {}},        {"", {}},                 {"1.5x", {}},
    };
    for (const auto& [s, want] : coords) EXPECT_EQ(text::parse_coordinate(s), want) << s;
    // Any unsigned 32-bit value fits, and -1 is taken as all bits set. 4294967296 is one too
    // large, and -4294967295 must be refused because wrapping it would silently give mask 1.
    const std::pair<const char*, std::optional<std::uint32_t>> masks[] = {
        {"0", 0u}, {"-1", 0xffffffffu}, {"4294967295", 0xffffffffu}, {"5", 5u},
        {"4294967296", {}}, {"-4294967295", {}}, {"1.0", {}}, {"", {}}, {"all", {}},
    };
    for (const auto& [s, want] : masks) EXPECT_EQ(text::parse_mask_bits(s), want) << s;
}

TEST_F(ConsoleTest, FramesGoThroughTheAppsStepper) {
    int stepped = 0;
    console_.set_frame_stepper([&] { ++stepped; });
    const auto before = world_.clock().frame_count;
    EXPECT_TRUE(run("frames 4").ok);
    EXPECT_EQ(stepped, 4);
    // The installed stepper replaces the world's own stepping. An application's stepper must
    // therefore advance the world itself, or its frame count stands still as it does here.
    EXPECT_EQ(world_.clock().frame_count, before);
}

// A browser host: `frames` and `wait` return at once with their frames
// queued; the host runs them one at a time, and quit drops what is left.
TEST_F(ConsoleTest, QueuedFramesRunOnlyWhenTheHostAsks) {
    int stepped = 0;
    console_.set_frame_stepper([&] { ++stepped; });
    console_.set_frame_dt(0.25);
    console_.set_queue_frames(true);
    EXPECT_TRUE(run("frames 3").ok);
    EXPECT_TRUE(run("wait 0.5").ok);
    EXPECT_EQ(stepped, 0);
    // The queue holds 3 frames from the first command and 0.5 / 0.25 = 2 from the second, so later
    // commands add to what is waiting and do not replace it.
    EXPECT_EQ(console_.queued_frames(), 5);
    console_.step_frame();  // a single frame is never queued
    EXPECT_EQ(stepped, 1);
    EXPECT_TRUE(console_.run_queued_frame());
    EXPECT_TRUE(console_.run_queued_frame());
    EXPECT_EQ(stepped, 3);
    // Three frames have run but just two came from the queue, because the direct step_frame call
    // above bypassed it: 5 - 2 leaves 3.
    EXPECT_EQ(console_.queued_frames(), 3);
    run("quit");
    // After quit the next request runs nothing and returns false, and the queue is empty even
    // though three frames were still waiting.
    EXPECT_FALSE(console_.run_queued_frame());
    EXPECT_EQ(console_.queued_frames(), 0);
    EXPECT_EQ(stepped, 3);
}

TEST_F(ConsoleTest, SceneLoadsAndRunsItsFirstFrame) {
    content_.write("scenes/menu.json",
                   R"({"objects": [{"name": "MenuRoot", "components": [{"type": "ConsoleTestLabel", "text": "menu"}]}]})");
    // The same scene is reached by name and by index. The label's started flag is checked after
    // each load, which shows that the command ran a frame and did not stop at loading the file.
    for (const char* line : {"scene menu", "scene 1"}) {
        const Outcome r = run(line);
        EXPECT_TRUE(r.ok) << line << " -> " << r.err;
        EXPECT_EQ(world_.active_scene_index(), 1);
        const mf::SceneObject* root = world_.find("MenuRoot");
        ASSERT_NE(root, nullptr);
        EXPECT_TRUE(root->get<ConsoleTestLabel>()->started()) << line;
    }
    // The splash hands over to the menu in its first frame: said, not an error.
    content_.write("scenes/splash.json", R"({"objects": [{"name": "Splash", "components": [{"type": "LoadSceneOnStart"}]}]})");
    const Outcome splash = run("scene 0");
    EXPECT_TRUE(splash.ok) << splash.err;
    EXPECT_EQ(splash.out, "scene 0 (splash) ran and passed on to scene 1 (menu)\n");
    EXPECT_EQ(world_.active_scene_index(), 1);
    // No mission file was written, so the name is accepted and loading fails. Index 7 fails
    // earlier, at the lookup, and has a message of its own.
    expect_error(run("scene mission"), "did not load", "missing file");
    expect_error(run("scene 7"), "no scene '7'", "out of range");
    expect_error(run("scene"), "usage", "no operand");
}

TEST_F(ConsoleTest, LogPrintsTheMostRecentLines) {
    mf::log("alpha");
    mf::log("beta");
    // The newest lines are picked but printed oldest first, so alpha comes before beta. A count of
    // 0 is valid and prints nothing, while a count that is not a number gets the usage error.
    EXPECT_EQ(run("log 2").out, "alpha\nbeta\n");
    EXPECT_EQ(run("log 0").out, "");
    expect_error(run("log many"), "usage", "log many");
}

}  // namespace
