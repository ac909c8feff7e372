/*
 * Backs a settings panel with toggles for sound and music and steps for look sensitivity. Enabling
 * the panel loads the stored values into PlayerPref; each handler then changes the PlayerPref
 * field, writes it to the profile and calls relabel(), so the labels follow the record.
 */
#include "game/ui/QuickSettings.hpp"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "engine/audio/audio_source.hpp"
#include "engine/core/reflect.hpp"
#include "engine/ui/text.hpp"
#include "game/profile/PlayerPref.hpp"
#include "game/profile/Profile.hpp"
#include "game/profile/ProfileKeys.hpp"

namespace game {

using PP = PlayerPref;

void QuickSettings::reflect(mf::TypeBuilder<QuickSettings>& t) {
    constexpr unsigned widget = mf::expose_widget | mf::expose_message;
    t.field("sound_label", &QuickSettings::sound_label)
        .field("music_label", &QuickSettings::music_label)
        .field("sensitivity_label", &QuickSettings::sensitivity_label)
        .field("music", &QuickSettings::music)
        .method("ToggleSound", &QuickSettings::ToggleSound, widget)
        .method("ToggleMusic", &QuickSettings::ToggleMusic, widget)
        .method("SensitivityDown", &QuickSettings::SensitivityDown, widget)
        .method("SensitivityUp", &QuickSettings::SensitivityUp, widget);
}

// Both loads must come before relabel(), which prints the PlayerPref fields and not the stored
// values.
void QuickSettings::on_enable() {
    profile::load_audio_settings();
    profile::load_look_sensitivity();
    relabel();
}

void QuickSettings::ToggleSound() {
    PP::IsSoundOn = !PP::IsSoundOn;
    // Stored as 1 or 0 because load_audio_settings() takes only 1 as on.
    profile::write_int(keys::sound, PP::IsSoundOn ? 1 : 0);
    relabel();
}

void QuickSettings::ToggleMusic() {
    PP::IsMusicOn = !PP::IsMusicOn;
    profile::write_int(keys::music, PP::IsMusicOn ? 1 : 0);
    // Without a music source the setting is still flipped and saved; only the playback change is
    // skipped.
    if (mf::AudioSource* m = music.get()) {
        // Off pauses where it is; on carries on from there (or starts).
        if (!PP::IsMusicOn) m->pause();
        else if (m->is_paused()) m->unpause();
        else if (!m->is_playing()) m->play();
    }
    relabel();
}

void QuickSettings::SensitivityDown() { step_sensitivity(-sensitivity_step); }
void QuickSettings::SensitivityUp() { step_sensitivity(sensitivity_step); }

// Adds the delta, then rounds to the nearest multiple of the step. If the step were 0.5, going up
// from 1.3 would give 1.8, which snaps to 2.0.
void QuickSettings::step_sensitivity(float delta) {
    // Snapping to the step keeps an edited odd value on the steps from then on.
    const float snapped = std::round((PP::Sensitivity + delta) / sensitivity_step) * sensitivity_step;
    // Clamping comes last, so a step past either end stops at the limit and the stored value
    // passes the range check on the next load.
    PP::Sensitivity = std::clamp(snapped, profile::kSensitivityMin, profile::kSensitivityMax);
    profile::write_float(keys::sensivity, PP::Sensitivity);
    relabel();
}

void QuickSettings::relabel() {
    if (mf::Text* t = sound_label.get()) t->text = PP::IsSoundOn ? "Sound: on" : "Sound: off";
    if (mf::Text* t = music_label.get()) t->text = PP::IsMusicOn ? "Music: on" : "Music: off";
    // One decimal is shown, so changes smaller than 0.1 may not be visible in the label.
    if (mf::Text* t = sensitivity_label.get()) t->text = fmt::format("Look sensitivity {:.1f}", PP::Sensitivity);
}

}  // namespace game
