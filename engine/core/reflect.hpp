#pragma once
// Reflection tables registered at compile time: per component type a field
// table (scene data, console get/set, animation curves) and a method table
// (messages, timed calls, widget listeners, tween callbacks, routines by name).
// There is no dynamic symbol lookup: only what a type registers can be reached
// by name.
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/routine.hpp"
#include "engine/core/value.hpp"

namespace mf {

using json = nlohmann::json;

class Component;
class SceneObject;
class Template;
struct FieldCodec;

// Where a value lives and how to read it.
struct Cursor {
    void* addr = nullptr;
    const FieldCodec* codec = nullptr;
    explicit operator bool() const { return addr && codec; }
};

// Deserialisation context: knows the file, the object path and the field for
// messages, and resolves references once the whole file has been built.
class LoadContext {
public:
    virtual ~LoadContext() = default;
    virtual void error(std::string_view message) = 0;
    // `assign` receives the object at `path` (nullptr when dangling) and returns
    // false when the target is unusable (e.g. lacks the referenced component).
    virtual void defer_ref(std::string path, std::function<bool(SceneObject*)> assign) = 0;
    // Storage that deferred references may still point into (an array's elements
    // replaced by an override, or a rejected array) stays alive until they resolve.
    virtual void keep_until_resolved(std::shared_ptr<void> storage) = 0;
    virtual std::shared_ptr<const Template> load_template(std::string_view path) = 0;
};

struct FieldCodec {
    virtual ~FieldCodec() = default;
    virtual std::string type_name() const = 0;
    virtual json to_json(const void* v) const = 0;
    // Returns false on a type mismatch; the value is then left unchanged.
    virtual bool from_json(void* v, const json& j, LoadContext& ctx) const = 0;
    // One step of a dotted path into a record, a reference or an array.
    virtual Cursor step(void* /*v*/, std::string_view /*segment*/) const { return {}; }
    // Numeric access for animation curves and tweens.
    virtual bool get_float(const void* /*v*/, float& /*out*/) const { return false; }
    virtual bool set_float(void* /*v*/, float /*value*/) const { return false; }
};

struct FieldInfo {
    std::string name;
    const FieldCodec* codec = nullptr;
    std::function<void*(void* owner)> address;  // owner: Component* for components, R* for records
};

struct RecordInfo {
    std::string name;
    std::vector<FieldInfo> fields;
    const FieldInfo* field(std::string_view n) const {
        for (const auto& f : fields)
            if (f.name == n) return &f;
        return nullptr;
    }
};

// Which name-bound callers may reach a method.
enum Expose : unsigned {
    expose_widget = 1u << 0,
    expose_timed = 1u << 1,
    expose_message = 1u << 2,
    expose_tween = 1u << 3,
    expose_anim_event = 1u << 4,
    expose_routine = 1u << 5,
    expose_calls = expose_widget | expose_timed | expose_message | expose_tween | expose_anim_event,
};

struct MethodInfo {
    std::string name;
    bool is_routine = false;
    unsigned expose = 0;
    std::vector<ValueType> params;
    // Returns false when an argument does not convert.
    std::function<bool(Component&, std::span<const Value>)> invoke;
    std::function<bool(Component&, std::span<const Value>, Routine&)> make_routine;
    int arity() const { return static_cast<int>(params.size()); }
};

struct TypeInfo {
    std::string name;
    int order = 0;
    const TypeInfo* base = nullptr;
    std::type_index type = typeid(void);
    std::function<std::unique_ptr<Component>()> factory;  // empty for abstract bases
    std::vector<FieldInfo> fields;
    std::vector<MethodInfo> methods;
    // Which per-frame callbacks the type overrides (bit 0 physics step,
    // 1 frame, 2 after frame, 3 gui); others are never called.
    unsigned callbacks = 0;

    const FieldInfo* field(std::string_view n) const;
    const MethodInfo* method(std::string_view n) const;
    bool is_a(const TypeInfo& other) const;
    bool is_a(std::type_index t) const;
};

class TypeRegistry {
public:
    static TypeRegistry& instance();
    TypeInfo& add(std::string name, std::type_index type);
    const TypeInfo* find(std::string_view name) const;
    const TypeInfo* find(std::type_index type) const;
    const std::vector<std::unique_ptr<TypeInfo>>& all() const { return types_; }

