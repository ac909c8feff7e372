#pragma once
// Interface sounds: the click every button makes and the stings of the result
// panels. They come from one 2-D source that is kept across scene loads and
// ignores the world's volume (a pause or a result panel mutes the world), and
// they play only while the "sound" setting is on.
#include <string_view>

namespace game::ui_sound {

inline constexpr std::string_view click = "ui_click";

// Plays `clip` once; nothing when sound is off or the clip name is empty.
void play(std::string_view clip);

// Every button click plays `click`.
void install_click_feedback();

}  // namespace game::ui_sound
