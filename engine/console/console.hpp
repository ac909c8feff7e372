#pragma once
// The developer console: one command per line, driven by --exec scripts,
// tests and (later) an in-game overlay. Queries print exactly one line on
// `out`; failures print "error: ..." on `err` and make execute() false. The
// console knows nothing of the game: the game adds its own commands and
// statics next to the engine's.
#include <functional>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

namespace mf {

class Console;
class World;

struct CommandContext {
    World& world;
    Console& console;
    std::ostream& out;
    std::ostream& err;
    std::vector<std::string> args;  // the words after the command name, quotes removed
    std::string rest;               // the raw text after the command name, trimmed

    // The raw text after the first n argument words (JSON values, names with blanks).
    std::string_view tail(std::size_t n) const;
    // Prints "error: <message>" on err and returns false, so commands can `return fail(...)`.
    bool fail(std::string_view message) const;
};

// Returns false when the command failed; it has then printed "error: ..." to err.
using CommandFn = std::function<bool(CommandContext&)>;

class Console {
public:
    struct Command {
        std::string name;
        std::string usage;  // "ARGS  what it does"; help prints it after the name
        CommandFn fn;
    };
    // A named value outside the scene (e.g. a game's static settings).
    struct Static {
        std::function<std::string()> get;
        std::function<bool(std::string_view)> set;  // empty: read-only
    };

    explicit Console(World& w);

    World& world() const { return world_; }

    // A later registration under the same name replaces the earlier one, so a
    // game may refine an engine command.
    void add(std::string name, std::string usage, CommandFn fn);
    const Command* find(std::string_view name) const;
    const std::vector<Command>& commands() const { return commands_; }

    void add_static(std::string name, std::function<std::string()> get, std::function<bool(std::string_view)> set);
    const Static* find_static(std::string_view name) const;

    // One command line ('#' starts a comment). Blank lines succeed.
    bool execute(std::string_view line, std::ostream& out, std::ostream& err);
    // Commands split on ';' and newlines. Runs every command, except that
    // nothing runs once quit was requested; false when any failed.
    bool execute_script(std::string_view script, std::ostream& out, std::ostream& err);

    // One frame of frame_dt seconds through the frame stepper.
    void step_frame();
    // Up to n frames, stopping early when quit is requested; returns the count
    // run, or queued when frames are queued (below).
    int step_frames(int n);
    // A host that owns its frame loop (a browser's animation frames) must not
    // run many frames inside one command: with queueing on, step_frames only
    // queues its frames, the host runs one per frame of its own, and a script's
    // next line waits until none is left. Single step_frame() calls still run at once.
    void set_queue_frames(bool on) { queue_frames_ = on; }
    int queued_frames() const { return queued_; }
    // Runs one queued frame; false when none is queued or quit was requested
    // (which drops the rest).
    bool run_queued_frame();
    void set_frame_dt(double dt) { frame_dt_ = dt; }
    double frame_dt() const { return frame_dt_; }
    // The app's frame hook (it may also drive a window); the default steps the world.
    void set_frame_stepper(std::function<void()> fn) { stepper_ = std::move(fn); }

    // The world or the platform asked to end the process.
    bool quit_requested() const;

    // True when the last command executed was `stay`.
    bool stay_requested() const { return stay_; }
    void set_stay(bool on) { stay_ = on; }

    // The component type `press` clicks and its method; the UI module's Button
    // by default. Tests point it at a stand-in.
    void set_button_type(std::string type_name, std::string click_method = "click");
    const std::string& button_type() const { return button_type_; }
    const std::string& button_click_method() const { return button_click_; }

private:
    bool run_command(std::string_view line, std::ostream& out, std::ostream& err);

    World& world_;
    std::vector<Command> commands_;
    std::vector<std::pair<std::string, Static>> statics_;
    std::function<void()> stepper_;
    double frame_dt_ = 1.0 / 60.0;
    bool stay_ = false;
    bool queue_frames_ = false;
    int queued_ = 0;
    std::string button_type_ = "Button";
    std::string button_click_ = "click";
};

// scene, frames, wait, get, set, call, press, active, pref, timescale, log,
// quit, stay, help.
void add_engine_commands(Console& console);

}  // namespace mf
