#pragma once
// One playing instance of a clip: the main voice of a source or a one-shot.
#include <cstdint>
#include <string>

#include "engine/audio/clip_info.hpp"

namespace mf {

struct Voice {
    std::uint64_t id = 0;  // unique per start, so a backend can tell a restart from the same voice
    std::string clip;
    double length = 1;
    double position = 0;  // seconds into the clip
    float volume_scale = 1;

    // A voice played backwards (negative pitch) starts at the end of its clip.
    static Voice start(const ClipInfo& info, float pitch, float volume_scale = 1);

    // Moves the position by dt × pitch. Returns false when the voice ran off
    // either end without looping; a looping voice wraps instead.
    bool advance(double dt, float pitch, bool loop);
};

}  // namespace mf
