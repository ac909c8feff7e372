/*
 * Describes the registered component types as JSON. component_catalog sorts the registry by name
 * and makes one type_entry per type, which walks the base chain and reads each field's default
 * from a freshly built sample. The types must be registered beforehand, or the list comes out
 * empty.
 */
#include "app/component_catalog.hpp"

#include <algorithm>
#include <memory>
#include <vector>

#include "engine/console/command_text.hpp"
#include "engine/core/component.hpp"
#include "engine/core/reflect.hpp"

namespace mf::app {

namespace {

using nlohmann::json;

// Turns the mask into names in table order: expose_widget | expose_tween gives ["widget","tween"],
// and 0 gives an empty array.
json expose_names(unsigned expose) {
    static constexpr std::pair<unsigned, const char*> names[] = {
        {expose_widget, "widget"}, {expose_timed, "timed"},           {expose_message, "message"},
        {expose_tween, "tween"},   {expose_anim_event, "anim_event"}, {expose_routine, "routine"},
    };
    json out = json::array();
    for (const auto& [bit, name] : names)
        if (expose & bit) out.push_back(name);
    return out;
}

json method_entry(const MethodInfo& m) {
    json args = json::array();
    for (const ValueType t : m.params) args.push_back(value_type_name(t));
    // nlohmann::json turns a braced list of pairs that start with a string into an object.
    return {{"name", m.name},
            {"kind", m.is_routine ? "routine" : "method"},
            {"arity", m.arity()},
            {"args", std::move(args)},
            {"expose", expose_names(m.expose)}};
}

// Base types first, so inherited fields come before the type's own.
std::vector<const TypeInfo*> lineage(const TypeInfo& type) {
    std::vector<const TypeInfo*> chain;
    // Collected from the type up to its root, then reversed.
    for (const TypeInfo* t = &type; t; t = t->base) chain.push_back(t);
    std::reverse(chain.begin(), chain.end());
    return chain;
}

json type_entry(const TypeInfo& type) {
    // An abstract type has no factory, hence no sample, and its fields report a null default. Base
    // fields are read from the same sample, so an inherited field shows the value it has in the
    // derived type.
    const std::unique_ptr<Component> sample = type.factory ? type.factory() : nullptr;
    json fields = json::array();
    json methods = json::array();
    for (const TypeInfo* t : lineage(type)) {
        for (const FieldInfo& f : t->fields) {
            json def = sample ? console_text::tidy_floats(f.codec->to_json(f.address(sample.get()))) : json(nullptr);
            fields.push_back({{"name", f.name}, {"type", f.codec->type_name()}, {"default", std::move(def)},
                              {"declared_in", t->name}});
        }
        for (const MethodInfo& m : t->methods) methods.push_back(method_entry(m));
    }
    return {{"name", type.name},
            {"base", type.base ? json(type.base->name) : json(nullptr)},
            {"abstract", !type.factory},
            {"order", type.order},
            {"fields", std::move(fields)},
            {"methods", std::move(methods)}};
}

}  // namespace

nlohmann::json component_catalog() {
    std::vector<const TypeInfo*> types;
    for (const auto& t : TypeRegistry::instance().all()) types.push_back(t.get());
    // Sorting keeps the output independent of registration order.
    std::sort(types.begin(), types.end(), [](const TypeInfo* a, const TypeInfo* b) { return a->name < b->name; });
    json list = json::array();
    for (const TypeInfo* t : types) list.push_back(type_entry(*t));
    return {{"components", std::move(list)}};
}

}  // namespace mf::app
