#pragma once
// Animation clips: float curves over time plus named events, read from JSON
// under content/animations/. A curve drives either a transform channel of the
// object at `path` (relative to the animated object; "" is the object itself)
// or a float field of one of that object's components, by field name.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace mf {

// The local transform channels a curve can drive.
enum class TransformChannel {
    none,
    position_x, position_y, position_z,
    euler_x, euler_y, euler_z,
    scale_x, scale_y, scale_z,
};

// "position.y" -> position_y; none for anything else.
TransformChannel transform_channel_from_name(std::string_view name);

struct CurveKey {
    float time = 0;
    float value = 0;
};

struct Curve {
    std::string path;                 // object path below the animated object
    TransformChannel channel = TransformChannel::none;
    std::string component;            // component type name (field curves)
    std::string field;                // dotted field path on that component
    std::vector<CurveKey> keys;       // ascending time, at least one
    bool step = false;                // hold each key until the next one

    bool drives_field() const { return channel == TransformChannel::none; }
    float sample(float t) const;
};

struct ClipEvent {
    float time = 0;
    std::string name;  // message sent to the animated object
};

struct Clip {
    std::string source;  // content path, for diagnostics
    float length = 0;
    std::vector<Curve> curves;
    std::vector<ClipEvent> events;  // ascending time
};

// Checks and converts one clip document. On failure `error` names the file,
// the curve or event index and the offending field.
std::shared_ptr<const Clip> parse_clip(const nlohmann::json& doc, std::string_view source, std::string* error);

}  // namespace mf
