// `pref KEY` and `pref KEY = VALUE`: the player profile as the game sees it.
#include <climits>
#include <cmath>
#include <limits>
#include <optional>
#include <ostream>
#include <string>

#include "engine/console/command_groups.hpp"
#include "engine/console/command_text.hpp"
#include "engine/console/console.hpp"
#include "engine/core/world.hpp"
#include "engine/math/format.hpp"
#include "engine/store/settings_store.hpp"

namespace mf {

namespace {

SettingsStore& store_of(const CommandContext& ctx) { return ctx.world.store(); }

// Reads the key as the type it holds: a read as another type would log the
// store's once-per-key wrong-type note, which belongs to the game's own reads.
std::optional<std::string> read_pref_text(SettingsStore& s, std::string_view key) {
    switch (s.kind(key).value_or(PrefKind{})) {
        case PrefKind::int32: return std::to_string(s.get_int(key));
        case PrefKind::float32: return fmt_float(s.get_float(key));
        case PrefKind::text: return s.get_string(key);
    }
    return std::nullopt;
}

bool read_pref(CommandContext& ctx, std::string_view key) {
    SettingsStore& s = store_of(ctx);
    if (!s.has_key(key)) {
        ctx.out << "absent\n";
        return true;
    }
    const auto text = read_pref_text(s, key);
    if (!text) return ctx.fail("pref '" + std::string(key) + "' holds a value of an unknown type");
    ctx.out << *text << '\n';
    return true;
}

bool write_pref(CommandContext& ctx, std::string_view key, std::string_view value) {
    SettingsStore& s = store_of(ctx);
    StoreStatus status;
    if (const auto q = console_text::parse_quoted(value)) {
        status = s.set_string(key, *q);
    } else if (value.find('.') != std::string_view::npos) {
        const auto f = console_text::parse_float(value);
        if (!f || !std::isfinite(*f)) return ctx.fail("'" + std::string(value) + "' is not a float");
        status = s.set_float(key, *f);
    } else if (const auto i = console_text::parse_int(value)) {
        status = s.set_int(key, *i);
    } else {
        return ctx.fail("pref values are an int, a float with a '.', or a \"quoted string\"; got '" +
                        std::string(value) + "'");
    }
    // The value is readable now, but it has not reached the disk.
    if (status != StoreStatus::ok) return ctx.fail("pref '" + std::string(key) + "' was not saved (kept in memory)");
    return true;
}

bool is_pref_value(std::string_view v) {
    v = console_text::trim(v);
    if (console_text::parse_quoted(v)) return true;
    if (v.find('.') != std::string_view::npos) return console_text::parse_float(v).has_value();
    return console_text::parse_int(v).has_value();
}

// Keys may contain blanks and '=': the last " = " separates the value, unless
// that one sits inside a quoted value ("a = b"); then an earlier one does.
// The fallback to the last one keeps the error message about its value.
std::string_view::size_type value_separator(std::string_view rest) {
    const auto last = rest.rfind(" = ");
    for (auto p = last; p != std::string_view::npos && p > 0; p = rest.rfind(" = ", p - 1))
        if (is_pref_value(rest.substr(p + 3))) return p;
    return last;
}

bool pref_command(CommandContext& ctx) {
    const std::string_view rest = ctx.rest;
    const auto eq = value_separator(rest);
    const std::string_view key = console_text::trim(eq == std::string_view::npos ? rest : rest.substr(0, eq));
    if (key.empty()) return ctx.fail("usage: pref KEY | pref KEY = VALUE");
    if (eq == std::string_view::npos) return read_pref(ctx, key);
    // "pref a = b" with no valid value may name a stored key that holds " = ".
    if (!is_pref_value(rest.substr(eq + 3)) && store_of(ctx).has_key(rest)) return read_pref(ctx, rest);
    return write_pref(ctx, key, console_text::trim(rest.substr(eq + 3)));
}

}  // namespace

void add_pref_command(Console& console) {
    console.add("pref", "KEY | KEY = VALUE  print a stored setting (or absent), or write an int, float or \"string\"",
                pref_command);
}

}  // namespace mf
