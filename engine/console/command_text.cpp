/*
 * Turns console text into commands, words and values, and values back into text. split_script cuts
 * a script into command strings, and strip_comment cleans a single line. split_words then notes
 * where each word ends in the source, which lets tail_after return the raw text with its quotes
 * intact. The number parsers accept a text only when all of it is used up. Nothing here keeps
 * state, and the returned string views point into the caller's text, which must outlive them.
 */
#include "engine/console/command_text.hpp"

#include <charconv>
#include <cmath>

#include "engine/math/format.hpp"

namespace mf::console_text {

namespace {

// Newline is not a blank here: trim and split_words test for it separately, and split_script ends
// a command at it.
bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// Reads a quoted word starting at s[i] == '"'; returns the offset past it.
std::size_t read_quoted(std::string_view s, std::size_t i, Word& w) {
    w.quoted = true;
    ++i;
    while (i < s.size()) {
        const char c = s[i];
        if (c == '\\' && i + 1 < s.size() && (s[i + 1] == '"' || s[i + 1] == '\\')) {
            w.text += s[i + 1];
            i += 2;
            continue;
        }
        // The word ends at the closing quote even with no blank after it, so "a"b is read as two
        // words, a and b.
        if (c == '"') return i + 1;
        w.text += c;
        ++i;
    }
    w.unterminated = true;
    return i;
}

}  // namespace

std::string_view trim(std::string_view s) {
    while (!s.empty() && (is_blank(s.front()) || s.front() == '\n')) s.remove_prefix(1);
    while (!s.empty() && (is_blank(s.back()) || s.back() == '\n')) s.remove_suffix(1);
    return s;
}

std::vector<Word> split_words(std::string_view line) {
    std::vector<Word> words;
    std::size_t i = 0;
    while (true) {
        while (i < line.size() && (is_blank(line[i]) || line[i] == '\n')) ++i;
        if (i >= line.size()) break;
        Word w;
        if (line[i] == '"') {
            i = read_quoted(line, i, w);
        } else {
            // A quote inside a bare word is an ordinary character: a"b c" gives the words a"b and
            // c".
            const std::size_t start = i;
            while (i < line.size() && !is_blank(line[i]) && line[i] != '\n') ++i;
            w.text = std::string(line.substr(start, i - start));
        }
        w.end = i;
        words.push_back(std::move(w));
    }
    return words;
}

// Gives an empty view when there are no more than n_words words. For `pref  a = b` and 1 it
// returns `a = b`.
std::string_view tail_after(std::string_view line, std::size_t n_words) {
    if (n_words == 0) return trim(line);
    const std::vector<Word> words = split_words(line);
    if (words.size() <= n_words) return {};
    return trim(line.substr(words[n_words - 1].end));
}

std::string_view strip_comment(std::string_view line) {
    bool in_quote = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (in_quote) {
            // Skipping the escaped character keeps \" from closing the quote.
            if (c == '\\' && i + 1 < line.size()) ++i;
            else if (c == '"') in_quote = false;
            continue;
        }
        if (c == '"') in_quote = true;
        else if (c == '#' && (i == 0 || is_blank(line[i - 1]))) return line.substr(0, i);
    }
    return line;
}

std::vector<std::string> split_script(std::string_view script) {
    std::vector<std::string> out;
    std::string cur;
    // Trims what has been gathered, stores it unless it is blank, and starts the next command.
    const auto flush = [&] {
        const std::string_view t = trim(cur);
        if (!t.empty()) out.emplace_back(t);
        cur.clear();
    };
    bool in_quote = false;
    for (std::size_t i = 0; i < script.size(); ++i) {
        const char c = script[i];
        if (c == '\n') {  // a line always ends its command, even inside an unclosed quote
            in_quote = false;
            flush();
            continue;
        }
        if (in_quote) {
            // Quotes and escapes are copied as written, since split_words decodes them later. An
            // escaped pair is taken together so \" does not end the quote, but a newline after a
            // backslash is left for the branch above.
            cur += c;
            if (c == '\\' && i + 1 < script.size() && script[i + 1] != '\n') cur += script[++i];
            else if (c == '"') in_quote = false;
            continue;
        }
        // The skip stops just before the newline, so the next round still ends the command. A ';'
        // inside the comment is skipped with it.
        if (c == '#' && (cur.empty() || is_blank(cur.back()))) {
            while (i + 1 < script.size() && script[i + 1] != '\n') ++i;
            continue;
        }
        if (c == ';') {
            flush();
            continue;
        }
        if (c == '"') in_quote = true;
        cur += c;
    }
    flush();
    return out;
}

