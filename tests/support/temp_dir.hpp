#pragma once
// Scratch directories for tests: one per object, gone with everything in it
// when the object goes.
#include <filesystem>
#include <string_view>

namespace mf::test {

class TempDir {
public:
    // `tag` only makes the name readable when a run leaves one behind.
    explicit TempDir(std::string_view tag = "test");
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::filesystem::path& relative) const { return path_ / relative; }
    // Writes a file under the directory, creating parent directories; returns its path.
    std::filesystem::path write(const std::filesystem::path& relative, std::string_view text) const;
    // Creates a (possibly nested) directory under this one; returns its path.
    std::filesystem::path make_dir(const std::filesystem::path& relative) const;

private:
    std::filesystem::path path_;
};

}  // namespace mf::test
