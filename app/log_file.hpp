#pragma once
// --log FILE: appends every log line to a file for as long as it lives.
#include <filesystem>
#include <fstream>
#include <string>

namespace mf::app {

class LogFile {
public:
    // Check is_open(); a file that cannot be opened records nothing.
    explicit LogFile(const std::filesystem::path& file);
    ~LogFile();
    LogFile(const LogFile&) = delete;
    LogFile& operator=(const LogFile&) = delete;

    bool is_open() const { return sink_id_ != 0; }

private:
    std::ofstream out_;
    int sink_id_ = 0;
};

}  // namespace mf::app
