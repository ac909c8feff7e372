#pragma once
// Sound recipes: clips made from a few lines of JSON instead of shipped audio.
// A recipe layers parts; each part is an oscillator or a noise source with an
// ADSR envelope, an optional pitch sweep, one-pole filters and a delay. The
// result is mono 16-bit PCM and the same recipe always gives the same samples
// (noise is seeded), so tests and replays hear exactly the same thing.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/audio/clip_info.hpp"

namespace mf {

enum class Wave { sine, square, saw, triangle, white_noise, pink_noise };

struct Envelope {
    float attack = 0.002f;  // seconds to full level
    float decay = 0;        // seconds from full level down to sustain
    float sustain = 1;      // level held until the release starts
    float release = 0.01f;  // seconds to silence, ending with the part
};

struct SoundPart {
    Wave wave = Wave::sine;
    float freq = 440;       // Hz at the start (oscillators only)
    float freq_end = 0;     // Hz at the end; 0 keeps the start pitch
    float duty = 0.5f;      // square waves
    float gain = 1;
    float delay = 0;        // seconds from the clip start
    float duration = 0.25f; // seconds, release included
    Envelope envelope;
    float lowpass = 0;      // cutoff Hz; 0 = off
    float lowpass_end = 0;  // cutoff at the end; 0 keeps it
    float highpass = 0;
    float highpass_end = 0;
    float tremolo_rate = 0;  // Hz
    float tremolo_depth = 0; // 0-1
    float vibrato_rate = 0;  // Hz
    float vibrato_depth = 0; // semitones
};

struct SoundRecipe {
    int sample_rate = 22050;
    float gain = 1;
    float length = 0;  // seconds; 0 = the end of the last part
    std::uint32_t seed = 1;
    std::vector<SoundPart> parts;

    float total_length() const;
};

// Reads one recipe; on a problem, `error` names `where` and the field.
bool parse_recipe(const nlohmann::json& doc, std::string_view where, SoundRecipe& out, std::string* error);
ClipData synthesize(const SoundRecipe& recipe);

}  // namespace mf
