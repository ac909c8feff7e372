#include "game/ui/UiSound.hpp"

#include <string>

#include "engine/audio/audio_source.hpp"
#include "engine/core/world.hpp"
#include "engine/ui/button.hpp"
#include "game/profile/PlayerPref.hpp"

namespace game::ui_sound {

namespace {

// The source of the running world; a new world (or a destroyed object)
// leaves the handle empty and the next sound makes a new one.
mf::AudioSource& source() {
    static mf::Handle<mf::AudioSource> cached;
    if (mf::AudioSource* s = cached.get()) return *s;
    mf::SceneObject& obj = mf::world().create_object("UI Sound");
    obj.set_keep_across_loads(true);
    auto* s = obj.add_component<mf::AudioSource>();
    s->spatial_blend = 0;
    s->ignore_listener_volume = true;
    cached = mf::Handle<mf::AudioSource>(s);
    return *s;
}

}  // namespace

void play(std::string_view clip) {
    if (clip.empty() || !PlayerPref::IsSoundOn) return;
    source().play_one_shot(mf::AssetRef{std::string(clip)});
}

void install_click_feedback() {
    mf::Button::set_click_feedback([](const mf::Button&) { play(click); });
}

}  // namespace game::ui_sound
