/*
 * Builds strings with std::to_chars, which ignores the locale; the clock text reuses the integer
 * helpers.
 */
#include "engine/math/format.hpp"

#include <algorithm>
#include <charconv>
#include <cstdlib>

#include "engine/math/math.hpp"

namespace mf {

std::string fmt_int(long long v) {
    // The longest value takes 20 characters including the sign. to_chars adds no terminator, so
    // the string is built from the range.
    char buf[24];
    const auto res = std::to_chars(buf, buf + sizeof buf, v);
    return {buf, res.ptr};
}

std::string pad2(int v) {
    const long long mag = std::llabs(static_cast<long long>(v));  // INT_MIN safe
    std::string out = v < 0 ? "-" : "";
    if (mag < 10) out += '0';
    return out + fmt_int(mag);
}

std::string fmt_float(double v) {
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, static_cast<float>(v));
    return {buf, res.ptr};
}

std::string fmt_bool(bool v) { return v ? "True" : "False"; }

std::string fmt_clock(float seconds) {
    // A countdown that runs a frame past zero should show 0:00, not a minus.
    const int total = std::max(0, round_half_up_i(seconds));
    // 75.2 seconds rounds to 75, giving "1:15"; minutes don't roll into hours.
    return fmt_int(total / 60) + ":" + pad2(total % 60);
}

}  // namespace mf
