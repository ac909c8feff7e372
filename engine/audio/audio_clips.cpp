#include "engine/audio/audio_clips.hpp"

#include <cmath>

#include "engine/core/log.hpp"

#include "engine/scene/template.hpp"

namespace mf {

bool AudioClips::load_table(const std::filesystem::path& file, std::string& error) {
    nlohmann::json doc;
    if (!read_json_file(file, doc, error)) return false;
    if (!doc.is_object() || !doc.contains("clips") || !doc["clips"].is_object()) {
        error = file.string() + ": expected an object with a \"clips\" object";
        return false;
    }
    bool ok = true;
    for (const auto& [name, length] : doc["clips"].items()) {
        if (!length.is_number() || !add(name, length.get<float>())) {
            error = file.string() + ": clips." + name + ": expected a positive length in seconds";
            ok = false;
        }
    }
    return ok;
}


bool AudioClips::add(std::string name, float length) {
    if (!std::isfinite(length) || length <= 0) {
        log_engine("audio clip '{}': length {} refused; it must be positive", name, length);
        return false;
    }
    lengths_.insert_or_assign(std::move(name), length);
    return true;
}

bool AudioClips::contains(std::string_view name) const { return lengths_.find(name) != lengths_.end(); }

ClipInfo AudioClips::info(std::string_view name) const {
    if (const auto it = lengths_.find(name); it != lengths_.end()) return {it->first, it->second};
    log_once(fmt::format("audio-clip:{}", name),
             fmt::format("audio clip '{}' is not registered; it plays as {} s", name, default_length));
    return {std::string(name), default_length};
}

}  // namespace mf
