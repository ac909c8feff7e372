#pragma once
// Structural mutations of content JSON, shared by the robustness test and the
// content_fuzz tool: the same seed picks the same paths and the same damage
// on every platform (no std distributions, whose output is unspecified).
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace mf::fuzz {

// Key order matters to readers of the mutated text, so keep it as written.
using Doc = nlohmann::ordered_json;

enum class Damage {
    null_value,
    string_value,
    nan_string,
    negative,
    huge,
    tiny,
    large,
    empty_array,
    empty_object,
    wrong_length,
    remove_key,
    truncate,
};
inline constexpr int kDamageKinds = 12;

inline const char* damage_name(Damage d) {
    switch (d) {
        case Damage::null_value: return "null";
        case Damage::string_value: return "string";
        case Damage::nan_string: return "\"nan\"";
        case Damage::negative: return "-1";
        case Damage::huge: return "1e308";
        case Damage::tiny: return "-1e308";
        case Damage::large: return "1e9";
        case Damage::empty_array: return "[]";
        case Damage::empty_object: return "{}";
        case Damage::wrong_length: return "wrong-length array";
        case Damage::remove_key: return "removed";
        case Damage::truncate: return "truncated";
    }
    return "?";
}

// splitmix64.
class Rng {
public:
    explicit Rng(std::uint64_t seed) : state_(seed) {}
    std::uint64_t next() {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    std::size_t below(std::size_t n) { return n == 0 ? 0 : static_cast<std::size_t>(next() % n); }

private:
    std::uint64_t state_;
};

struct Mutation {
    std::string pointer;  // JSON pointer of the damaged value; empty for a truncation
    Damage damage = Damage::null_value;
    std::size_t cut = 0;  // truncation: bytes kept
    // What the value was before, so a check can tell a type change from a value change.
    Doc::value_t original_type = Doc::value_t::null;
    std::size_t original_size = 0;

    std::string describe() const {
        if (damage == Damage::truncate) return "truncated to " + std::to_string(cut) + " bytes";
        return pointer + " -> " + damage_name(damage);
    }
    // The value no longer has the JSON type (or fixed length) it had: a typed loader must notice.
    bool changes_type() const {
        const bool was_number = original_type == Doc::value_t::number_float ||
                                original_type == Doc::value_t::number_integer ||
                                original_type == Doc::value_t::number_unsigned;
        switch (damage) {
            case Damage::null_value: return original_type != Doc::value_t::null;
            case Damage::string_value:
            case Damage::nan_string: return original_type != Doc::value_t::string;
            case Damage::negative:
            case Damage::huge:
            case Damage::tiny:
            case Damage::large: return !was_number;
            case Damage::empty_array: return original_type != Doc::value_t::array;
            case Damage::empty_object: return original_type != Doc::value_t::object;
            case Damage::wrong_length: return original_type != Doc::value_t::array;
            case Damage::remove_key:
            case Damage::truncate: return false;
        }
        return false;
    }
};

inline std::string escape_token(const std::string& key) {
    std::string out;
    for (const char c : key) {
        if (c == '~') out += "~0";
        else if (c == '/') out += "~1";
        else out += c;
    }
    return out;
}

// Every value below the root, as JSON pointers, in document order.
inline void collect_pointers(const Doc& j, const std::string& at, std::vector<std::string>& out) {
    if (j.is_object()) {
        for (const auto& [key, value] : j.items()) {
            const std::string p = at + "/" + escape_token(key);
            out.push_back(p);
            collect_pointers(value, p, out);
        }
    } else if (j.is_array()) {
        for (std::size_t i = 0; i < j.size(); ++i) {
            const std::string p = at + "/" + std::to_string(i);
            out.push_back(p);
            collect_pointers(j[i], p, out);
        }
    }
}

inline std::size_t depth_of(const std::string& pointer) {
    return static_cast<std::size_t>(std::count(pointer.begin(), pointer.end(), '/'));
}

// `count` mutations of `doc` (parsed from `text`): the first
// two top-level values, the two deepest, the rest drawn at random; damages
// cycle from a random start so every kind shows up; one of them truncates.
inline std::vector<Mutation> pick_mutations(const Doc& doc, const std::string& text, std::uint64_t seed,
                                            std::size_t count) {
    // Cut before the closing bracket: dropping trailing white space only would leave valid JSON.
    const std::size_t last = text.find_last_not_of(" \t\r\n");
    const std::size_t text_size = last == std::string::npos ? 0 : last;
    Rng rng(seed);
    std::vector<std::string> all;
    collect_pointers(doc, "", all);
    std::vector<std::string> chosen;
    const auto take = [&](const std::string& p) {
        if (chosen.size() < count && std::find(chosen.begin(), chosen.end(), p) == chosen.end()) chosen.push_back(p);
    };
    for (const std::string& p : all)
        if (depth_of(p) == 1 && chosen.size() < 2) take(p);
    std::vector<std::string> deepest = all;
    std::stable_sort(deepest.begin(), deepest.end(),
                     [](const std::string& a, const std::string& b) { return depth_of(a) > depth_of(b); });
    for (std::size_t i = 0; i < deepest.size() && i < 2; ++i) take(deepest[i]);
    for (std::size_t tries = 0; chosen.size() + 1 < count && tries < count * 8 && !all.empty(); ++tries)
        take(all[rng.below(all.size())]);

    std::vector<Mutation> out;
    const std::size_t first_damage = rng.below(kDamageKinds - 1);
    for (std::size_t i = 0; i < chosen.size(); ++i) {
        Mutation m;
        m.pointer = chosen[i];
        m.damage = static_cast<Damage>((first_damage + i) % (kDamageKinds - 1));  // truncation comes last
        const Doc& original = doc.at(Doc::json_pointer(m.pointer));
        m.original_type = original.type();
        m.original_size = original.is_array() || original.is_object() ? original.size() : 0;
        out.push_back(std::move(m));
    }
    if (out.size() < count && text_size > 1) {
        Mutation m;
        m.damage = Damage::truncate;
        m.cut = 1 + rng.below(text_size - 1);
        out.push_back(m);
    }
    return out;
}

// The damaged file text.
inline std::string apply(const Doc& doc, const std::string& text, const Mutation& m) {
    if (m.damage == Damage::truncate) return text.substr(0, m.cut);
    Doc copy = doc;
    const Doc::json_pointer ptr(m.pointer);
    Doc& v = copy.at(ptr);
    switch (m.damage) {
        case Damage::null_value: v = nullptr; break;
        case Damage::string_value: v = "mutated"; break;
        case Damage::nan_string: v = "nan"; break;
        case Damage::negative: v = -1; break;
        case Damage::huge: v = 1e308; break;
        case Damage::tiny: v = -1e308; break;
        case Damage::large: v = 1000000000; break;  // finite and in int range, but absurd as a size or count
        case Damage::empty_array: v = Doc::array(); break;
        case Damage::empty_object: v = Doc::object(); break;
        case Damage::wrong_length:
            // An array one longer than before (or a lone number for a non-array).
            if (v.is_array()) v.push_back(v.empty() ? Doc(0) : v.back());
            else v = Doc::array({1});
            break;
        case Damage::remove_key: {
            Doc& parent = copy.at(ptr.parent_pointer());
            const std::string last = ptr.back();
            if (parent.is_object()) parent.erase(last);
            else parent.erase(static_cast<std::size_t>(std::stoul(last)));
            break;
        }
        case Damage::truncate: break;
    }
    return copy.dump(1);
}

}  // namespace mf::fuzz
