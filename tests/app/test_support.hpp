#pragma once
// Helpers for tests that run the executable or need scratch directories.
#include <filesystem>
#include <string>
#include <vector>

namespace mf::test {

// A fresh directory, removed with everything in it when the object goes.
class TempDir {
public:
    explicit TempDir(std::string_view tag);
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }
    // Writes a file under the directory, creating parent directories.
    void write(const std::filesystem::path& relative, std::string_view text) const;

private:
    std::filesystem::path path_;
};

struct ProcessResult {
    int exit_status = -1;  // -1 when the process did not exit normally
    std::string out;
    std::string err;
};

// Spawns argv[0] (a path, no shell) with stdin on /dev/null and collects
// stdout and stderr until it exits. `env` entries ("NAME=value") replace or
// add to the test's own environment for the child.
ProcessResult run_process(const std::vector<std::string>& argv, const std::vector<std::string>& env = {});

}  // namespace mf::test
