#pragma once
namespace mf {
// Registers the audio component types; the app calls it before loading content.
void register_audio_types();
}  // namespace mf
