// Type tables: lookup by name and type, fields and methods along the base chain.
#include "engine/core/reflect.hpp"

#include <cstdio>
#include <cstdlib>

#include "engine/core/error.hpp"
#include "engine/base/log.hpp"
#include "engine/core/object.hpp"
#include "engine/core/world.hpp"

namespace mf {

// Holds the type tables and the text access built on them. TypeRegistry owns one TypeInfo per
// registration and finds it by name or C++ type, and lookups of fields and methods climb the base
// chain. For text access, a cursor pairs an address with a codec; field_cursor moves it one path
// segment at a time, and set_field_from_text then hands the parsed text to the codec it ended on.
// References in such text are resolved on the spot through ImmediateContext.
const FieldInfo* TypeInfo::field(std::string_view n) const {
    for (const TypeInfo* t = this; t; t = t->base)
        for (const auto& f : t->fields)
            if (f.name == n) return &f;
    return nullptr;
}

// Searches the type itself before its bases, so a derived method hides a base method of the same
// name.
const MethodInfo* TypeInfo::method(std::string_view n) const {
    for (const TypeInfo* t = this; t; t = t->base)
        for (const auto& m : t->methods)
            if (m.name == n) return &m;
    return nullptr;
}

// Compares addresses, which works because a TypeInfo stays where the registry put it. A type
// counts as its own kind.
bool TypeInfo::is_a(const TypeInfo& other) const {
    for (const TypeInfo* t = this; t; t = t->base)
        if (t == &other) return true;
    return false;
}

bool TypeInfo::is_a(std::type_index ti) const {
    for (const TypeInfo* t = this; t; t = t->base)
        if (t->type == ti) return true;
    return false;
}

namespace detail {
void fatal_unregistered(const char* type_name) {
    std::fprintf(stderr,
                 "[engine] fatal: component type %s is used but was never registered "
                 "(add it to its module's register function)\n",
                 type_name);
    std::abort();
}
}  // namespace detail

TypeRegistry& TypeRegistry::instance() {
    static TypeRegistry r;
    return r;
}

// Returns an entry with just name and type set, for the caller to fill in. The heap allocation
// keeps its address fixed while types_ grows. Registering a name again redirects the lookup, but
// the earlier entry stays alive for pointers already held.
TypeInfo& TypeRegistry::add(std::string name, std::type_index type) {
    auto info = std::make_unique<TypeInfo>();
    info->name = std::move(name);
    info->type = type;
    TypeInfo& ref = *info;
    by_name_[ref.name] = &ref;
    by_type_[type] = &ref;
    types_.push_back(std::move(info));
    return ref;
}

const TypeInfo* TypeRegistry::find(std::string_view name) const {
    const auto it = by_name_.find(std::string(name));
    return it == by_name_.end() ? nullptr : it->second;
}

const TypeInfo* TypeRegistry::find(std::type_index type) const {
    const auto it = by_type_.find(type);
    return it == by_type_.end() ? nullptr : it->second;
}

namespace {

// A component as a path step: its fields by name.
struct ComponentCodec final : FieldCodec {
    std::string type_name() const override { return "component"; }
    json to_json(const void* v) const override {
        const auto* c = static_cast<const Component*>(v);
        json o = json::object();
        // Puts the fields of the type and all its bases into one flat object.
        for (const TypeInfo* t = &c->type(); t; t = t->base)
            for (const auto& f : t->fields)
                o[f.name] = f.codec->to_json(f.address(const_cast<Component*>(c)));
        return o;
    }
    // A component cannot be replaced as a whole. An empty path in set_field_from_text ends here
    // and reports "expected component".
    bool from_json(void*, const json&, LoadContext&) const override { return false; }
    Cursor step(void* v, std::string_view seg) const override {
        auto* c = static_cast<Component*>(v);
        if (seg == "enabled") {
            return {};  // handled by callers through set_enabled
        }
        const FieldInfo* f = c->type().field(seg);
        if (!f) return {};
        return {f->address(c), f->codec};
    }
};

const ComponentCodec& component_codec() {
    static const ComponentCodec c;
    return c;
}

// Resolves references immediately against the live scene (console writes).
class ImmediateContext final : public LoadContext {
public:
    std::string error_text;
    void error(std::string_view message) override {
        if (!error_text.empty()) error_text += "; ";
        error_text += message;
    }
    // Tries the text as a path first and then as a plain object name. assign is called even when
    // both fail, with null, and its result decides whether that is an error.
    void defer_ref(std::string path, std::function<bool(SceneObject*)> assign) override {
        SceneObject* target = World::current()->find_path(path);
        if (!target) target = World::current()->find(path);
        if (!assign(target)) error("reference '" + path + "' does not resolve");
    }
    void keep_until_resolved(std::shared_ptr<void>) override {}  // nothing is left pending
    std::shared_ptr<const Template> load_template(std::string_view) override {
        error("templates cannot be set from text");
        return nullptr;
    }
};

}  // namespace

Cursor component_cursor(Component& c) { return {&c, &component_codec()}; }

Cursor object_component_cursor(SceneObject& obj, std::string_view type_name) {
    const TypeInfo* t = TypeRegistry::instance().find(type_name);
    if (!t) return {};
    Component* c = obj.get(*t);
    return c ? component_cursor(*c) : Cursor{};
}

// For "a.b" the component codec steps to field "a", then that field's codec steps to "b". A step
// that fails gives an empty cursor and ends the loop; an empty path gives the component itself.
Cursor field_cursor(Component& c, std::string_view path) {
    Cursor cur = component_cursor(c);
    while (!path.empty() && cur) {
        const auto dot = path.find('.');
        const std::string_view seg = path.substr(0, dot);
        cur = cur.codec->step(cur.addr, seg);
        if (dot == std::string_view::npos) break;
        path.remove_prefix(dot + 1);
    }
    return cur;
}

bool set_field_from_text(Component& c, std::string_view path, std::string_view text, std::string* error) {
    Cursor cur = field_cursor(c, path);
    if (!cur) {
        set_error(error, "no field '" + std::string(path) + "' on " + c.type().name);
        return false;
    }
    // Parses without exceptions; bad input comes back as a discarded value. So 3 becomes a number
    // and true a boolean, and a string that looks like either must be given in quotes.
    json j = json::parse(text, nullptr, false);
    if (j.is_discarded()) j = std::string(text);  // a bare word is a string
    ImmediateContext ctx;
    const bool ok = cur.codec->from_json(cur.addr, j, ctx);
    // A codec can succeed while the context has collected errors, such as a reference that was not
    // found, so both are checked. If the codec itself failed, the message names the expected type
    // instead.
    if (!ok || !ctx.error_text.empty()) {
        set_error(error, ok ? ctx.error_text : "expected " + cur.codec->type_name());
        return false;
    }
    return true;
}

}  // namespace mf
