// The display requirement comes from the environment, read once per process.
#include "support/display.hpp"

#include <cstdlib>
#include <string_view>

namespace mf::test {

namespace {
bool set(const char* name) {
    const char* v = std::getenv(name);
    return v && *v;
}
}  // namespace

bool display_required() {
    static const bool required = [] {
        const char* v = std::getenv("MF_REQUIRE_DISPLAY");
        return v && *v && std::string_view(v) != "0";
    }();
    return required;
}

bool have_display() { return set("DISPLAY") || set("WAYLAND_DISPLAY"); }

}  // namespace mf::test
