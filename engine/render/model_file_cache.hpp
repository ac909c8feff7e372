#pragma once
// Model files (composed and skinned) are read once per process: each path's
// parsed definition, or its load error, is kept and handed out again.
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/core/error.hpp"
#include "engine/scene/template.hpp"

namespace mf {

// `parse(path, doc, error)` builds the definition or returns nullptr with the error set.
template <class Def, class Parse>
std::shared_ptr<const Def> load_model_file(const std::filesystem::path& content_dir, std::string_view path,
                                           std::string* error, Parse parse) {
    struct Entry {
        std::shared_ptr<const Def> model;
        std::string error;
    };
    static std::map<std::string, Entry, std::less<>> cache;
    if (!TemplateCache::is_safe_path(path)) {
        set_error(error, fmt::format("{}: \"model\" must be a relative path inside the content directory", path));
        return nullptr;
    }
    const std::string key = (content_dir / std::string(path)).lexically_normal().string();
    if (const auto it = cache.find(key); it != cache.end()) {
        set_error(error, it->second.error);
        return it->second.model;
    }
    Entry e;
    nlohmann::json doc;
    if (read_json_file(content_dir / std::string(path), doc, &e.error)) e.model = parse(path, doc, &e.error);
    set_error(error, e.error);
    return cache.emplace(key, std::move(e)).first->second.model;
}

}  // namespace mf
