#pragma once
// Text for HUD and log lines. Locale-independent: always '.' as the decimal
// point and no digit grouping, whatever the player's system locale is.
#include <string>

namespace mf {

std::string fmt_int(long long v);
// At least two digits, sign in front: 2 -> "02", 123 -> "123", -3 -> "-03".
std::string pad2(int v);
// Shortest text that reads back as the same float: 73.5 -> "73.5", 100 -> "100".
// The value is narrowed to float first, so 0.1f prints as "0.1".
std::string fmt_float(double v);
std::string fmt_bool(bool v);  // "True" / "False"
// "M:SS" of the seconds rounded half up: 119.98 -> "2:00". Negative -> "0:00".
std::string fmt_clock(float seconds);

}  // namespace mf
