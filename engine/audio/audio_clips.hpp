#pragma once
// The clips a world can play, by name. A clip is known by its length (from
// the clips.json table) or by its samples (a WAV or Ogg file, or a sound
// recipe), decoded once and shared by every voice. A name nobody registered
// still plays (one second long, silent) so a missing entry is an authoring
// warning, not a silent scene.
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "engine/audio/clip_info.hpp"

namespace mf {

class AudioClips {
public:
    static constexpr float default_length = 1.0f;

    // Refuses a length that is not a positive, finite number of seconds.
    // Samples registered under the name before are dropped.
    bool add(std::string name, float length);
    // The length comes from the samples; refuses an empty clip.
    bool add(std::string name, ClipData data);
    bool contains(std::string_view name) const;
    // Unknown names get the default length and one warning per name.
    ClipInfo info(std::string_view name) const;
    // Null when the clip has no samples (or is unknown).
    std::shared_ptr<const ClipData> data(std::string_view name) const;
    std::size_t size() const { return clips_.size(); }

    // Reads {"clips": {"name": seconds, ...}}; false with a message naming the
    // file and the entry on a problem (good entries are still added).
    bool load_table(const std::filesystem::path& file, std::string* error);
    // Decodes a .wav or .ogg file.
    bool load_file(std::string name, const std::filesystem::path& file, std::string* error);
    // Reads {"sounds": {"name": recipe, ...}} and synthesises each recipe.
    bool load_recipes(const std::filesystem::path& file, std::string* error);
    // Everything in a sounds folder, in name order: *.json files with a
    // "clips" table or "sounds" recipes, and *.wav / *.ogg files named by
    // their stem. Problems are joined into `error`, one per line; the rest
    // still loads.
    bool load_folder(const std::filesystem::path& dir, std::string* error);

private:
    struct Entry {
        float length = default_length;
        std::shared_ptr<const ClipData> data;
    };
    std::map<std::string, Entry, std::less<>> clips_;
};

// Decodes WAV (16-bit PCM or float) and Ogg Vorbis files by extension.
bool decode_audio_file(const std::filesystem::path& file, ClipData& out, std::string* error);

}  // namespace mf
