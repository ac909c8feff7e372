#pragma once
// What the engine knows about an audio clip. Until the OpenAL backend decodes
// real files, a clip is just its name and its length in seconds.
#include <string>

namespace mf {

struct ClipInfo {
    std::string name;
    float length = 1.0f;
};

}  // namespace mf
