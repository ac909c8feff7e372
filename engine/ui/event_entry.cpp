/*
 * Runs authored listener lists. invoke_entries takes the entries in order, has resolve turn each
 * one into a live component, settles the argument and calls the method by name through the world.
 * An entry that can't be resolved is skipped without stopping the others.
 */
#include "engine/ui/event_entry.hpp"

#include <fmt/format.h>

#include "engine/base/log.hpp"
#include "engine/core/object.hpp"
#include "engine/core/world.hpp"

namespace mf {

void EventEntry::reflect(RecordBuilder<EventEntry>& r) {
    r.field("target", &EventEntry::target);
    r.field("component", &EventEntry::component);
    r.field("method", &EventEntry::method);
    r.field("arg_kind", &EventEntry::arg_kind);
    r.field("arg_int", &EventEntry::arg_int);
    r.field("arg_float", &EventEntry::arg_float);
    r.field("arg_string", &EventEntry::arg_string);
    r.field("arg_bool", &EventEntry::arg_bool);
    r.field("arg_object", &EventEntry::arg_object);
}

Value EventEntry::authored_arg() const {
    switch (arg_kind) {
        case ArgKind::none: return {};
        case ArgKind::int_: return arg_int;
        case ArgKind::float_: return arg_float;
        case ArgKind::string: return arg_string;
        case ArgKind::bool_: return arg_bool;
        case ArgKind::object: return arg_object;
    }
    return {};
}

namespace {

void report(std::string_view owner, const EventEntry& e, std::string_view problem) {
    // The first argument is the key for logging once. It includes the problem, so an entry that
    // later fails for another reason is reported again.
    log_once(fmt::format("ui-listener:{}:{}.{}:{}", owner, e.component, e.method, problem),
             fmt::format("{}: listener {}.{} skipped: {}", owner, e.component, e.method, problem));
}

// The component the entry names, or nullptr after reporting why not.
Component* resolve(const EventEntry& e, std::string_view owner) {
    SceneObject* target = e.target.get();
    if (!target) {
        report(owner, e, "no target object");
        return nullptr;
    }
    if (target->pending_destroy()) return nullptr;  // going away this frame; not an authoring error
    const TypeInfo* type = TypeRegistry::instance().find(e.component);
    if (!type) {
        report(owner, e, "unknown component type");
        return nullptr;
    }
    Component* comp = target->get(*type);
    if (!comp) report(owner, e, fmt::format("'{}' has no such component", target->path()));
    return comp;
}

}  // namespace

void invoke_entries(const std::vector<EventEntry>& entries, const Value& value, std::string_view owner) {
    // A listener may edit the list it was called from; walk a copy.
    const std::vector<EventEntry> snapshot = entries;
    // The entries are fixed by the copy, but each target is resolved only at its turn, so an
    // object that an earlier listener marked for destruction is skipped.
    for (const EventEntry& e : snapshot) {
        Component* comp = resolve(e, owner);
        if (!comp) continue;
        Value arg = e.authored_arg();
        // An authored argument wins over the widget's value: when a slider passes 0.5, an entry
        // with arg_int 3 gets 3 and one with kind none gets 0.5.
        if (std::holds_alternative<std::monostate>(arg)) arg = value;
        if (std::holds_alternative<std::monostate>(arg)) {
            // Neither side gave an argument, as with a button's entry of kind none, so the method
            // is called with an empty list instead of one blank value.
            world().invoke(*comp, e.method, {}, expose_widget);
        } else {
            world().invoke(*comp, e.method, std::span<const Value>(&arg, 1), expose_widget);
        }
    }
}

}  // namespace mf
