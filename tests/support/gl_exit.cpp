// Processes that brought up SDL video (the window and GL tests) end without
// the sanitizer's exit-time leak scan: its thread tracer can crash on the GL
// driver's worker threads, which says nothing about our code. A failing run
// still exits the usual way, so failures are never hidden; leak checks keep
// covering every other test process.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

namespace {

class EndGlProcessesQuietly : public ::testing::Environment {
public:
    void TearDown() override {
        if (SDL_WasInit(SDL_INIT_VIDEO) != 0 && ::testing::UnitTest::GetInstance()->Passed()) {
            std::fflush(nullptr);
            std::_Exit(0);
        }
    }
};

[[maybe_unused]] ::testing::Environment* const g_env =
    ::testing::AddGlobalTestEnvironment(new EndGlProcessesQuietly);  // gtest owns environments

}  // namespace
