#pragma once
// Sliding a notice or window of the mission HUD in or out, if it is there.
#include "engine/core/handle.hpp"
#include "engine/core/object.hpp"
#include "engine/ui/ui_anim.hpp"

namespace game {

inline void slide_panel(const mf::Handle<mf::SceneObject>& panel, bool in) {
    if (mf::SceneObject* p = panel.get()) {
        if (in) mf::ui_anim().move_in(*p);
        else mf::ui_anim().move_out(*p);
    }
}

}  // namespace game
