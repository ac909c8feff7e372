// The engine's own console commands; the groups live in their own files.
#include <optional>
#include <ostream>
#include <string>

#include "engine/console/command_groups.hpp"
#include "engine/console/command_text.hpp"
#include "engine/console/console.hpp"
#include "engine/base/log.hpp"
#include "engine/core/world.hpp"

namespace mf {

namespace {

constexpr int kDefaultLogLines = 20;

bool log_command(CommandContext& ctx) {
    // No argument gives the default, one is parsed, and two or more give nullopt, which ends in
    // the usage error just like text that isn't a number.
    const auto n = ctx.args.empty() ? std::optional<int>(kDefaultLogLines)
                                    : ctx.args.size() == 1 ? console_text::parse_int(ctx.args[0]) : std::nullopt;
    if (!n || *n < 0) return ctx.fail("usage: log [N]");
    for (const std::string& line : Log::instance().recent(static_cast<std::size_t>(*n))) ctx.out << line << '\n';
    return true;
}

bool quit_command(CommandContext& ctx) {
    if (!ctx.args.empty()) return ctx.fail("usage: quit");
    // Only raises the request; the current frame or command still finishes, and execute_script
    // checks for it before its next command.
    ctx.world.request_quit();
    return true;
}

bool stay_command(CommandContext& ctx) {
    if (!ctx.args.empty()) return ctx.fail("usage: stay");
    // Lasts only until the next command, because run_command clears the flag each time. That is
    // why `stay` has to come last.
    ctx.console.set_stay(true);
    return true;
}

bool help_command(CommandContext& ctx) {
    for (const Console::Command& c : ctx.console.commands()) ctx.out << c.name << ' ' << c.usage << '\n';
    return true;
}

}  // namespace

// The order here is the order help prints. A game that wants to refine one of these must register
// its own afterwards, since the later registration wins.
void add_engine_commands(Console& console) {
    add_frame_commands(console);
    add_scene_commands(console);
    add_pref_command(console);
    console.add("log", "[N]  print the last N log lines (20)", log_command);
    console.add("quit", "  end the process after this command", quit_command);
    console.add("stay", "  as the last command, keep running frames until quit", stay_command);
    console.add("help", "  list the commands", help_command);
}

}  // namespace mf
