#pragma once
// The level list's loader: scrolls the list to the highest unlocked mission,
// starts the chosen mission and shows the loading panel while the mission
// scene is built and its navmesh baked. The bar follows the engine's load
// progress (the scene's objects, then the navmesh's tiles), not a clock: the
// panel is kept across the load and leaves once the mission has had its
// first frame.
#include "engine/core/component.hpp"
#include "engine/core/world.hpp"

namespace mf {
class ScrollView;
class RectTransform;
class Slider;
class Text;
}  // namespace mf

namespace game {

class AllMissionInfo;

class Loading : public mf::Component {
public:
    static constexpr const char* type_name = "Loading";
    static void reflect(mf::TypeBuilder<Loading>& t);

    mf::Handle<mf::ScrollView> MyScrollRect;
    mf::Handle<mf::RectTransform> MyScrollContent;
    mf::Handle<mf::SceneObject> currentbutton;
    mf::Handle<mf::SceneObject> Mypanel;
    bool is_open_scene = false;
    mf::Handle<AllMissionInfo> info;
    mf::Handle<mf::SceneObject> LoadingPanel;
    // The panel's bar and its read-outs.
    mf::Handle<mf::Slider> bar;
    mf::Handle<mf::Text> percent;
    mf::Handle<mf::Text> mission_label;
    // Share of the bar the scene build fills; the navmesh bake fills the rest.
    float scene_share = 0.5f;

    void on_first_frame() override;
    void on_frame() override;
    void on_destroy() override;

    void LoadLevel(int levelname);
    void SnapTo();

    // The bar's value, 0..1, and how many times the progress moved it (tests).
    float progress() const { return progress_; }
    int progress_steps() const { return steps_; }

private:
    void on_progress(const mf::LoadProgress& p);
    void set_progress(float v);

    float progress_ = 0;
    int steps_ = 0;
    int listener_ = 0;
    std::uint64_t scenes_at_press_ = 0;
    int frames_in_mission_ = 0;
};

}  // namespace game
