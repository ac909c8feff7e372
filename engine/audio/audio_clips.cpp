/*
 * Fills a table of clips by name from length tables, sound recipes and WAV or Ogg files, and
 * answers lookups in it. A folder load sorts the files and passes each to the loader for its kind,
 * and those loaders end in one of the two add overloads. There unusable entries are refused and a
 * later entry replaces an earlier one of the same name, so load order decides which wins. Samples
 * are held through shared pointers to const data, so a replaced clip lives on while something
 * still holds it.
 */
#include "engine/audio/audio_clips.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "engine/audio/sound_recipe.hpp"
#include "engine/audio/wav.hpp"
#include "engine/core/error.hpp"
#include "engine/base/log.hpp"
#include "engine/scene/content_file.hpp"
#include "engine/scene/template.hpp"

#define STB_VORBIS_HEADER_ONLY
#include <stb_vorbis.h>

namespace mf {

namespace {

bool read_bytes(const std::filesystem::path& file, std::vector<std::byte>& out, std::string* error) {
    std::string bytes;
    if (!read_content_file(file, bytes, error, kMaxContentBinaryBytes)) return false;
    const auto* first = reinterpret_cast<const std::byte*>(bytes.data());
    out.assign(first, first + bytes.size());
    return true;
}

bool decode_ogg(const std::vector<std::byte>& bytes, ClipData& out) {
    int channels = 0;
    int rate = 0;
    short* raw = nullptr;
    // The decoder allocates the sample buffer itself and returns the frame count per channel, or a
    // negative number on failure. The unique_ptr below takes the buffer over at once, so each
    // return path frees it.
    const int frames = stb_vorbis_decode_memory(reinterpret_cast<const unsigned char*>(bytes.data()),
                                                static_cast<int>(bytes.size()), &channels, &rate, &raw);
    const std::unique_ptr<short, decltype(&std::free)> pcm(raw, &std::free);
    if (frames <= 0 || !pcm || channels < 1 || rate <= 0) return false;
    out.channels = channels;
    out.sample_rate = rate;
    // Samples are interleaved, so the count is frames times channels: 100 stereo frames give 200
    // samples.
    out.samples.assign(pcm.get(), pcm.get() + static_cast<std::size_t>(frames) * static_cast<std::size_t>(channels));
    return true;
}

// Puts the line break only between messages, so the joined text has no empty first line. A null
// target means the caller wants no messages.
void append_error(std::string* all, const std::string& one) {
    if (!all) return;
    if (!all->empty()) *all += '\n';
    *all += one;
}

}  // namespace

// The file is read before its extension is looked at, so an unreadable file reports the read error
// whatever its type. Extensions are matched exactly, in lower case.
bool decode_audio_file(const std::filesystem::path& file, ClipData& out, std::string* error) {
    std::vector<std::byte> bytes;
    if (!read_bytes(file, bytes, error)) return false;
    const std::string ext = file.extension().string();
    if (ext == ".wav") {
        std::string why;
        if (parse_wav(bytes, out, &why)) return true;
        set_error(error, file.string() + ": " + why);
        return false;
    }
    if (ext == ".ogg") {
        if (decode_ogg(bytes, out)) return true;
        set_error(error, file.string() + ": not a readable Ogg Vorbis file");
        return false;
    }
    set_error(error, file.string() + ": unknown audio file type (expected .wav or .ogg)");
    return false;
}

bool AudioClips::load_table(const std::filesystem::path& file, std::string* error) {
    nlohmann::json doc;
    if (!read_json_file(file, doc, error)) return false;
    if (!doc.is_object() || !doc.contains("clips") || !doc["clips"].is_object()) {
        set_error(error, file.string() + ": expected an object with a \"clips\" object");
        return false;
    }
    bool ok = true;
    for (const auto& [name, length] : doc["clips"].items()) {
        // The type test must come first, since converting a JSON string or object to float would
        // throw. A bad entry only clears ok, and the loop goes on to add the others.
        if (!length.is_number() || !add(name, length.get<float>())) {
            set_error(error, file.string() + ": clips." + name + ": expected a positive length in seconds");
            ok = false;
        }
    }
    return ok;
}

bool AudioClips::load_file(std::string name, const std::filesystem::path& file, std::string* error) {
    ClipData data;
    if (!decode_audio_file(file, data, error)) return false;
    if (!add(std::move(name), std::move(data))) {
        set_error(error, file.string() + ": no samples");
        return false;
    }
    return true;
}

bool AudioClips::load_recipes(const std::filesystem::path& file, std::string* error) {
    nlohmann::json doc;
    if (!read_json_file(file, doc, error)) return false;
    if (!doc.is_object() || !doc.contains("sounds") || !doc["sounds"].is_object()) {
        set_error(error, file.string() + ": expected an object with a \"sounds\" object");
        return false;
    }
    bool ok = true;
    for (const auto& [name, body] : doc["sounds"].items()) {
        SoundRecipe recipe;
        std::string problem;
        if (!parse_recipe(body, file.string() + ": sounds." + name, recipe, &problem)) {
            // One message is kept per bad recipe, and the remaining recipes are still synthesised.
            append_error(error, problem);
            ok = false;
            continue;
        }
        add(name, synthesize(recipe));
    }
    return ok;
}

bool AudioClips::load_folder(const std::filesystem::path& dir, std::string* error) {
    std::error_code ec;
    std::vector<std::filesystem::path> files;
    // If the folder cannot be opened, the iterator starts at its end and the loop does nothing;
    // the error code is reported below. Subfolders are not entered.
    for (const auto& entry : std::filesystem::directory_iterator(dir, ec))
        if (entry.is_regular_file()) files.push_back(entry.path());
    if (ec) {
        set_error(error, dir.string() + ": " + ec.message());
        return false;
    }
    // clips.json first, so a clip with samples always wins over a bare length.
    const auto is_table = [](const std::filesystem::path& f) { return f.filename() == "clips.json"; };
    // Directory order is unspecified, so sorting makes the winner among equal names repeatable.
    // For hit.ogg and hit.wav, both named hit, the .wav sorts later and replaces the other.
    std::sort(files.begin(), files.end(), [&](const auto& a, const auto& b) {
        return is_table(a) != is_table(b) ? is_table(a) : a < b;
    });
    bool ok = true;
    for (const auto& file : files) {
        const std::string ext = file.extension().string();
        std::string problem;
        bool loaded = true;
        // The document is parsed here just to choose the loader, which reads the file again. A
        // file with both keys goes to load_recipes, and its "clips" table is not read.
        if (ext == ".json") {
            nlohmann::json doc;
            if (!read_json_file(file, doc, &problem)) loaded = false;
            else if (doc.is_object() && doc.contains("sounds")) loaded = load_recipes(file, &problem);
            else loaded = load_table(file, &problem);
        } else if (ext == ".wav" || ext == ".ogg") {
            loaded = load_file(file.stem().string(), file, &problem);
        }
        // Files with other extensions leave loaded true, so they are passed over without an error.
        if (!loaded) {
            append_error(error, problem);
            ok = false;
        }
    }
    return ok;
}

bool AudioClips::add(std::string name, float length) {
    // The finite test is what catches NaN, because NaN <= 0 is false.
    if (!std::isfinite(length) || length <= 0) {
        log_engine("audio clip '{}': length {} refused; it must be positive", name, length);
        return false;
    }
    clips_.insert_or_assign(std::move(name), Entry{length, nullptr});
    return true;
}

bool AudioClips::add(std::string name, ClipData data) {
    if (data.frames() == 0 || data.sample_rate <= 0) {
        log_engine("audio clip '{}': no samples; refused", name);
        return false;
    }
    // Taken before the samples are moved into the entry on the next line.
    const float length = data.length();
    clips_.insert_or_assign(std::move(name), Entry{length, std::make_shared<const ClipData>(std::move(data))});
    return true;
}

bool AudioClips::contains(std::string_view name) const { return clips_.find(name) != clips_.end(); }

// An unknown name is answered but not inserted, so contains stays false for it and a later add
// takes effect on the next lookup.
ClipInfo AudioClips::info(std::string_view name) const {
    if (const auto it = clips_.find(name); it != clips_.end()) return {it->first, it->second.length, it->second.data};
    log_once(fmt::format("audio-clip:{}", name),
             fmt::format("audio clip '{}' is not registered; it plays as {} s", name, default_length));
    return {std::string(name), default_length, nullptr};
}

std::shared_ptr<const ClipData> AudioClips::data(std::string_view name) const {
    const auto it = clips_.find(name);
    return it == clips_.end() ? nullptr : it->second.data;
}

}  // namespace mf