    // Strict: using a type that no register function registered is fatal.
    // On in debug builds and whenever a test turns it on; a release build
    // registers such a type on first use so the shipped game keeps running.
    bool strict() const { return strict_; }
    void set_strict(bool on) { strict_ = on; }

private:
    std::vector<std::unique_ptr<TypeInfo>> types_;
    std::unordered_map<std::string, TypeInfo*> by_name_;
    std::unordered_map<std::type_index, TypeInfo*> by_type_;
#ifdef NDEBUG
    bool strict_ = false;
#else
    bool strict_ = true;
#endif
};

template <class T>
const TypeInfo& register_type();

namespace detail {
[[noreturn]] void fatal_unregistered(const char* type_name);

template <class T>
const TypeInfo* registered_info() {
    TypeRegistry& reg = TypeRegistry::instance();
    if (const TypeInfo* info = reg.find(std::type_index(typeid(T)))) return info;
    if (reg.strict()) fatal_unregistered(T::type_name);
    return &register_type<T>();
}
}  // namespace detail

// The table of a registered type (see TypeRegistry::strict for one that is not).
template <class T>
const TypeInfo& type_of() {
    static const TypeInfo* info = detail::registered_info<T>();
    return *info;
}

template <class T>
const FieldCodec& codec_for();

namespace detail {

template <class... A, std::size_t... I>
bool convert_args(std::span<const Value> args, std::tuple<std::decay_t<A>...>& out, std::index_sequence<I...>) {
    if (args.size() != sizeof...(A)) return false;
    return (value_as(args[I], std::get<I>(out)) && ...);
}

}  // namespace detail

template <class T>
class TypeBuilder {
public:
    explicit TypeBuilder(TypeInfo& info) : info_(info) {}

    TypeBuilder& order(int o) {
        info_.order = o;
        return *this;
    }

    template <class B>
    TypeBuilder& base() {
        info_.base = &register_type<B>();  // a base is registered with its first derived type
        return *this;
    }

    template <class M, class C>
    TypeBuilder& field(std::string name, M C::*member) {
        static_assert(std::is_base_of_v<C, T>);
        info_.fields.push_back(FieldInfo{std::move(name), &codec_for<M>(), [member](void* owner) -> void* {
                                             auto* self = static_cast<T*>(static_cast<Component*>(owner));
                                             return &(static_cast<C*>(self)->*member);
                                         }});
        return *this;
    }

    template <class R, class C, class... A>
    TypeBuilder& method(std::string name, R (C::*fn)(A...), unsigned expose = expose_calls) {
        MethodInfo m;
        m.name = std::move(name);
        m.expose = expose;
        m.params = {value_type_of<A>()...};
        m.invoke = [fn](Component& c, std::span<const Value> args) {
            std::tuple<std::decay_t<A>...> converted;
            if (!detail::convert_args<A...>(args, converted, std::index_sequence_for<A...>{})) return false;
            std::apply([&](auto&... a) { (static_cast<T&>(c).*fn)(a...); }, converted);
            return true;
        };
        info_.methods.push_back(std::move(m));
        return *this;
    }

    template <class C, class... A>
    TypeBuilder& routine(std::string name, Routine (C::*fn)(A...)) {
        MethodInfo m;
        m.name = std::move(name);
        m.is_routine = true;
        m.expose = expose_routine;
        m.params = {value_type_of<A>()...};
        m.make_routine = [fn](Component& c, std::span<const Value> args, Routine& out) {
            std::tuple<std::decay_t<A>...> converted;
            if (!detail::convert_args<A...>(args, converted, std::index_sequence_for<A...>{})) return false;
            out = std::apply([&](auto&... a) { return (static_cast<T&>(c).*fn)(a...); }, converted);
            return true;
        };
        info_.methods.push_back(std::move(m));
        return *this;
    }

private:
    TypeInfo& info_;
};

// Nested plain records: `static void reflect(RecordBuilder<R>&)`.
template <class R>
class RecordBuilder {
public:
    explicit RecordBuilder(RecordInfo& info) : info_(info) {}
    template <class M>
    RecordBuilder& field(std::string name, M R::*member) {
        info_.fields.push_back(FieldInfo{std::move(name), &codec_for<M>(), [member](void* owner) -> void* {
                                             return &(static_cast<R*>(owner)->*member);
                                         }});
        return *this;
    }

private:
    RecordInfo& info_;
};

// Registers a component type: it needs `static constexpr const char* type_name`
// and `static void reflect(TypeBuilder<T>&)`.
template <class T>
const TypeInfo& register_type() {
    auto& reg = TypeRegistry::instance();
    if (const TypeInfo* existing = reg.find(std::type_index(typeid(T)))) return *existing;
    TypeInfo& info = reg.add(T::type_name, std::type_index(typeid(T)));
    if constexpr (!std::is_abstract_v<T>) info.factory = [] { return std::unique_ptr<Component>(std::make_unique<T>()); };
    // A type that does not override a callback names Component's own version.
    using Base = Component;
    if constexpr (!std::is_same_v<decltype(&T::on_physics_step), void (Base::*)()>) info.callbacks |= 1u;
    if constexpr (!std::is_same_v<decltype(&T::on_frame), void (Base::*)()>) info.callbacks |= 2u;
    if constexpr (!std::is_same_v<decltype(&T::on_after_frame), void (Base::*)()>) info.callbacks |= 4u;
    if constexpr (!std::is_same_v<decltype(&T::on_gui_pass), void (Base::*)()>) info.callbacks |= 8u;
    TypeBuilder<T> b(info);
    T::reflect(b);
    return info;
}

// Field access by dotted path from a component: "GPMain.TxtTime.text".
Cursor field_cursor(Component& c, std::string_view path);
// Console-style text value → field (JSON literal or a bare word as a string).
bool set_field_from_text(Component& c, std::string_view path, std::string_view text, std::string* error);

}  // namespace mf

#include "engine/core/codecs.hpp"
