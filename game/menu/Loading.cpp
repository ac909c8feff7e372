#include "game/menu/Loading.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "engine/base/log.hpp"
#include "engine/core/reflect.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/scroll_view.hpp"
#include "engine/ui/slider.hpp"
#include "engine/ui/text.hpp"
#include "game/menu/MM_manager.hpp"
#include "game/mission/AllMissionInfo.hpp"
#include "game/profile/PlayerPref.hpp"

namespace game {

using PP = PlayerPref;

namespace {
constexpr int kMissionScene = 2;
}

void Loading::reflect(mf::TypeBuilder<Loading>& t) {
    constexpr unsigned widget = mf::expose_widget | mf::expose_message;
    t.field("MyScrollRect", &Loading::MyScrollRect)
        .field("MyScrollContent", &Loading::MyScrollContent)
        .field("currentbutton", &Loading::currentbutton)
        .field("Mypanel", &Loading::Mypanel)
        .field("is_open_scene", &Loading::is_open_scene)
        .field("info", &Loading::info)
        .field("LoadingPanel", &Loading::LoadingPanel)
        .field("bar", &Loading::bar)
        .field("percent", &Loading::percent)
        .field("mission_label", &Loading::mission_label)
        .field("scene_share", &Loading::scene_share)
        .method("LoadLevel", &Loading::LoadLevel, widget)
        .method("SnapTo", &Loading::SnapTo, widget);
}

// The loader keeps the mission data's authored names for the buttons (the menu
// shows those) and hands the mission scene the "Mission" + number form.
void Loading::on_first_frame() { is_open_scene = false; }

void Loading::LoadLevel(int levelname) {
    mf::World& w = mf::world();
    const MM_manager* mm = w.find_first<MM_manager>();
    const int count = mm ? static_cast<int>(mm->OBLevelselection.LoadingSlder.size()) : 0;
    if (levelname < 1 || levelname > count) {
        mf::log_game("menu: no level button for mission {} (1..{}); nothing loads", levelname, count);
        return;
    }
    // One press loads once: a second press while the load is pending is ignored.
    if (is_open_scene || w.scene_load_pending()) return;
    if (mf::SceneObject* p = LoadingPanel.get()) p->set_active(true);
    PP::LevelNo = PP::MissionNo = levelname;
    mf::log(std::to_string(levelname));
    PP::MissionName = "Mission" + std::to_string(levelname);
    // The mission shows its own task, not the first mission's.
    if (const AllMissionInfo* i = info.get(); i && levelname <= static_cast<int>(i->MissionTask.size()))
        PP::MissionTask = i->task(levelname);
    if (mf::Text* label = mission_label.get()) {
        const AllMissionInfo* i = info.get();
        const bool named = i && levelname <= i->count();
        label->text = named ? fmt::format("MISSION {}  -  {}", levelname, i->name(levelname))
                            : fmt::format("MISSION {}", levelname);
    }
    is_open_scene = true;
    set_progress(0);
    steps_ = 0;
    // The loader and its panel (a canvas of its own) stay on screen through the load.
    object().root()->set_keep_across_loads(true);
    if (mf::SceneObject* p = LoadingPanel.get()) p->root()->set_keep_across_loads(true);
    scenes_at_press_ = w.scenes_loaded();
    frames_in_mission_ = 0;
    if (listener_ == 0) {
        const mf::Handle<Loading> self(this);
        listener_ = w.add_load_listener([self](const mf::LoadProgress& p) {
            if (Loading* l = self.get()) l->on_progress(p);
        });
    }
    w.load_scene(kMissionScene);
    PP::IsComeFromMenu = true;
    PP::IsReplayGame = false;
}

void Loading::on_progress(const mf::LoadProgress& p) {
    if (!is_open_scene) return;
    float v = progress_;
    if (p.stage == "scene") v = scene_share * p.fraction();
    else if (p.stage == "navmesh") v = scene_share + (1 - scene_share) * p.fraction();
    // The bar never runs backwards.
    if (v > progress_) {
        set_progress(v);
        ++steps_;
    }
}

void Loading::set_progress(float v) {
    progress_ = std::clamp(v, 0.f, 1.f);
    if (mf::Slider* s = bar.get()) s->set_value(progress_);
    if (mf::SceneObject* o = PP::Menu_Loading.get())
        if (mf::Slider* s = o->get<mf::Slider>()) s->set_value(progress_);
    if (mf::Text* t = percent.get()) t->text = fmt::format("{}%", static_cast<int>(progress_ * 100 + 0.5f));
}

// In the mission scene the loader has one job left: leave once the mission has
// had its first frame (its level built, its navmesh baked).
void Loading::on_frame() {
    if (!is_open_scene) return;
    mf::World& w = mf::world();
    if (w.scenes_loaded() == scenes_at_press_ || w.active_scene_index() != kMissionScene) return;
    if (++frames_in_mission_ < 2) return;
    set_progress(1);
    is_open_scene = false;
    if (mf::SceneObject* p = LoadingPanel.get(); p && p->root() != object().root()) w.destroy(p->root());
    w.destroy(object().root());
}

void Loading::on_destroy() {
    if (listener_ != 0) mf::world().remove_load_listener(listener_);
    listener_ = 0;
}

// Moves the list so the highest unlocked button is in view: the content moves
// by the difference between its own and the button's positions, both in the
// scroll view's space.
void Loading::SnapTo() {
    mf::ScrollView* sv = MyScrollRect.get();
    mf::RectTransform* content = MyScrollContent.get();
    mf::SceneObject* button = currentbutton.get();
    if (!sv || !content || !button) return;
    const mf::RectTransform* view = sv->object().get<mf::RectTransform>();
    const mf::RectTransform* b = button->get<mf::RectTransform>();
    if (!view || !b) return;
    content->force_rebuild_layout();
    const mf::Vec2 c_local = mf::RectTransform::to_local(content->pivot_point(), *view);
    const mf::Vec2 b_local = mf::RectTransform::to_local(b->pivot_point(), *view);
    // The button lands on the view's pivot; the scroll view keeps the content covering the view.
    sv->set_content_position(content->anchored_position + (c_local - b_local) - c_local);
}

}  // namespace game
