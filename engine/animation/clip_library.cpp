/*
 * Loads clips and controllers through one routine: clip() and controller() each hand load() their
 * own cache and parser. A controller fetches its clips through clip(), so controllers naming the
 * same path share one Clip. Both kinds record failures in the same map, keyed by path.
 */
#include "engine/animation/clip_library.hpp"

#include "engine/core/error.hpp"
#include "engine/scene/template.hpp"

namespace mf {

template <class T, class Parse>
std::shared_ptr<const T> ClipLibrary::load(std::map<std::string, std::shared_ptr<const T>, std::less<>>& cache,
                                           std::string_view path, std::string* error, Parse&& parse) {
    if (const auto it = cache.find(path); it != cache.end()) return it->second;
    if (const auto it = failures_.find(path); it != failures_.end()) {
        set_error(error, it->second);
        return nullptr;
    }
    std::string err;
    std::shared_ptr<const T> loaded;
    nlohmann::json doc;
    if (!TemplateCache::is_safe_path(path)) {
        err = std::string(path) + ": animation paths are relative paths inside the content directory";
    } else if (read_json_file(content_dir_ / std::string(path), doc, &err)) {
        loaded = parse(doc, &err);
    }
    // A refused path, an unreadable file and a rejected document all leave `loaded` null and are
    // recorded here.
    if (!loaded) {
        failures_.emplace(std::string(path), err);
        set_error(error, err);
        return nullptr;
    }
    cache.emplace(std::string(path), loaded);
    return loaded;
}

std::shared_ptr<const Clip> ClipLibrary::clip(std::string_view path, std::string* error) {
    return load(clips_, path, error,
                [path](const nlohmann::json& doc, std::string* err) { return parse_clip(doc, path, err); });
}

std::shared_ptr<const Controller> ClipLibrary::controller(std::string_view path, std::string* error) {
    // Runs while the controller is still being parsed, so load() is entered again for each clip. A
    // bad clip therefore records two failures: its own path and the controller's.
    const ClipLoader loader = [this](std::string_view clip_path, std::string* err) { return clip(clip_path, err); };
    return load(controllers_, path, error, [&](const nlohmann::json& doc, std::string* err) {
        return parse_controller(doc, path, loader, err);
    });
}

}  // namespace mf
