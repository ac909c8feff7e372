#pragma once
// The menu scene's stand-in until the real level select lands: one button
// that starts the first mission the way a level button does.
#include "engine/audio/audio_source.hpp"
#include "engine/core/component.hpp"

namespace game {

class MenuPlaceholder : public mf::Component {
public:
    static constexpr const char* type_name = "MenuPlaceholder";
    static void reflect(mf::TypeBuilder<MenuPlaceholder>& t);

    mf::Handle<mf::AudioSource> music;  // the menu music, started when the "music" setting allows

    // The menu is where the settings reach the cross-scene record.
    void on_first_frame() override;
    void PlayMission1();
};

}  // namespace game
