/*
 * Registers the on-screen control components and FocusNavigation in one call, one register_type()
 * per component class.
 */
#include "engine/input/input_types.hpp"

#include "engine/input/focus_navigation.hpp"
#include "engine/input/touch_widgets.hpp"

namespace mf {

void register_input_types() {
    register_type<TouchControlsCanvas>();
    register_type<TouchButton>();
    register_type<TouchStick>();
    register_type<TouchLookArea>();
    register_type<FocusNavigation>();
}

}  // namespace mf
