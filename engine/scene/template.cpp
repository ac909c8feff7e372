/*
 * Turns template paths into parsed templates and remembers every outcome. A load looks in the
 * parsed templates first, then in the recorded failures, and touches the disk only when both miss.
 * Callers share one immutable template per path.
 */
#include "engine/scene/template.hpp"

#include "engine/base/log.hpp"

namespace mf {

bool TemplateCache::is_safe_path(std::string_view path) {
    if (path.empty() || path.front() == '/' || path.find('\\') != std::string_view::npos) return false;
    const std::filesystem::path p{std::string(path)};
    // Whole path components are compared, so "a/../b.json" is refused while "a..b/c.json" passes.
    for (const auto& part : p)
        if (part == "..") return false;
    return true;
}

std::shared_ptr<const Template> TemplateCache::load(std::string_view path, std::string* error) {
    if (const auto it = cache_.find(path); it != cache_.end()) return it->second;
    if (const auto it = failures_.find(path); it != failures_.end()) {
        if (error) *error = it->second;
        return nullptr;
    }
    std::string err;
    nlohmann::json doc;
    if (!is_safe_path(path)) {
        err = std::string(path) + ": template paths are relative paths inside the content directory";
    } else if (read_json_file(content_dir_ / std::string(path), doc, &err)) {
        if (!doc.is_object() || !doc.contains("root") || !doc["root"].is_object()) {
            err = std::string(path) + ": a template file is an object with a \"root\" object";
        } else {
            auto tpl = std::make_shared<const Template>(std::string(path), doc["root"]);
            cache_.emplace(std::string(path), tpl);
            return tpl;
        }
    }
    // Failures stick for the cache's lifetime: a file repaired later still yields the first
    // message.
    failures_.emplace(std::string(path), err);
    if (error) *error = err;
    return nullptr;
}

}  // namespace mf
