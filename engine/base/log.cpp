// The log sink: the recent-line ring, extra sinks, stderr and once-per-key diagnostics.
#include "engine/base/log.hpp"

#include <algorithm>
#include <cstdio>

namespace mf {

namespace {
constexpr std::size_t kRingSize = 512;
}

Log& Log::instance() {
    static Log log;
    return log;
}

// The ring is updated before the sinks run, so a sink that calls recent() already finds this line
// there.
void Log::emit(std::string_view line, bool is_diagnostic) {
    ring_.emplace_back(line);
    if (ring_.size() > kRingSize) ring_.pop_front();
    if (is_diagnostic ? diagnostics_to_stderr_ : game_to_stderr_) {
        std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
    }
    // Copy: a sink may add or remove sinks.
    const auto sinks = sinks_;
    // Because of the copy, a sink removed by an earlier one still gets this line, and a sink added
    // meanwhile starts with the next.
    for (const auto& [id, sink] : sinks) sink(line);
}

void Log::write(std::string_view line) { emit(line, false); }

void Log::diagnostic(std::string_view prefix, std::string_view text) {
    std::string line(prefix);
    line += text;
    emit(line, true);
}

// Engine and game share one key list, so a key used by engine_once also silences game_once until
// reset_once_keys.
bool Log::first_time(std::string_view key) {
    if (std::find(once_keys_.begin(), once_keys_.end(), key) != once_keys_.end()) return false;
    once_keys_.emplace_back(key);
    return true;
}

void Log::engine(std::string_view text) { diagnostic("[engine] ", text); }

void Log::engine_once(std::string_view key, std::string_view text) {
    if (first_time(key)) engine(text);
}

void Log::game(std::string_view text) { diagnostic("[game] ", text); }

void Log::game_once(std::string_view key, std::string_view text) {
    if (first_time(key)) game(text);
}

void Log::reset_once_keys() { once_keys_.clear(); }

std::vector<std::string> Log::recent(std::size_t max_lines) const {
    // Limits the request to what the ring holds, so the iterator below can't move before its
    // start; asking for 600 lines gives 512 at most.
    const std::size_t n = std::min(max_lines, ring_.size());
    return {ring_.end() - static_cast<std::ptrdiff_t>(n), ring_.end()};
}

int Log::add_sink(Sink sink) {
    const int id = next_sink_++;
    sinks_.emplace_back(id, std::move(sink));
    return id;
}

void Log::remove_sink(int id) {
    std::erase_if(sinks_, [id](const auto& s) { return s.first == id; });
}

// The sink holds `this`, so the capture must stay at one address and the destructor must
// unregister it.
LogCapture::LogCapture() {
    id_ = Log::instance().add_sink([this](std::string_view line) { lines_.emplace_back(line); });
}

LogCapture::~LogCapture() { Log::instance().remove_sink(id_); }

bool LogCapture::contains(std::string_view needle) const { return count(needle) > 0; }

// Counts matching lines, not matches: a line holding the needle twice adds one, and an empty
// needle matches every line.
std::size_t LogCapture::count(std::string_view needle) const {
    return static_cast<std::size_t>(std::count_if(lines_.begin(), lines_.end(), [&](const std::string& l) {
        return l.find(needle) != std::string::npos;
    }));
}

}  // namespace mf
