#pragma once
// EventEntry: one authored widget listener - "call this method of that
// component on that object, with this argument".
//
// Authored form (one element of a listener list such as Button.on_click):
//   {"target": "HUD/Pause", "component": "GP_manager", "method": "Pause"}
//   {"target": "HUD/Pause", "component": "GP_manager", "method": "SetLevel",
//    "arg_kind": "int", "arg_int": 3}
// arg_kind is one of none, int, float, string, bool, object and picks which
// arg_* field is passed: arg_int, arg_float, arg_string, arg_bool, or
// arg_object (an object path). Value widgets (Slider, Toggle) pass their new
// value instead when arg_kind is none.
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/handle.hpp"
#include "engine/core/reflect.hpp"
#include "engine/core/types.hpp"
#include "engine/core/value.hpp"

namespace mf {

class SceneObject;

enum class ArgKind { none, int_, float_, string, bool_, object };

template <>
struct EnumNames<ArgKind> {
    static constexpr std::pair<const char*, int> values[] = {{"none", 0},   {"int", 1},  {"float", 2},
                                                             {"string", 3}, {"bool", 4}, {"object", 5}};
};

struct EventEntry {
    static constexpr const char* type_name = "EventEntry";
    static void reflect(RecordBuilder<EventEntry>& r);

    Handle<SceneObject> target;
    std::string component;
    std::string method;
    ArgKind arg_kind = ArgKind::none;
    int arg_int = 0;
    float arg_float = 0.f;
    std::string arg_string;
    bool arg_bool = false;
    Handle<SceneObject> arg_object;

    // The authored argument; monostate for none.
    Value authored_arg() const;
};

// Calls each entry in order. `value` (when not monostate) stands in for the
// argument of entries authored without one. A broken entry is reported once
// under `owner` and skipped; the rest still run.
void invoke_entries(const std::vector<EventEntry>& entries, const Value& value, std::string_view owner);

}  // namespace mf
