#pragma once
#include <filesystem>
// Clip lengths by name. Content registers the clips it uses; a name nobody
// registered still plays (one second long) so a missing entry is an authoring
// warning, not a silent scene.
#include <map>
#include <string>
#include <string_view>

#include "engine/audio/clip_info.hpp"

namespace mf {

class AudioClips {
public:
    static constexpr float default_length = 1.0f;

    // Refuses a length that is not a positive, finite number of seconds.
    bool add(std::string name, float length);
    bool contains(std::string_view name) const;
    // Unknown names get the default length and one warning per name.
    ClipInfo info(std::string_view name) const;
    std::size_t size() const { return lengths_.size(); }
    // Reads {"clips": {"name": seconds, ...}}; false with a message naming the
    // file and the entry on a problem (good entries are still added).
    bool load_table(const std::filesystem::path& file, std::string& error);

private:
    std::map<std::string, float, std::less<>> lengths_;
};

}  // namespace mf
