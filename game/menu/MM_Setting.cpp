/*
 * Connects the settings widgets to the stored profile, the `PlayerPref` mirrors and the sound and
 * render systems. At the first frame the stored values are loaded, shown and applied, and then the
 * widget listeners are attached. From then on a change runs one handler, which updates the mirror,
 * writes the profile key and applies the effect where there is one. The effect volumes go through
 * the list of objects gathered under `OBSound`, so that list has to be filled before any volume is
 * set.
 */
#include "game/menu/MM_Setting.hpp"

#include <fmt/format.h>

#include "engine/audio/audio_source.hpp"
#include "engine/core/reflect.hpp"
#include "engine/core/world.hpp"
#include "engine/render/render_state.hpp"
#include "engine/ui/slider.hpp"
#include "engine/ui/text.hpp"
#include "engine/ui/toggle.hpp"
#include "game/menu/menu_start.hpp"
#include "game/menu/menu_widgets.hpp"
#include "game/profile/PlayerPref.hpp"
#include "game/profile/Profile.hpp"
#include "game/profile/ProfileKeys.hpp"

namespace game {

using PP = PlayerPref;

namespace {

// Each toggle's "Background" covers it while the option is off.
void show_state(const mf::Handle<mf::Toggle>& t, bool on) {
    // An empty handle is skipped, so a panel may leave out a toggle while its setting is still
    // loaded and applied.
    if (mf::Toggle* toggle = t.get()) {
        toggle->set_is_on(on);
        menu_ui::show(menu_ui::child(&toggle->object(), "Background"), !on);
    }
}

void set_quality(int level) {
    if (auto* rs = mf::world().subsystem<mf::RenderState>()) rs->set_quality(level, true);
}

}  // namespace

void MM_Setting::reflect(mf::TypeBuilder<MM_Setting>& t) {
    constexpr unsigned widget = mf::expose_widget | mf::expose_message;
    t.field("sound", &MM_Setting::sound)
        .field("music", &MM_Setting::music)
        .field("quality", &MM_Setting::quality)
        .field("auto_shoot", &MM_Setting::auto_shoot)
        .field("sensitivity", &MM_Setting::sensitivity)
        .field("bbmusic", &MM_Setting::bbmusic)
        .field("OBSound", &MM_Setting::OBSound)
        .field("sensitivity_label", &MM_Setting::sensitivity_label)
        .method("defaultsetting", &MM_Setting::defaultsetting, widget)
        .method("Sound", &MM_Setting::Sound, widget)
        .method("Music", &MM_Setting::Music, widget)
        .method("Quality", &MM_Setting::Quality, widget)
        .method("Auto_shoot", &MM_Setting::Auto_shoot, widget)
        .method("ValueChangeCheck", &MM_Setting::ValueChangeCheck, widget);
}

void MM_Setting::on_first_frame() {
    // The list is rebuilt from `OBSound` before `defaultsetting` runs, because that call already
    // sets volumes through it. Objects added under the root later are not in it.
    ObSound_no.clear();
    if (mf::SceneObject* root = OBSound.get())
        for (mf::SceneObject* o : root->descendants(true, true)) ObSound_no.emplace_back(o);
    // The state is shown first and the listeners join after, so showing it writes nothing.
    defaultsetting();
    // The listeners are held by the widgets, so they capture a handle and look the component up on
    // each call instead of keeping a raw `this`.
    const mf::Handle<MM_Setting> self(this);
    const auto bind = [&self](const mf::Handle<mf::Toggle>& t, void (MM_Setting::*fn)(bool)) {
        if (mf::Toggle* toggle = t.get())
            toggle->add_listener([self, fn](bool v) {
                if (MM_Setting* s = self.get()) (s->*fn)(v);
            });
    };
    bind(sound, &MM_Setting::Sound);
    bind(music, &MM_Setting::Music);
    bind(quality, &MM_Setting::Quality);
    bind(auto_shoot, &MM_Setting::Auto_shoot);
    // The slider's listener ignores the value it is given; `ValueChangeCheck` reads it from the
    // slider.
    if (mf::Slider* s = sensitivity.get())
        s->add_listener([self](float) {
            if (MM_Setting* m = self.get()) m->ValueChangeCheck();
        });
}

void MM_Setting::defaultsetting() {
    mf::SettingsStore& store = profile::store();
    // The sound key stands for the whole set: when it is missing all five settings get defaults,
    // and when it is there none of the others is checked.
    if (!store.has_key(keys::sound)) {
        profile::write_int(keys::sound, 1);
        profile::write_int(keys::music, 1);
        profile::write_int(keys::autoshoot, 1);
        profile::write_int(keys::lowquality, 1);
        profile::write_float(keys::sensivity, 1.0f);
    }
    // Has to come after the defaults are written and before the lines below, which read the `PP`
    // mirrors and not the store.
    menu_start::load_setting_mirrors(mf::world());
    show_state(sound, PP::IsSoundOn);
    set_effect_volumes(PP::IsSoundOn);
    show_state(music, PP::IsMusicOn);
    if (mf::AudioSource* m = bbmusic.get()) {
        // Music that is off is stopped here, while the toggle's handler pauses it. A track already
        // playing or paused is left as it is, so it does not start over.
        if (!PP::IsMusicOn) m->stop();
        else if (!m->is_playing() && !m->is_paused()) m->play();
    }
    show_state(auto_shoot, PP::AutoFire);
    show_state(quality, PP::IsQualityLow);
    set_quality(PP::IsQualityLow ? menu_start::kLowQualityLevel : menu_start::kHighQualityLevel);
    if (mf::Slider* s = sensitivity.get()) s->set_value(PP::Sensitivity);
    relabel();
}

void MM_Setting::set_effect_volumes(bool on) {
    for (const auto& h : ObSound_no) {
        mf::SceneObject* o = h.get();
        if (!o) continue;
        // An object named exactly "Fire" plays at 0.1 and the others at full volume. Off sets the
        // volume to 0 and does not stop the sources, so turning sound on again brings back
        // whatever is still playing.
        const float v = on ? (o->name() == "Fire" ? 0.1f : 1.f) : 0.f;
        for (mf::AudioSource* a : o->get_all<mf::AudioSource>()) a->volume = v;
    }
}

void MM_Setting::Sound(bool value) {
    // The toggle already holds the new value, so only its cover is changed.
    menu_ui::show(menu_ui::child(sound ? &sound->object() : nullptr, "Background"), !value);
    PP::IsSoundOn = value;
    profile::write_int(keys::sound, value ? 1 : 0);
    set_effect_volumes(value);
}

void MM_Setting::Music(bool value) {
    menu_ui::show(menu_ui::child(music ? &music->object() : nullptr, "Background"), !value);
    PP::IsMusicOn = value;
    // Saved before the source is looked up, so the choice is kept even when no music source is
    // set.
    profile::write_int(keys::music, value ? 1 : 0);
    mf::AudioSource* m = bbmusic.get();
    if (!m) return;
    // A paused track carries on where it was; only a stopped one starts over.
    // While the mission is paused the track waits for Resume.
    if (!value) m->pause();
    else if (PP::IsGamePause) return;
    else if (m->is_paused()) m->unpause();
    else if (!m->is_playing()) m->play();
}

void MM_Setting::Quality(bool value) {
    menu_ui::show(menu_ui::child(quality ? &quality->object() : nullptr, "Background"), !value);
    PP::IsQualityLow = value;
    profile::write_int(keys::lowquality, value ? 1 : 0);
    // The toggle picks 4 for low and 3 for high; the start-up load picks the other way round.
    set_quality(value ? menu_start::kHighQualityLevel : menu_start::kLowQualityLevel);
}

void MM_Setting::Auto_shoot(bool value) {
    menu_ui::show(menu_ui::child(auto_shoot ? &auto_shoot->object() : nullptr, "Background"), !value);
    PP::AutoFire = value;
    // Nothing else has to be applied: the mirror and the key are the whole effect here.
    profile::write_int(keys::autoshoot, value ? 1 : 0);
}

void MM_Setting::ValueChangeCheck() {
    const mf::Slider* s = sensitivity.get();
    if (!s) return;
    // The slider's raw value goes through `profile::sensitivity` with the limits and the default,
    // and that result is what gets stored.
    PP::Sensitivity = profile::sensitivity(s->value(), profile::kSensitivityMin, profile::kSensitivityMax,
                                           profile::kSensitivityDefault);
    profile::write_float(keys::sensivity, PP::Sensitivity);
    relabel();
}

void MM_Setting::relabel() {
    // Shows the stored mirror with one decimal, not the slider's own value: 0.87 reads "0.9".
    if (mf::Text* t = sensitivity_label.get()) t->text = fmt::format("{:.1f}", PP::Sensitivity);
}

}  // namespace game
