#pragma once
// The two mission notices: the task panel (at the intro, and when a timed
// mission still has tasks to do) and the extra-task-complete panel. Each
// slides in and out again 10 s later.
#include <string>

#include "engine/core/component.hpp"
#include "engine/core/types.hpp"
#include "engine/ui/text.hpp"

namespace game {

class GP_animation : public mf::Component {
public:
    static constexpr const char* type_name = "GP_animation";
    static void reflect(mf::TypeBuilder<GP_animation>& t);

    static constexpr double show_seconds = 10;

    mf::Handle<mf::SceneObject> m_Canvas;
    mf::Handle<mf::SceneObject> TargetTask;
    mf::Handle<mf::SceneObject> ExtraTaskComplete;
    mf::Handle<mf::Text> TxtTargetTask;
    mf::Handle<mf::Text> TxtExtraTaskComple;

    void on_create() override;
    // The level set-up has put this mission's task in the record by now.
    void on_first_frame() override;

    void TargetTaskTextShow();
    void TargetTaskTextHide();
    void ExtraTaskCompleteShow(std::string Task);
    void ExtraTaskCompleteHide();
};

}  // namespace game
