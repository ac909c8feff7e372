#include "game/mission/ExtraItemADs.hpp"

#include "engine/core/world.hpp"
#include "game/mission/panel_slide.hpp"
#include "game/profile/PlayerPref.hpp"

namespace game {

namespace {
void play(const mf::Handle<mf::AudioSource>& source) {
    if (!PlayerPref::IsSoundOn) return;
    if (mf::AudioSource* s = source.get()) s->play();
}
}  // namespace

void ExtraItemADs::reflect(mf::TypeBuilder<ExtraItemADs>& t) {
    constexpr unsigned calls = mf::expose_widget | mf::expose_message | mf::expose_timed;
    t.field("m_Canvas", &ExtraItemADs::m_Canvas)
        .field("HeadShoot", &ExtraItemADs::HeadShoot)
        .field("EnjoyingWindow", &ExtraItemADs::EnjoyingWindow)
        .field("RateusWindow", &ExtraItemADs::RateusWindow)
        .field("AudioHeadShoot", &ExtraItemADs::AudioHeadShoot)
        .field("AudioSwipe", &ExtraItemADs::AudioSwipe)
        .field("modal_dim", &ExtraItemADs::modal_dim)
        .method("EnjoyingWindwoAnimate_in", &ExtraItemADs::EnjoyingWindwoAnimate_in, calls)
        .method("EnjoyingWindwoAnimate_out", &ExtraItemADs::EnjoyingWindwoAnimate_out, calls)
        .method("RateusAnimate_in", &ExtraItemADs::RateusAnimate_in, calls)
        .method("RateusAnimate_out", &ExtraItemADs::RateusAnimate_out, calls)
        .method("headshoot_in", &ExtraItemADs::headshoot_in, calls)
        .method("headshoot_out", &ExtraItemADs::headshoot_out, calls);
}

void ExtraItemADs::EnjoyingWindwoAnimate_in() {
    dim(true);
    slide_panel(EnjoyingWindow, true);
}

void ExtraItemADs::EnjoyingWindwoAnimate_out() {
    slide_panel(EnjoyingWindow, false);
    dim(false);
}

void ExtraItemADs::RateusAnimate_in() {
    slide_panel(EnjoyingWindow, false);
    slide_panel(RateusWindow, true);
    dim(true);
}

void ExtraItemADs::RateusAnimate_out() {
    slide_panel(RateusWindow, false);
    dim(false);
}

void ExtraItemADs::dim(bool on) {
    if (mf::SceneObject* d = modal_dim.get()) d->set_active(on);
}

void ExtraItemADs::headshoot_in() {
    play(AudioHeadShoot);
    slide_panel(HeadShoot, true);
    mf::call_later(*this, "headshoot_out", 2.0);
}

void ExtraItemADs::headshoot_out() { slide_panel(HeadShoot, false); }

}  // namespace game
