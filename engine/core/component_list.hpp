#pragma once
// ComponentList<T>: a subsystem that only keeps the live list of one kind,
// for kinds whose own layer has no per-frame subsystem to hold it (level
// primitives, UI canvases); the renderer walks it instead of the tree. Like
// every subsystem it is made when the world is built (engine_subsystems()).
#include "engine/core/live_list.hpp"
#include "engine/core/subsystem.hpp"
#include "engine/core/world.hpp"

namespace mf {

template <class T>
class ComponentList : public Subsystem {
public:
    LiveList<T> live;
};

// For on_enable: joins the world's list of T.
template <class T>
void join_component_list(T& component) {
    component.object().world().template require_subsystem<ComponentList<T>>().live.add(component);
}

// For on_disable.
template <class T>
void leave_component_list(const T& component) {
    if (auto* list = component.object().world().template subsystem<ComponentList<T>>()) list->live.remove(component);
}

// The world's live T in creation order; empty when none was ever enabled.
template <class T>
const LiveList<T>& component_list(const World& w) {
    static const LiveList<T> none;
    const auto* list = w.template subsystem<ComponentList<T>>();
    return list ? list->live : none;
}

}  // namespace mf
