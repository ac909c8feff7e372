#pragma once
// Templates: object trees stored as JSON under content/, parsed once and
// instantiated any number of times.
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/scene/content_file.hpp"

namespace mf {

class Template {
public:
    Template(std::string path, nlohmann::json root) : path_(std::move(path)), root_(std::move(root)) {}
    // Content-relative path, e.g. "templates/pain_fade.json".
    const std::string& path() const { return path_; }
    // The root object node.
    const nlohmann::json& root() const { return root_; }

private:
    std::string path_;
    nlohmann::json root_;
};

// Loads templates by content-relative path and keeps them for the process.
class TemplateCache {
public:
    explicit TemplateCache(std::filesystem::path content_dir) : content_dir_(std::move(content_dir)) {}
    // nullptr (and `error` set) when the file is missing, is not JSON or has no "root" object.
    std::shared_ptr<const Template> load(std::string_view path, std::string* error = nullptr);
    const std::filesystem::path& content_dir() const { return content_dir_; }
    // Content paths are plain relative paths inside the content directory.
    static bool is_safe_path(std::string_view path);

private:
    std::filesystem::path content_dir_;
    std::map<std::string, std::shared_ptr<const Template>, std::less<>> cache_;
    std::map<std::string, std::string, std::less<>> failures_;
};

}  // namespace mf
