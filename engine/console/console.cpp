/*
 * Runs text commands against the world and keeps the tables of commands and statics they use.
 * execute_script splits a script and hands each command to execute, which strips comments, skips
 * blanks and turns exceptions into error lines; run_command then looks up the name and calls the
 * function with a fresh context. Commands that advance time come back in through step_frames,
 * which either runs the frames at once or adds them to a count that the host works off with
 * run_queued_frame. Both paths end in step_frame.
 */
#include "engine/console/console.hpp"

#include <algorithm>
#include <exception>
#include <limits>
#include <ostream>

#include "engine/console/command_text.hpp"
#include "engine/core/world.hpp"
#include "engine/platform/services.hpp"

namespace mf {

std::string_view CommandContext::tail(std::size_t n) const { return console_text::tail_after(rest, n); }

bool CommandContext::fail(std::string_view message) const {
    err << "error: " << message << '\n';
    return false;
}

Console::Console(World& w) : world_(w) {}

// Replacing in place keeps the command's position in the list, and so in the help output.
void Console::add(std::string name, std::string usage, CommandFn fn) {
    const auto it = std::find_if(commands_.begin(), commands_.end(), [&](const Command& c) { return c.name == name; });
    if (it != commands_.end()) {
        it->usage = std::move(usage);
        it->fn = std::move(fn);
        return;
    }
    commands_.push_back(Command{std::move(name), std::move(usage), std::move(fn)});
}

// The pointer goes into the vector, so a later add of a new name may invalidate it.
const Console::Command* Console::find(std::string_view name) const {
    const auto it = std::find_if(commands_.begin(), commands_.end(), [&](const Command& c) { return c.name == name; });
    return it == commands_.end() ? nullptr : &*it;
}

void Console::add_static(std::string name, std::function<std::string()> get,
                         std::function<bool(std::string_view)> set) {
    for (auto& [n, s] : statics_) {
        if (n != name) continue;
        s = Static{std::move(get), std::move(set)};
        return;
    }
    statics_.emplace_back(std::move(name), Static{std::move(get), std::move(set)});
}

const Console::Static* Console::find_static(std::string_view name) const {
    for (const auto& [n, s] : statics_)
        if (n == name) return &s;
    return nullptr;
}

bool Console::execute(std::string_view line, std::ostream& out, std::ostream& err) {
    line = console_text::trim(console_text::strip_comment(line));
    if (line.empty()) return true;
    // A command that throws must not take the frame loop (or the script) down with it.
    try {
        return run_command(line, out, err);
    } catch (const std::exception& e) {
        err << "error: " << line << ": " << e.what() << '\n';
    } catch (...) {
        err << "error: " << line << ": unexpected failure\n";
    }
    return false;
}

// Expects a trimmed, non-empty line, which execute ensures; words.front() depends on it.
bool Console::run_command(std::string_view line, std::ostream& out, std::ostream& err) {
    std::vector<console_text::Word> words = console_text::split_words(line);
    const std::string name = words.front().text;
    // Cleared before the lookup, so even an unknown command cancels an earlier `stay`. Blank lines
    // never get here and leave it set.
    stay_ = false;
    const Command* cmd = find(name);
    if (!cmd) {
        err << "error: unknown command '" << name << "' (help lists them)\n";
        return false;
    }
    CommandContext ctx{world_, *this, out, err, {}, std::string(console_text::tail_after(line, 1))};
    for (std::size_t i = 1; i < words.size(); ++i) ctx.args.push_back(std::move(words[i].text));
    // Copy: the command may register or replace commands.
    const CommandFn fn = cmd->fn;
    return fn(ctx);
}

bool Console::execute_script(std::string_view script, std::ostream& out, std::ostream& err) {
    bool ok = true;
    for (const std::string& cmd : console_text::split_script(script)) {
        if (quit_requested()) break;
        // execute stands left of && so that it still runs after an earlier failure; swapped, the
        // first error would skip the remaining commands.
        ok = execute(cmd, out, err) && ok;
    }
    return ok;
}

// A stepper replaces the default step and isn't passed frame_dt_, so it must advance the world
// itself.
void Console::step_frame() {
    if (stepper_) stepper_();
    else world_.step_frame(frame_dt_);
}

int Console::step_frames(int n) {
    if (queue_frames_) {
        if (n <= 0 || quit_requested()) return 0;
        // Compares against the room left instead of adding first, which could overflow int. With 5
        // places left, n = 10 sets the count to the maximum.
        queued_ = n > std::numeric_limits<int>::max() - queued_ ? std::numeric_limits<int>::max() : queued_ + n;
        return n;
    }
    int done = 0;
    while (done < n && !quit_requested()) {
        step_frame();
        ++done;
    }
    return done;
}

bool Console::run_queued_frame() {
    if (queued_ <= 0) return false;
    if (quit_requested()) {
        queued_ = 0;
        return false;
    }
    // Counted down before the step, so code running inside the frame sees only the frames still to
    // come and may queue more.
    --queued_;
    step_frame();
    return true;
}

bool Console::quit_requested() const {
    return world_.quit_requested() || world_.platform().quit_requested();
}

void Console::set_button_type(std::string type_name, std::string click_method) {
    button_type_ = std::move(type_name);
    button_click_ = std::move(click_method);
}

}  // namespace mf
