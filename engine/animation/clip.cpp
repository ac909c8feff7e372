/*
 * Turns clip JSON into checked Clip objects and samples their curves. parse_clip reads the length
 * first, because read_curve and read_event test their times against it; each of them returns an
 * empty string on success or a problem text that parse_clip prefixes with the file and index. The
 * first bad curve or event rejects the whole clip. Curve::sample depends on the key order that
 * read_curve enforces.
 */
#include "engine/animation/clip.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

#include "engine/core/error.hpp"
#include "engine/core/reflect.hpp"

namespace mf {

namespace {

// The error text in read_curve spells out the same nine names, so change both together.
// TransformChannel::none has no entry, which leaves it free to mean "not found".
constexpr std::array<std::pair<std::string_view, TransformChannel>, 9> kChannels{{
    {"position.x", TransformChannel::position_x},
    {"position.y", TransformChannel::position_y},
    {"position.z", TransformChannel::position_z},
    {"euler.x", TransformChannel::euler_x},
    {"euler.y", TransformChannel::euler_y},
    {"euler.z", TransformChannel::euler_z},
    {"scale.x", TransformChannel::scale_x},
    {"scale.y", TransformChannel::scale_y},
    {"scale.z", TransformChannel::scale_z},
}};

// Finite as the float it is stored in: 1e308 passes as a double but is infinite as a float.
bool finite_number(const nlohmann::json& j) { return j.is_number() && std::isfinite(j.get<float>()); }

// Reads the curve at `index`; returns an empty string or the problem.
std::string read_curve(const nlohmann::json& j, float length, Curve& out) {
    if (!j.is_object()) return "is not an object";
    if (!j.contains("path") || !j["path"].is_string()) return "field 'path': expected a string";
    out.path = j["path"].get<std::string>();
    const bool has_property = j.contains("property");
    const bool has_component = j.contains("component") || j.contains("field");
    // Equal flags mean both forms or neither. A lone "field" counts as the component form, so it
    // passes here and gets the more exact 'component' message below.
    if (has_property == has_component) return "needs either 'property' or 'component' and 'field'";
    if (has_property) {
        if (!j["property"].is_string()) return "field 'property': expected a string";
        out.channel = transform_channel_from_name(j["property"].get<std::string>());
        // Letting none through would make Curve::drives_field() take this for a field curve, with
        // component and field empty.
        if (out.channel == TransformChannel::none)
            return "field 'property': '" + j["property"].get<std::string>() +
                   "' is not one of position.x/y/z, euler.x/y/z, scale.x/y/z";
    } else {
        if (!j.contains("component") || !j["component"].is_string()) return "field 'component': expected a string";
        if (!j.contains("field") || !j["field"].is_string() || j["field"].get<std::string>().empty())
            return "field 'field': expected a field name";
        out.component = j["component"].get<std::string>();
        out.field = j["field"].get<std::string>();
        const TypeInfo* type = TypeRegistry::instance().find(out.component);
        if (!type) return "field 'component': unknown component type '" + out.component + "'";
        // "offset.x" looks up "offset"; without a dot, find() gives npos and substr() keeps the
        // whole name.
        const std::string first = out.field.substr(0, out.field.find('.'));
        if (!type->field(first)) return "field 'field': " + out.component + " has no field '" + first + "'";
    }
    if (j.contains("tangent")) {
        if (!j["tangent"].is_string()) return "field 'tangent': expected \"linear\" or \"step\"";
        const std::string t = j["tangent"].get<std::string>();
        if (t != "linear" && t != "step") return "field 'tangent': expected \"linear\" or \"step\", not '" + t + "'";
        out.step = t == "step";
    }
    if (!j.contains("keys") || !j["keys"].is_array() || j["keys"].empty())
        return "field 'keys': expected a non-empty array of [time, value]";
    for (std::size_t k = 0; k < j["keys"].size(); ++k) {
        const auto& key = j["keys"][k];
        const std::string where = "field 'keys': key " + std::to_string(k);
        if (!key.is_array() || key.size() != 2 || !finite_number(key[0]) || !finite_number(key[1]))
            return where + ": expected [time, value]";
        const CurveKey ck{key[0].get<float>(), key[1].get<float>()};
        // Both ends are allowed. Length and time have both been rounded to float, so a key at 1.1
        // in a clip of length 1.1 compares equal and passes.
        if (ck.time < 0 || ck.time > length) return where + ": time outside [0, length]";
        // Strictly increasing times keep the divisor in Curve::sample above zero and let it use a
        // binary search. Two keys at 0.5 are rejected.
        if (!out.keys.empty() && ck.time <= out.keys.back().time) return where + ": times must increase";
        out.keys.push_back(ck);
    }
    return {};
}

std::string read_event(const nlohmann::json& j, float length, ClipEvent& out) {
    if (!j.is_object()) return "is not an object";
    if (!j.contains("time") || !finite_number(j["time"])) return "field 'time': expected a number";
    out.time = j["time"].get<float>();
    if (out.time < 0 || out.time > length) return "field 'time': outside [0, length]";
    if (!j.contains("name") || !j["name"].is_string() || j["name"].get<std::string>().empty())
        return "field 'name': expected a message name";
    out.name = j["name"].get<std::string>();
    return {};
}

}  // namespace

TransformChannel transform_channel_from_name(std::string_view name) {
    for (const auto& [n, c] : kChannels)
        if (n == name) return c;
    return TransformChannel::none;
}

// Times outside the keys hold the first or last value. With keys (0, 0) and (2, 10), t = 0.5 gives
// u = 0.25 and the value 2.5; a step curve gives 0 there and switches to 10 once t reaches 2.
float Curve::sample(float t) const {
    if (keys.empty()) return 0;
    if (t <= keys.front().time) return keys.front().value;
    if (t >= keys.back().time) return keys.back().value;
    // With t strictly between the first and last key times, the first key later than t is neither
    // begin() nor end(), so next - 1 is valid. A t equal to a middle key's time makes that key
    // `a`, so a step curve changes exactly on the key.
    const auto next = std::upper_bound(keys.begin(), keys.end(), t,
                                       [](float x, const CurveKey& k) { return x < k.time; });
    const CurveKey& b = *next;
    const CurveKey& a = *(next - 1);
    if (step) return a.value;
    const float u = (t - a.time) / (b.time - a.time);
    return a.value + (b.value - a.value) * u;
}

std::shared_ptr<const Clip> parse_clip(const nlohmann::json& doc, std::string_view source, std::string* error) {
    const std::string file(source);
    if (!doc.is_object()) {
        set_error(error, file + ": a clip file is a JSON object");
        return nullptr;
    }
    auto clip = std::make_shared<Clip>();
    clip->source = file;
    if (!doc.contains("length") || !finite_number(doc["length"]) || doc["length"].get<float>() <= 0) {
        set_error(error, file + ": field 'length': expected a positive number of seconds");
        return nullptr;
    }
    clip->length = doc["length"].get<float>();
    // A missing array reads as an empty one, so a clip with neither is valid. This is a named
    // local because the references below may bind to it.
    const nlohmann::json empty = nlohmann::json::array();
    const auto& curves = doc.contains("curves") ? doc["curves"] : empty;
    const auto& events = doc.contains("events") ? doc["events"] : empty;
    if (!curves.is_array() || !events.is_array()) {
        set_error(error, file + ": 'curves' and 'events' are arrays");
        return nullptr;
    }
    for (std::size_t i = 0; i < curves.size(); ++i) {
        Curve c;
        if (std::string why = read_curve(curves[i], clip->length, c); !why.empty()) {
            set_error(error, file + ": curve " + std::to_string(i) + ": " + why);
            return nullptr;
        }
        clip->curves.push_back(std::move(c));
    }
    for (std::size_t i = 0; i < events.size(); ++i) {
        ClipEvent e;
        if (std::string why = read_event(events[i], clip->length, e); !why.empty()) {
            set_error(error, file + ": event " + std::to_string(i) + ": " + why);
            return nullptr;
        }
        clip->events.push_back(std::move(e));
    }
    // Events may stand in any order in the file, unlike curve keys. The stable sort keeps file
    // order for events at the same time.
    std::stable_sort(clip->events.begin(), clip->events.end(),
                     [](const ClipEvent& a, const ClipEvent& b) { return a.time < b.time; });
    return clip;
}

}  // namespace mf
