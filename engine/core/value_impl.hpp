#pragma once
// The template parts of value.hpp, which includes this file at its end.
#include <type_traits>

#include "engine/core/value.hpp"

namespace mf {

class Component;

template <class T>
constexpr ValueType value_type_of() {
    using D = std::decay_t<T>;
    // A type missing from this chain, such as double, is tagged as a component, while
    // value_as<double> does not compile because double has no element_type.
    if constexpr (std::is_same_v<D, int>) return ValueType::int_;
    else if constexpr (std::is_same_v<D, float>) return ValueType::float_;
    else if constexpr (std::is_same_v<D, bool>) return ValueType::bool_;
    else if constexpr (std::is_same_v<D, std::string>) return ValueType::string;
    else if constexpr (std::is_same_v<D, Handle<SceneObject>>) return ValueType::object;
    else if constexpr (std::is_same_v<D, Vec3>) return ValueType::vec3;
    else if constexpr (std::is_same_v<D, Value>) return ValueType::none;  // takes anything
    else return ValueType::component;  // Handle<SomeComponent>
}

template <class T>
bool value_as(const Value& v, T& out) {
    using D = std::decay_t<T>;
    if constexpr (std::is_same_v<D, Value>) {
        out = v;
        return true;
    } else if constexpr (std::is_same_v<D, float>) {
        if (auto p = std::get_if<float>(&v)) { out = *p; return true; }
        // The one numeric conversion; ints beyond 2^24 may round, so 16777217 arrives as 16777216.
        // A float is not accepted for an int.
        if (auto p = std::get_if<int>(&v)) { out = static_cast<float>(*p); return true; }
        return false;
    } else if constexpr (std::is_same_v<D, int> || std::is_same_v<D, bool> || std::is_same_v<D, std::string> ||
                         std::is_same_v<D, Handle<SceneObject>> || std::is_same_v<D, Vec3>) {
        if (auto p = std::get_if<D>(&v)) { out = *p; return true; }
        return false;
    } else {
        // Handle<SomeComponent>: accept a component handle of the right dynamic type.
        if (auto p = std::get_if<Handle<Component>>(&v)) {
            out = handle_cast<typename D::element_type>(*p);
            // An empty handle fits any component type. A live component of the wrong type fails,
            // but out has already been overwritten by then.
            return p->get() == nullptr || static_cast<bool>(out);
        }
        return false;
    }
}

}  // namespace mf
