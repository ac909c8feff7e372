#pragma once
// A small RIFF/WAVE reader and writer. Reads 16-bit PCM and 32-bit float,
// plain or WAVE_FORMAT_EXTENSIBLE (what OpenAL's wave writer emits), into
// 16-bit PCM; writes plain 16-bit PCM.
#include <cstddef>
#include <span>
#include <string>
#include <vector>

#include "engine/audio/clip_info.hpp"

namespace mf {

bool parse_wav(std::span<const std::byte> bytes, ClipData& out, std::string* error);
std::vector<std::byte> encode_wav(const ClipData& clip);

}  // namespace mf
