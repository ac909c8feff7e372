#pragma once
// GL test support: one hidden window's GL 3.3 core context for the process,
// and a pause of the leak checker while system libraries set themselves up.

namespace mf::test {

// D-Bus and the GL driver keep allocations made while SDL starts for the
// life of the process; the leak checker must not count those as ours.
class LeakCheckPause {
public:
    LeakCheckPause();
    ~LeakCheckPause();
    LeakCheckPause(const LeakCheckPause&) = delete;
    LeakCheckPause& operator=(const LeakCheckPause&) = delete;
};

// Made current on first use and kept until exit, like the driver that made
// it; false without a display or when no GL 3.3 context can be had.
bool have_gl_context();

}  // namespace mf::test
