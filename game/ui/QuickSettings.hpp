#pragma once
// The settings a running mission offers: sound, music and look sensitivity.
// Each button flips or steps its setting, writes the profile key and the
// cross-scene mirror the rest of the game reads, and relabels itself.
#include "engine/core/component.hpp"

namespace mf {
class AudioSource;
class Text;
}  // namespace mf

namespace game {

class QuickSettings : public mf::Component {
public:
    static constexpr const char* type_name = "QuickSettings";
    static void reflect(mf::TypeBuilder<QuickSettings>& t);

    static constexpr float sensitivity_step = 0.5f;

    mf::Handle<mf::Text> sound_label;
    mf::Handle<mf::Text> music_label;
    mf::Handle<mf::Text> sensitivity_label;
    mf::Handle<mf::AudioSource> music;  // the music the "music" setting starts and pauses

    // The panel shows what the profile holds each time it opens.
    void on_enable() override;

    void ToggleSound();
    void ToggleMusic();
    void SensitivityDown();
    void SensitivityUp();

private:
    void step_sensitivity(float delta);
    void relabel();
};

}  // namespace game
