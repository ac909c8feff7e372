/*
 * Gives dynamic values and their type tags a printable form, with a switch over the tags and a
 * visitor over the variant's alternatives.
 */
#include "engine/core/value.hpp"

#include "engine/core/object.hpp"
#include "engine/math/format.hpp"

namespace mf {

const char* value_type_name(ValueType t) {
    switch (t) {
        case ValueType::none: return "none";
        case ValueType::int_: return "int";
        case ValueType::float_: return "float";
        case ValueType::bool_: return "bool";
        case ValueType::string: return "string";
        case ValueType::object: return "object";
        case ValueType::component: return "component";
        case ValueType::vec3: return "vec3";
    }
    // Reached only by a number cast to ValueType that matches no enumerator.
    return "?";
}

std::string value_to_string(const Value& v) {
    // std::visit needs an overload for each alternative of Value, so a new alternative has to be
    // handled here as well as in the switch above.
    struct Visitor {
        std::string operator()(std::monostate) const { return "none"; }
        std::string operator()(int i) const { return std::to_string(i); }
        std::string operator()(float f) const { return fmt_float(f); }
        std::string operator()(bool b) const { return fmt_bool(b); }
        // Strings are not quoted, so the text "none" looks the same as an empty value or an empty
        // handle.
        std::string operator()(const std::string& s) const { return s; }
        std::string operator()(const Handle<SceneObject>& h) const { return h ? h->path() : "none"; }
        std::string operator()(const Handle<Component>& h) const {
            return h ? h->object().path() + "#" + h->type().name : "none";
        }
        std::string operator()(const Vec3& x) const {
            return "(" + fmt_float(x.x) + ", " + fmt_float(x.y) + ", " + fmt_float(x.z) + ")";
        }
    };
    return std::visit(Visitor{}, v);
}

}  // namespace mf
