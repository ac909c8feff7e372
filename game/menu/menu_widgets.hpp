#pragma once
// Small widget steps the menu components share: show or hide an object, set
// a text, find a named child's component.
#include <string>
#include <string_view>

#include "engine/core/handle.hpp"
#include "engine/core/object.hpp"
#include "engine/ui/text.hpp"

namespace game::menu_ui {

inline void show(mf::SceneObject* o, bool on) {
    if (o) o->set_active(on);
}
inline void show(const mf::Handle<mf::SceneObject>& o, bool on) { show(o.get(), on); }

inline void set_text(mf::Text* t, std::string s) {
    if (t) t->text = std::move(s);
}
inline void set_text(const mf::Handle<mf::Text>& t, std::string s) { set_text(t.get(), std::move(s)); }

inline mf::SceneObject* child(mf::SceneObject* parent, std::string_view name) {
    return parent ? parent->child_by_name(name) : nullptr;
}

template <class T>
T* child_get(mf::SceneObject* parent, std::string_view name) {
    mf::SceneObject* c = child(parent, name);
    return c ? c->get<T>() : nullptr;
}

}  // namespace game::menu_ui
