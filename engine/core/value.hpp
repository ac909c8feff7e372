#pragma once
// A dynamically typed argument for calls by name (messages, widget listeners,
// timed calls, routines started by name, console calls).
#include <string>
#include <variant>

#include "engine/core/handle.hpp"
#include "engine/math/math.hpp"

namespace mf {

enum class ValueType { none, int_, float_, bool_, string, object, component, vec3 };

using Value = std::variant<std::monostate, int, float, bool, std::string, Handle<SceneObject>, Handle<Component>, Vec3>;

inline ValueType value_type(const Value& v) { return static_cast<ValueType>(v.index()); }
const char* value_type_name(ValueType t);
std::string value_to_string(const Value& v);

// Exact type, or int -> float; anything else fails.
template <class T>
bool value_as(const Value& v, T& out);

template <class T>
constexpr ValueType value_type_of();

}  // namespace mf

#include "engine/core/value_impl.hpp"
