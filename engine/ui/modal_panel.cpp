/*
 * Lists enabled panels per world and lets input through only to the top panel's object and its
 * descendants.
 */
#include "engine/ui/modal_panel.hpp"

#include "engine/core/component_list.hpp"
#include "engine/core/world.hpp"

namespace mf {

void ModalPanel::on_enable() { join_component_list(*this); }
void ModalPanel::on_disable() { leave_component_list(*this); }

bool input_reaches(const SceneObject& widget) {
    const auto& modals = component_list<ModalPanel>(widget.world());
    const ModalPanel* top = nullptr;
    // No early exit: the last live entry in list order is the top one.
    for (const ModalPanel* m : modals)
        if (m->live()) top = m;
    if (!top) return true;
    const SceneObject& panel = top->object();
    return &widget == &panel || widget.is_child_of(&panel);
}

}  // namespace mf
