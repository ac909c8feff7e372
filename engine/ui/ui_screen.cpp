// UiScreen: the screen size and safe area the canvases lay out for.
#include "engine/ui/ui_screen.hpp"

#include <charconv>
#include <cmath>
#include <vector>

#include "engine/base/log.hpp"
#include "engine/core/world.hpp"

namespace mf {

void UiScreen::set_size(Vec2 px) {
    // The comparisons are negated so that NaN, which fails every comparison, is refused too. A
    // refused size leaves the old one in place.
    if (!(px.x >= 1) || !(px.y >= 1) || !std::isfinite(px.x) || !std::isfinite(px.y)) {
        log_engine("UI screen size {}x{} refused; it must be at least 1x1", px.x, px.y);
        return;
    }
    size_ = px;
}

bool UiScreen::set_safe_area(const SafeArea& inset) {
    // All four insets are checked before any is stored, so a refusal keeps the previous set whole.
    for (const float v : {inset.left, inset.top, inset.right, inset.bottom}) {
        if (!(v >= 0) || !std::isfinite(v)) {
            log_engine("safe area inset {} refused; insets are pixels from 0 up", v);
            return false;
        }
    }
    safe_ = inset;
    return true;
}

UiScreen& ui_screen(World& world) {
    return world.require_subsystem<UiScreen>();
}

bool parse_safe_area(std::string_view text, SafeArea& out, std::string* error) {
    std::vector<float> values;
    std::string_view rest = text;
    while (true) {
        const auto comma = rest.find(',');
        // With no comma left, the count is npos and the part is the whole remainder.
        const std::string_view part = rest.substr(0, comma);
        float v = 0;
        const auto [end, ec] = std::from_chars(part.data(), part.data() + part.size(), v);
        // The number must fill the whole part: "12px", " 12" and the empty part after a trailing
        // comma all fail.
        if (part.empty() || ec != std::errc{} || end != part.data() + part.size() || !(v >= 0) || !std::isfinite(v)) {
            if (error) *error = "safe area '" + std::string(text) + "': each inset is a number of pixels from 0 up";
            return false;
        }
        values.push_back(v);
        if (comma == std::string_view::npos) break;
        rest = rest.substr(comma + 1);
    }
    if (values.size() == 1) {
        // "44" gives left 44, top 0, right 44, bottom 0.
        out = SafeArea{values[0], 0, values[0], 0};
        return true;
    }
    if (values.size() == 4) {
        out = SafeArea{values[0], values[1], values[2], values[3]};
        return true;
    }
    // Two, three or more than four values end here. As in the failure above, out is left untouched
    // and error may be null.
    if (error) *error = "safe area '" + std::string(text) + "': give one inset (left and right) or four (left,top,right,bottom)";
    return false;
}

}  // namespace mf
