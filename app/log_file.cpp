#include "app/log_file.hpp"

#include "engine/base/log.hpp"

namespace mf::app {

LogFile::LogFile(const std::filesystem::path& file) : out_(file, std::ios::app) {
    if (!out_) return;
    sink_id_ = Log::instance().add_sink([this](std::string_view line) {
        // Flushed per line so a crash keeps everything up to it.
        out_ << line << std::endl;
    });
}

LogFile::~LogFile() {
    if (sink_id_) Log::instance().remove_sink(sink_id_);
}

}  // namespace mf::app
