#pragma once
// The log sink. Game debug lines are written verbatim (no level, no prefix);
// diagnostics carry the prefix of the layer that reports them, "[engine] " or
// "[game] ", so a reader (and a test) can tell who found the problem.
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
    // Writes "[engine] " + text; diagnostics also go to stderr unless quiet.
    void engine(std::string_view text);
    // Writes the engine line once per key for the life of the process (or until reset).
    void engine_once(std::string_view key, std::string_view text);
    // Writes "[game] " + text: the game's own authoring and run-time problems,
    // to stderr like the engine's.
    void game(std::string_view text);
    void game_once(std::string_view key, std::string_view text);

    // The last lines written (ring buffer), oldest first.
    std::vector<std::string> recent(std::size_t max_lines) const;

    // Extra sinks (a log file, a test capture). Returns an id for remove_sink.
    int add_sink(Sink sink);
    void remove_sink(int id);

    // Diagnostics of both layers; game lines go to stderr only when asked (verbose).
    void set_diagnostics_to_stderr(bool on) { diagnostics_to_stderr_ = on; }
    void set_game_to_stderr(bool on) { game_to_stderr_ = on; }
    void reset_once_keys();

private:
    void emit(std::string_view line, bool is_diagnostic);
    void diagnostic(std::string_view prefix, std::string_view text);
    // True the first time a key is seen.
    bool first_time(std::string_view key);

    std::deque<std::string> ring_;
    std::vector<std::pair<int, Sink>> sinks_;
    std::vector<std::string> once_keys_;
    int next_sink_ = 1;
    bool diagnostics_to_stderr_ = true;
    bool game_to_stderr_ = false;
};

// Game line, verbatim.
inline void log(std::string_view line) { Log::instance().write(line); }

template <class... A>
void log_engine(fmt::format_string<A...> f, A&&... args) {
    Log::instance().engine(fmt::format(f, std::forward<A>(args)...));
}

// Engine authoring errors: reported once per key.
inline void log_once(std::string_view key, std::string_view text) { Log::instance().engine_once(key, text); }

// The game's diagnostics, with the game's prefix.
template <class... A>
void log_game(fmt::format_string<A...> f, A&&... args) {
    Log::instance().game(fmt::format(f, std::forward<A>(args)...));
}
inline void log_game_once(std::string_view key, std::string_view text) { Log::instance().game_once(key, text); }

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
