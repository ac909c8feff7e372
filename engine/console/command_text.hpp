#pragma once
// Text handling for console lines: words, quotes, comments, scripts, argument
// values and how values are printed back. Kept apart from Console so the
// parsing rules can be tested on their own.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/value.hpp"

namespace mf::console_text {

struct Word {
    std::string text;      // quotes removed, escapes applied
    bool quoted = false;   // the word was written as "..."
    bool unterminated = false;  // a quote opened and the line ended first
    std::size_t end = 0;   // offset just past the word in the source line
};

std::string_view trim(std::string_view s);

// Blanks separate words; "double quotes" make one word (\" and \\ inside).
// An unterminated quote runs to the end of the line.
std::vector<Word> split_words(std::string_view line);

// The raw text after the first n words, trimmed. Commands whose last operand
// may hold blanks (JSON values, keys, object names) read it from here.
std::string_view tail_after(std::string_view line, std::size_t n_words);

// Cuts a '#' comment: a '#' outside quotes that starts a word.
std::string_view strip_comment(std::string_view line);

// One entry per command: split on ';' and newlines outside quotes, comments
// removed, blank commands dropped.
std::vector<std::string> split_script(std::string_view script);

std::optional<int> parse_int(std::string_view s);
std::optional<float> parse_float(std::string_view s);
std::optional<bool> parse_bool(std::string_view s);
// Nothing a tester places or probes lies this far out; beyond it float
// positions lose the centimetres physics and navigation work in.
inline constexpr float kMaxCoordinate = 1e5f;
// A float that is finite and within +-kMaxCoordinate.
std::optional<float> parse_coordinate(std::string_view s);
// A layer mask: an int (-1 is every layer) or an unsigned 32-bit number.
std::optional<std::uint32_t> parse_mask_bits(std::string_view s);
// The whole text is a single "quoted string".
std::optional<std::string> parse_quoted(std::string_view s);

// A call argument: int, float (has a '.'), true/false, "quoted string", or a
// bare word taken as a string. Empty text is no argument (monostate).
Value parse_arg(std::string_view s);

// Floats are stored as float but JSON carries doubles: re-spell every float
// in its shortest float form so 0.1f prints as 0.1, not 0.10000000149011612.
nlohmann::json tidy_floats(nlohmann::json j);

// One line for a query: compact JSON, but a plain string prints raw.
std::string format_value(const nlohmann::json& j);

}  // namespace mf::console_text
