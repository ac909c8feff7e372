#pragma once
// The settings screen: sound effects, music, low graphics quality and
// automatic fire toggles and the look-sensitivity slider. Each choice is
// written to its profile key and mirrored into the cross-scene record at
// once, where the rest of the game reads it. The menu and the mission's pause
// panel each carry one.
#include <vector>

#include "engine/core/component.hpp"

namespace mf {
class AudioSource;
class Slider;
class Text;
class Toggle;
}  // namespace mf

namespace game {

class MM_Setting : public mf::Component {
public:
    static constexpr const char* type_name = "MM_Setting";
    static void reflect(mf::TypeBuilder<MM_Setting>& t);

    mf::Handle<mf::Toggle> sound, music, quality, auto_shoot;
    mf::Handle<mf::Slider> sensitivity;
    mf::Handle<mf::AudioSource> bbmusic;
    mf::Handle<mf::SceneObject> OBSound;
    std::vector<mf::Handle<mf::SceneObject>> ObSound_no;
    // Shows the slider's value next to it.
    mf::Handle<mf::Text> sensitivity_label;

    void on_first_frame() override;

    void defaultsetting();
    void Sound(bool value);
    void Music(bool value);
    void Quality(bool value);
    void Auto_shoot(bool value);
    void ValueChangeCheck();

private:
    void set_effect_volumes(bool on);
    void relabel();
};

}  // namespace game
