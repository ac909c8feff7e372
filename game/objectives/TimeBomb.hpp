#pragma once
// A bomb of a timed mission: shows the countdown, and is defused by looking
// at it from close by until the defuse tween ends. Each bomb counts one extra
// task, once.
#include "engine/audio/audio_source.hpp"
#include "engine/core/component.hpp"
#include "engine/core/types.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/text_mesh.hpp"
#include "engine/ui/minimap.hpp"

namespace game {

class TimeBomb : public mf::Component {
public:
    static constexpr const char* type_name = "TimeBomb";
    static void reflect(mf::TypeBuilder<TimeBomb>& t);

    // The view ray and the reach within which looking at the bomb defuses it.
    static constexpr float view_ray = 5;
    static constexpr float defuse_reach = 6;

    mf::Handle<mf::TextMesh> TxtTimeBump;
    float RemainingTime = 5;
    float minutes = 0;
    float seconds = 0;
    float timer = 0;
    float temp = 0;
    mf::Handle<mf::AudioSource> AsBombDifuse;
    bool IsDifuseBump = false;
    mf::Handle<mf::Camera> mainCamera;
    mf::Handle<mf::SceneObject> SparkEffect;
    mf::Handle<mf::SceneObject> TxtDiffuse;
    mf::Handle<mf::TextMesh> Bar;
    mf::Handle<mf::AudioSource> aSource;
    float defusetime = 6;
    float playerDistance = 0;
    mf::Handle<mf::SceneObject> Target;
    float vl = 0;
    mf::Handle<mf::MinimapMarker> MMIcon;
    bool IsStartDufusingBomp = false;

    void on_first_frame() override;
    void on_frame() override;

    void SetRemainingTime();
    void UpdateDefusingBomb(float t);
    void EndDefusingBomb();
    void EndBomb();

private:
    bool looked_at() const;
};

}  // namespace game
