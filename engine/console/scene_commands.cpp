// Commands that look into the running scene: reflected fields, method calls,
// button presses and activation.
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "engine/console/command_groups.hpp"
#include "engine/console/command_text.hpp"
#include "engine/console/console.hpp"
#include "engine/core/error.hpp"
#include "engine/core/world.hpp"

namespace mf {

namespace {

// Any one of these bits is enough for `call`. The same mask serves call_command's own check and
// the later invoke, so both agree on what may be called.
constexpr unsigned kCallExposure = expose_widget | expose_message | expose_timed;

// Walks a dotted path like field_cursor does, but says where it stopped.
std::optional<Cursor> walk_path(Component& c, std::string_view path, std::string* error) {
    // Starts at the component itself, so an empty path skips the loop and yields the whole
    // component; `get OBJ COMP` relies on that.
    Cursor cur = component_cursor(c);
    std::string walked = c.type().name;
    while (!path.empty()) {
        const auto dot = path.find('.');
        const std::string_view seg = path.substr(0, dot);
        const Cursor next = cur.codec->step(cur.addr, seg);
        if (!next) {
            // A null JSON value means an empty reference on the way; otherwise the segment names
            // nothing this codec can step into. `walked` holds the path up to the stop, such as
            // Type.field.
            set_error(error, cur.codec->to_json(cur.addr).is_null()
                                 ? walked + " is none, so '" + std::string(seg) + "' cannot be reached"
                                 : walked + " (" + cur.codec->type_name() + ") has no '" + std::string(seg) + "'");
            return std::nullopt;
        }
        walked += "." + std::string(seg);
        cur = next;
        // Must leave before remove_prefix: npos + 1 wraps to 0, so nothing would be removed and
        // the last segment would be stepped into again.
        if (dot == std::string_view::npos) break;
        path.remove_prefix(dot + 1);
    }
    return cur;
}

// The single operand of press/active: a quoted path, or the raw rest (names may hold blanks).
std::string whole_operand(const CommandContext& ctx) {
    if (auto q = console_text::parse_quoted(ctx.rest)) return *q;
    return ctx.rest;
}

bool get_static(CommandContext& ctx) {
    if (ctx.args.size() != 2) return ctx.fail("usage: get static NAME");
    const Console::Static* s = ctx.console.find_static(ctx.args[1]);
    if (!s || !s->get) return ctx.fail("no static '" + ctx.args[1] + "'");
    ctx.out << s->get() << '\n';
    return true;
}

bool get_command(CommandContext& ctx) {
    // Tested before the operand count, since `get static NAME` has a valid number of operands and
    // would pass for an object and a component.
    if (!ctx.args.empty() && ctx.args[0] == "static") return get_static(ctx);
    if (ctx.args.size() < 2 || ctx.args.size() > 3) return ctx.fail("usage: get OBJ COMP [PATH]");
    Component* c = resolve_component(ctx, ctx.args[0], ctx.args[1]);
    if (!c) return false;
    const std::string path = ctx.args.size() == 3 ? ctx.args[2] : "";
    // The enabled state is read from the component and not through its codec, so this name is
    // taken before the walk.
    if (path == "enabled") {
        ctx.out << (c->enabled() ? "true" : "false") << '\n';
        return true;
    }
    std::string why;
    const auto cur = walk_path(*c, path, &why);
    if (!cur) return ctx.fail(why);
    ctx.out << console_text::format_value(cur->codec->to_json(cur->addr)) << '\n';
    return true;
}

bool set_static(CommandContext& ctx) {
    const std::string_view value = ctx.tail(2);
    // Only a lower bound, because a value with blanks may span several operands.
    if (ctx.args.size() < 3) return ctx.fail("usage: set static NAME VALUE");
    const Console::Static* s = ctx.console.find_static(ctx.args[1]);
    if (!s) return ctx.fail("no static '" + ctx.args[1] + "'");
    // A setter is optional, and one that exists can still turn the text down by returning false;
    // each case gets its own message.
    if (!s->set) return ctx.fail("static '" + ctx.args[1] + "' is read-only");
    if (!s->set(value)) return ctx.fail("static '" + ctx.args[1] + "' refused '" + std::string(value) + "'");
    return true;
}

bool set_command(CommandContext& ctx) {
    if (!ctx.args.empty() && ctx.args[0] == "static") return set_static(ctx);
    if (ctx.args.size() < 4) return ctx.fail("usage: set OBJ COMP PATH VALUE");
    Component* c = resolve_component(ctx, ctx.args[0], ctx.args[1]);
    if (!c) return false;
    const std::string& path = ctx.args[2];
    const std::string_view value = ctx.tail(3);
    if (path == "enabled") {
        const auto on = console_text::parse_bool(value);
        if (!on) return ctx.fail("enabled takes true or false");
        c->set_enabled(*on);
        return true;
    }
    std::string why;
    // The cursor is thrown away: this walk is here for its message, which names the segment where
    // the path stops. set_field_from_text then takes the path again to do the write.
    if (!walk_path(*c, path, &why)) return ctx.fail(why);
    if (!set_field_from_text(*c, path, value, &why)) return ctx.fail(path + ": " + why);
    return true;
}

// Builds the text for error messages: two parameters give "(A, B)", none give "()".
std::string param_list(const MethodInfo& m) {
    std::string s;
    for (const ValueType t : m.params) s += (s.empty() ? "" : ", ") + std::string(value_type_name(t));
    return "(" + s + ")";
}

bool call_command(CommandContext& ctx) {
    if (ctx.args.size() < 3) return ctx.fail("usage: call OBJ COMP METHOD [ARG]");
    Component* c = resolve_component(ctx, ctx.args[0], ctx.args[1]);
    if (!c) return false;
    const std::string& name = ctx.args[2];
    const std::string full = c->type().name + "." + name;
    const MethodInfo* m = c->type().method(name);
    if (!m) return ctx.fail(c->type().name + " has no method '" + name + "'");
    // Routines are refused whatever their exposure; other methods need at least one bit of the
    // mask.
    if (m->is_routine || !(m->expose & kCallExposure)) return ctx.fail(full + " is not callable from the console");
    std::vector<Value> args;
    // A value of type none stands for no argument, so the list ends up with zero or one entry.
    if (Value v = console_text::parse_arg(ctx.tail(3)); value_type(v) != ValueType::none) args.push_back(std::move(v));
    // With at most one argument to pass, a method of arity 2 or more stops here; the message lists
    // its parameter types.
    if (static_cast<int>(args.size()) != m->arity())
        return ctx.fail(full + " takes " + param_list(*m) + "; the console passes " + std::to_string(args.size()) +
                        " argument(s)");
    // Arity and exposure have passed by now, so a refusal is put down to the argument.
    if (!ctx.world.invoke(*c, name, args, kCallExposure))
        return ctx.fail(full + param_list(*m) + ": the argument does not fit");
    return true;
}

bool press_command(CommandContext& ctx) {
    const std::string path = whole_operand(ctx);
    if (path.empty()) return ctx.fail("usage: press PATH");
    const std::string& type_name = ctx.console.button_type();
    const TypeInfo* type = TypeRegistry::instance().find(type_name);
    if (!type) return ctx.fail("no component type '" + type_name + "' is registered");
    SceneObject* obj = resolve_object(ctx, path);
    if (!obj) return ctx.fail("no object '" + path + "'");
    Component* button = obj->get(*type);
    if (!button) return ctx.fail("'" + path + "' has no " + type_name);
    // A tap only reaches what is on screen.
    if (!obj->active_in_hierarchy() || !button->enabled())
        return ctx.fail("'" + path + "' is not active; a tap cannot reach it");
    // Passes expose_calls and no arguments, a different mask from the one `call` uses.
    if (!ctx.world.invoke(*button, ctx.console.button_click_method(), {}, expose_calls))
        return ctx.fail(type_name + " cannot be clicked by name (see log)");
    return true;
}

bool active_command(CommandContext& ctx) {
    const std::string path = whole_operand(ctx);
    if (path.empty()) return ctx.fail("usage: active PATH");
    const SceneObject* obj = resolve_object(ctx, path);
    // A missing object is a failure; `false` is printed for one that exists but is inactive.
    if (!obj) return ctx.fail("no object '" + path + "'");
    ctx.out << (obj->active_in_hierarchy() ? "true" : "false") << '\n';
    return true;
}

}  // namespace

// A name with a slash is tried as a path first and then as a plain name, so an object whose own
// name contains '/' still gets a lookup.
SceneObject* resolve_object(const CommandContext& ctx, std::string_view name_or_path) {
    if (name_or_path.find('/') != std::string_view::npos)
        if (SceneObject* o = ctx.world.find_path(name_or_path)) return o;
    return ctx.world.find(name_or_path);
}

// Reports its own failures through ctx.fail, so on a null result callers just return false. The
// object is looked up before the type, so with both wrong the message names the object.
Component* resolve_component(const CommandContext& ctx, std::string_view object, std::string_view type_name) {
    SceneObject* obj = resolve_object(ctx, object);
    if (!obj) {
        ctx.fail("no object '" + std::string(object) + "'");
        return nullptr;
    }
    const TypeInfo* type = TypeRegistry::instance().find(type_name);
    if (!type) {
        ctx.fail("no component type '" + std::string(type_name) + "'");
        return nullptr;
    }
    Component* c = obj->get(*type);
    if (!c) ctx.fail("'" + std::string(object) + "' has no " + std::string(type_name));
    return c;
}

void add_scene_commands(Console& console) {
    console.add("get", "OBJ COMP PATH | static NAME  print a field (dotted path) or a static", get_command);
    console.add("set", "OBJ COMP PATH VALUE | static NAME VALUE  write a field (JSON or bare word) or a static",
                set_command);
    console.add("call", "OBJ COMP METHOD [ARG]  invoke a method exposed to widgets, messages or timers", call_command);
    console.add("press", "PATH  click the button at that object as a tap does", press_command);
    console.add("active", "PATH  print whether the object is active in the hierarchy", active_command);
}

}  // namespace mf
