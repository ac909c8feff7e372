// The mission notices: the task panel and the extra-task panel.
#include "game/mission/GP_animation.hpp"

#include "engine/core/world.hpp"
#include "game/mission/panel_slide.hpp"
#include "game/profile/PlayerPref.hpp"

namespace game {

// Fills the two mission notice panels and slides them in and out. Each show method books its
// matching hide by name, so those names must stay registered here; GP_manager also reaches some of
// these methods by name.
void GP_animation::reflect(mf::TypeBuilder<GP_animation>& t) {
    constexpr unsigned calls = mf::expose_message | mf::expose_timed | mf::expose_widget;
    t.field("m_Canvas", &GP_animation::m_Canvas)
        .field("TargetTask", &GP_animation::TargetTask)
        .field("ExtraTaskComplete", &GP_animation::ExtraTaskComplete)
        .field("TxtTargetTask", &GP_animation::TxtTargetTask)
        .field("TxtExtraTaskComple", &GP_animation::TxtExtraTaskComple)
        .method("TargetTaskTextShow", &GP_animation::TargetTaskTextShow, calls)
        .method("TargetTaskTextHide", &GP_animation::TargetTaskTextHide, calls)
        .method("ExtraTaskCompleteShow", &GP_animation::ExtraTaskCompleteShow, calls)
        .method("ExtraTaskCompleteHide", &GP_animation::ExtraTaskCompleteHide, calls);
}

void GP_animation::on_create() {
    // Copies the text, so a task changed after the first frame does not reach the panel.
    if (mf::Text* t = TxtTargetTask.get()) t->text = PlayerPref::MissionTask;
}

void GP_animation::on_first_frame() { on_create(); }

void GP_animation::TargetTaskTextShow() {
    slide_panel(TargetTask, true);
    mf::call_later(*this, "TargetTaskTextHide", show_seconds);
}

void GP_animation::TargetTaskTextHide() { slide_panel(TargetTask, false); }

void GP_animation::ExtraTaskCompleteShow(std::string Task) {
    // The text is set before the slide so the panel does not come in showing the previous task.
    if (mf::Text* t = TxtExtraTaskComple.get()) t->text = std::move(Task);
    slide_panel(ExtraTaskComplete, true);
    mf::call_later(*this, "ExtraTaskCompleteHide", show_seconds);
}

// GP_manager also calls this on completion without checking the panel, so it may run with the
// panel already out.
void GP_animation::ExtraTaskCompleteHide() { slide_panel(ExtraTaskComplete, false); }

}  // namespace game
