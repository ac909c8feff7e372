#pragma once
// Loads clips and controllers by content path and keeps them for the life of
// the world; a file that failed is not read again and reports the same error.
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "engine/animation/clip.hpp"
#include "engine/animation/controller.hpp"

namespace mf {

class ClipLibrary {
public:
    explicit ClipLibrary(std::filesystem::path content_dir) : content_dir_(std::move(content_dir)) {}

    // nullptr with `error` set when the path is unsafe, the file is missing or
    // not JSON, or the clip does not validate.
    std::shared_ptr<const Clip> clip(std::string_view path, std::string* error = nullptr);
    std::shared_ptr<const Controller> controller(std::string_view path, std::string* error = nullptr);

    const std::filesystem::path& content_dir() const { return content_dir_; }
    std::size_t clip_count() const { return clips_.size(); }

private:
    template <class T, class Parse>
    std::shared_ptr<const T> load(std::map<std::string, std::shared_ptr<const T>, std::less<>>& cache,
                                  std::string_view path, std::string* error, Parse&& parse);

    std::filesystem::path content_dir_;
    std::map<std::string, std::shared_ptr<const Clip>, std::less<>> clips_;
    std::map<std::string, std::shared_ptr<const Controller>, std::less<>> controllers_;
    std::map<std::string, std::string, std::less<>> failures_;
};

}  // namespace mf
