#pragma once
// Generation-checked weak handles to scene objects and components.
// A handle never keeps its target alive: once the target is destroyed the
// handle reads as empty, compares equal to none and get() returns nullptr.
// Declaring, copying, testing and comparing a Handle<T> works with T only
// forward-declared; get(), -> and the T* forms need its definition.
#include <cstdint>
#include <source_location>
#include <type_traits>
#include <typeinfo>

namespace mf {

class SceneObject;
class Component;

struct HandleId {
    std::uint32_t index = 0;
    std::uint32_t generation = 0;  // 0 = never set
    bool operator==(const HandleId&) const = default;
};

namespace detail {
SceneObject* resolve_object(HandleId id);
Component* resolve_component(HandleId id);
HandleId id_of(const SceneObject* o);
HandleId id_of(const Component* c);
[[noreturn]] void fatal_empty_handle(const char* type, std::source_location where);
template <class T>
const char* type_label() {
    return typeid(T).name();
}
}  // namespace detail

template <class T>
class Handle {
public:
    using element_type = T;

    Handle() = default;
    Handle(std::nullptr_t) {}
    Handle(const T* target) : id_(target ? detail::id_of(target) : HandleId{}) {}
    Handle(const T& target) : id_(detail::id_of(&target)) {}

    // Upcast: Handle<Derived> converts to Handle<Base>.
    // (Sameness is tested first: a copy must not ask whether T is complete.)
    template <class U>
        requires(!std::is_same_v<T, U> && std::is_base_of_v<T, U>)
    Handle(const Handle<U>& other) : id_(other.id()) {}

    // Needs the complete T (for the cast); emptiness and identity below do not.
    T* get() const {
        if constexpr (!targets_object) {
            static_assert(std::is_base_of_v<Component, T>, "Handle<T> refers to a SceneObject or a Component");
        }
        // The id was taken from a T (or checked by handle_cast), so the cast is exact.
        return static_cast<T*>(target());
    }

    explicit operator bool() const { return target() != nullptr; }

    T* operator->() const {
        T* p = get();
        if (!p) detail::fatal_empty_handle(typeid_name(), std::source_location::current());
        return p;
    }

    // Dereference with the caller's site in the diagnostic.
    T& ref(std::source_location where = std::source_location::current()) const {
        T* p = get();
        if (!p) detail::fatal_empty_handle(typeid_name(), where);
        return *p;
    }

    // Identity: two handles are equal when they name the same live target;
    // every handle to a destroyed target equals none.
    bool operator==(const Handle& o) const { return target() == o.target(); }
    bool operator==(std::nullptr_t) const { return target() == nullptr; }
    bool operator==(const T* p) const { return get() == p; }

    HandleId id() const { return id_; }
    static Handle from_id(HandleId id) {
        Handle h;
        h.id_ = id;
        return h;
    }
    void reset() { id_ = {}; }

private:
    // Only SceneObject itself is an object type (nothing derives from it), so
    // which table to look in is known without T's definition.
    static constexpr bool targets_object = std::is_same_v<std::remove_cv_t<T>, SceneObject>;
    using Target = std::conditional_t<targets_object, SceneObject, Component>;
    // The live target as its base, or nullptr.
    Target* target() const {
        if (id_.generation == 0) return nullptr;
        if constexpr (targets_object) return detail::resolve_object(id_);
        else return detail::resolve_component(id_);
    }

    static const char* typeid_name();
    HandleId id_{};
};

template <class T>
const char* Handle<T>::typeid_name() {
    return detail::type_label<T>();
}

using ObjectHandle = Handle<SceneObject>;

// Downcast of a component handle; empty when the target is not a U.
template <class U, class T>
Handle<U> handle_cast(const Handle<T>& h) {
    return Handle<U>(dynamic_cast<U*>(h.get()));
}

}  // namespace mf
