#pragma once
// Windows and notices of the running mission. This holds the rating windows
// and the headshot notice that the mission flow opens; the offer windows and
// the other notices join it with the in-mission consumables.
#include "engine/audio/audio_source.hpp"
#include "engine/core/component.hpp"

namespace game {

class ExtraItemADs : public mf::Component {
public:
    static constexpr const char* type_name = "ExtraItemADs";
    static void reflect(mf::TypeBuilder<ExtraItemADs>& t);

    mf::Handle<mf::SceneObject> m_Canvas;
    mf::Handle<mf::SceneObject> HeadShoot;
    mf::Handle<mf::SceneObject> EnjoyingWindow;
    mf::Handle<mf::SceneObject> RateusWindow;
    mf::Handle<mf::AudioSource> AudioHeadShoot;
    mf::Handle<mf::AudioSource> AudioSwipe;
    // Dims what lies beneath while a rating window is open (and takes its taps).
    mf::Handle<mf::SceneObject> modal_dim;

    void EnjoyingWindwoAnimate_in();
    void EnjoyingWindwoAnimate_out();
    void RateusAnimate_in();
    void RateusAnimate_out();
    void headshoot_in();
    void headshoot_out();

private:
    void dim(bool on);
};

}  // namespace game
