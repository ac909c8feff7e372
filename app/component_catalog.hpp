#pragma once
// --list-components: every registered component type with its fields
// (name, type, default) and methods, for tools and content authors.
#include <nlohmann/json.hpp>

namespace mf::app {

// Builds one instance per concrete type to read the defaults, so a World
// must be alive.
nlohmann::json component_catalog();

}  // namespace mf::app
