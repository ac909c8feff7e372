// Scratch directories: named by tag, process and a counter, so parallel test
// processes and repeated fixtures never share one.
#include "support/temp_dir.hpp"

#include <unistd.h>

#include <atomic>
#include <fstream>
#include <string>

namespace mf::test {

namespace fs = std::filesystem;

TempDir::TempDir(std::string_view tag) {
    static std::atomic<int> counter{0};
    path_ = fs::temp_directory_path() /
            ("mf_" + std::string(tag) + "_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
    fs::remove_all(path_);
    fs::create_directories(path_);
}

TempDir::~TempDir() {
    std::error_code ec;
    fs::remove_all(path_, ec);
}

fs::path TempDir::write(const fs::path& relative, std::string_view text) const {
    const fs::path file = path_ / relative;
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
    return file;
}

fs::path TempDir::make_dir(const fs::path& relative) const {
    const fs::path dir = path_ / relative;
    fs::create_directories(dir);
    return dir;
}

}  // namespace mf::test
