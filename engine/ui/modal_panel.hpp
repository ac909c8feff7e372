#pragma once
// ModalPanel: while one is live, widgets outside it take no input at all -
// clicks, taps, toggles, slider drags and the gamepad focus - so a
// confirmation window keeps the page under it quiet. Of several live panels
// the one made last (later in the scene file) is on top.
#include "engine/core/component.hpp"

namespace mf {

class ModalPanel : public Component {
public:
    static constexpr const char* type_name = "ModalPanel";
    static void reflect(TypeBuilder<ModalPanel>&) {}
    void on_enable() override;
    void on_disable() override;
};

// Whether `widget` may take input now: no modal panel is live, or it sits under the top one.
bool input_reaches(const SceneObject& widget);

}  // namespace mf