// Blanks, a leading '+', trailing characters as in 12x, and values that overflow an int all give
// nullopt.
std::optional<int> parse_int(std::string_view s) {
    int v = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (s.empty() || ec != std::errc{} || end != s.data() + s.size()) return std::nullopt;
    return v;
}

std::optional<float> parse_float(std::string_view s) {
    float v = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (s.empty() || ec != std::errc{} || end != s.data() + s.size()) return std::nullopt;
    return v;
}

std::optional<float> parse_coordinate(std::string_view s) {
    const auto v = parse_float(s);
    // from_chars accepts "inf" and "nan", so a successful parse may still not be finite.
    if (!v || !std::isfinite(*v) || std::abs(*v) > kMaxCoordinate) return std::nullopt;
    return v;
}

std::optional<std::uint32_t> parse_mask_bits(std::string_view s) {
    // The signed parse goes first so that -1 becomes 0xFFFFFFFF; 4294967295 overflows an int and
    // is picked up by the unsigned parse below.
    if (const auto i = parse_int(s)) return static_cast<std::uint32_t>(*i);
    std::uint32_t u = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), u);
    if (s.empty() || ec != std::errc{} || end != s.data() + s.size()) return std::nullopt;
    return u;
}

std::optional<bool> parse_bool(std::string_view s) {
    if (s == "true") return true;
    if (s == "false") return false;
    return std::nullopt;
}

std::optional<std::string> parse_quoted(std::string_view s) {
    s = trim(s);
    if (s.empty() || s.front() != '"') return std::nullopt;
    std::vector<Word> words = split_words(s);
    // Text such as "a" "b" starts and ends with a quote but holds two words, so it is refused.
    if (words.size() != 1 || words[0].unterminated || words[0].end != s.size()) return std::nullopt;
    return std::move(words[0].text);
}

Value parse_arg(std::string_view s) {
    s = trim(s);
    if (s.empty()) return {};
    // Quotes are tried first, so "1" and "true" in quotes stay strings. Text with a dot is not
    // tried as an int: 1.2.3 fails as a float and ends as a string, as does an int too large to
    // fit.
    if (auto q = parse_quoted(s)) return *q;
    if (auto b = parse_bool(s)) return *b;
    if (s.find('.') != std::string_view::npos) {
        if (auto f = parse_float(s)) return *f;
    } else if (auto i = parse_int(s)) {
        return *i;
    }
    return std::string(s);
}

nlohmann::json tidy_floats(nlohmann::json j) {
    if (j.is_number_float()) {
        const float f = static_cast<float>(j.get<double>());
        if (!std::isfinite(f)) return j;
        // from_chars, not strtod: the player's locale must not change the decimal point.
        const std::string text = fmt_float(f);
        double d = 0;
        std::from_chars(text.data(), text.data() + text.size(), d);
        return d;
    }
    // Arrays and objects are rewritten element by element, at any depth; integers, strings and
    // booleans pass through unchanged.
    if (j.is_structured())
        for (auto& e : j) e = tidy_floats(std::move(e));
    return j;
}

std::string format_value(const nlohmann::json& j) {
    // Only a string at the top level loses its quotes; one inside an array or object is dumped
    // with them.
    if (j.is_string()) return j.get<std::string>();
    return tidy_floats(j).dump();
}

}  // namespace mf::console_text
