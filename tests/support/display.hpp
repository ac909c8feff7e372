#pragma once
// What a test does when it needs a display (a window, a GL context) and has
// none: on a developer's machine it skips; where MF_REQUIRE_DISPLAY is set (CI
// sets it) it fails, so a run without a display cannot pass by skipping.
#include <gtest/gtest.h>

namespace mf::test {

// True when MF_REQUIRE_DISPLAY is set to anything but "" or "0".
bool display_required();
// True when DISPLAY or WAYLAND_DISPLAY names a display.
bool have_display();

}  // namespace mf::test

// In a test body or SetUp: unless `available`, skip with `why`, or fail with
// it when the run requires a display.
#define MF_NEED_DISPLAY(available, why)                                                        \
    do {                                                                                       \
        if (!(available)) {                                                                    \
            if (::mf::test::display_required()) FAIL() << "no display (MF_REQUIRE_DISPLAY): " << why; \
            GTEST_SKIP() << why;                                                               \
        }                                                                                      \
    } while (0)
