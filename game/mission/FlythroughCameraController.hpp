#pragma once
// The intro's fly-through: a camera held still for a moment, then flown for
// 10 s along a smooth curve through its path points while it looks along a
// second curve; 1.5 s after it arrives (or at once on skip) it hands the
// view back to the player and the mission proper starts.
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/types.hpp"
#include "engine/render/camera.hpp"

namespace game {

class FlythroughCameraController : public mf::Component {
public:
    static constexpr const char* type_name = "FlythroughCameraController";
    static void reflect(mf::TypeBuilder<FlythroughCameraController>& t);

    static constexpr float fly_seconds = 10;
    // The player's view while the rig flies: too short to show anything.
    static constexpr float hidden_far_clip = 5;
    static constexpr float default_far_clip = 1000;

    std::vector<mf::Handle<mf::SceneObject>> movePath;
    std::vector<mf::Handle<mf::SceneObject>> lookPath;
    mf::Handle<mf::SceneObject> lookTarget;
    float percentage = 0;
    mf::Handle<mf::SceneObject> redPosition;
    mf::Handle<mf::SceneObject> bluePosition;
    mf::Handle<mf::SceneObject> greenPosition;
    mf::Handle<mf::SceneObject> WaveManger;
    mf::Handle<mf::SceneObject> FlayingCamera;
    mf::Handle<mf::Camera> playerCamera;
    float staytimeflycamera = 1;
    int cameraFarplan = 1000;

    void on_enable() override;
    void on_gui_pass() override;

    void moveCAmera();
    void SlideTo(float value);
    void SlidePercentage(float value);
    void CompleteAniamtion();
    // The hand-over; runs once however often it is asked for.
    void delay();
    bool handed_over() const { return handed_over_; }

private:
    void place();
    bool began_ = false;
    bool handed_over_ = false;
    bool touch_was_on_ = false;
};

}  // namespace game
