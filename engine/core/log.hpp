#pragma once
// The log sink. Game debug lines are written verbatim (no level, no prefix);
// engine diagnostics carry the "[engine] " prefix so tests can tell them apart.
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>

namespace mf {

class Log {
public:
    using Sink = std::function<void(std::string_view line)>;

    static Log& instance();

    // Writes one line verbatim.
    void write(std::string_view line);
    // Writes "[engine] " + text; engine diagnostics also go to stderr unless quiet.
    void engine(std::string_view text);
    // Writes the engine line once per key for the life of the process (or until reset).
    void engine_once(std::string_view key, std::string_view text);

    // The last lines written (ring buffer), oldest first.
    std::vector<std::string> recent(std::size_t max_lines) const;

    // Extra sinks (a log file, a test capture). Returns an id for remove_sink.
    int add_sink(Sink sink);
    void remove_sink(int id);

    void set_engine_to_stderr(bool on) { engine_to_stderr_ = on; }
    void set_game_to_stderr(bool on) { game_to_stderr_ = on; }
    void reset_once_keys();

private:
    void emit(std::string_view line, bool is_engine);

    std::deque<std::string> ring_;
    std::vector<std::pair<int, Sink>> sinks_;
    std::vector<std::string> once_keys_;
    int next_sink_ = 1;
    bool engine_to_stderr_ = true;
    bool game_to_stderr_ = false;
};

// Game line, verbatim.
inline void log(std::string_view line) { Log::instance().write(line); }

template <class... A>
void log_engine(fmt::format_string<A...> f, A&&... args) {
    Log::instance().engine(fmt::format(f, std::forward<A>(args)...));
}

// Authoring errors: reported once per key.
inline void log_once(std::string_view key, std::string_view text) { Log::instance().engine_once(key, text); }

// Collects every line written while alive (tests).
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<std::string>& lines() const { return lines_; }
    bool contains(std::string_view needle) const;
    std::size_t count(std::string_view needle) const;
    void clear() { lines_.clear(); }

private:
    std::vector<std::string> lines_;
    int id_ = 0;
};

}  // namespace mf
