/*
 * Passes the UI component classes to register_type one after another, all from a single function.
 */
#include "engine/ui/ui_types.hpp"

#include "engine/ui/button.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/modal_panel.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/scroll_view.hpp"
#include "engine/ui/slider.hpp"
#include "engine/ui/text.hpp"
#include "engine/ui/toggle.hpp"
#include "engine/ui/ui_animation.hpp"

namespace mf {

// A new UI component needs its header included above and its own line here; UiAnimation, for one,
// supplies a type_name and a reflect function.
void register_ui_types() {
    register_type<Canvas>();
    register_type<RectTransform>();
    register_type<Text>();
    register_type<Image>();
    register_type<Button>();
    register_type<Slider>();
    register_type<Toggle>();
    register_type<ScrollView>();
    register_type<UiAnimation>();
    register_type<ModalPanel>();
}

}  // namespace mf
