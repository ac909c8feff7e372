/*
 * Hands AudioSource, the only type listed, to the register_type template.
 */
#include "engine/audio/audio_types.hpp"

#include "engine/audio/audio_source.hpp"

namespace mf {

void register_audio_types() { register_type<AudioSource>(); }

}  // namespace mf
