#pragma once
// What the engine knows about an audio clip: its name, its length in seconds
// and, when it was decoded or synthesised, its samples. Headless runs only
// need the length; the OpenAL backend uploads the samples once per clip.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace mf {

// Interleaved signed 16-bit PCM.
struct ClipData {
    int sample_rate = 22050;
    int channels = 1;
    std::vector<std::int16_t> samples;

    std::size_t frames() const { return channels > 0 ? samples.size() / static_cast<std::size_t>(channels) : 0; }
    float length() const { return sample_rate > 0 ? static_cast<float>(frames()) / static_cast<float>(sample_rate) : 0.f; }
};

struct ClipInfo {
    std::string name;
    float length = 1.0f;
    std::shared_ptr<const ClipData> data;  // null for clips known only by length
};

}  // namespace mf
