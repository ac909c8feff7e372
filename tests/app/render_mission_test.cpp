// The GL renderer on the whole mission scene of a real session: the draw-call
// budget of the shipped content. Needs a display like the engine's pixel tests.
#include <gtest/gtest.h>

#include <iostream>
#include <sstream>
#include <string>

#include "app/session.hpp"
#include "engine/console/console.hpp"
#include "engine/core/world.hpp"
#include "engine/render/gl/gl_renderer.hpp"
#include "support/display.hpp"
#include "support/gl_context.hpp"

namespace mf {
namespace {

TEST(RenderMissionTest, TheMissionSceneWithTheTestLevelDrawsInAtMost200Calls) {
    MF_NEED_DISPLAY(test::have_gl_context(), "no display or no GL 3.3 context");
    app::Options options;
    options.memory_profile = true;
    std::ostringstream out, err;
    app::Session session(options, out, err);
    GlRenderer& renderer = session.world().add_subsystem<GlRenderer>();
    std::string error;
    ASSERT_TRUE(renderer.init(&error)) << error;
    renderer.set_viewport(1280, 720);
    test::RenderTarget target(1280, 720);
    target.bind();
    for (const char* line : {"mission 1", "frames 5", "level proving_ground", "frames 5"})
        ASSERT_TRUE(session.console().execute(line, out, err)) << line << ": " << err.str();
    EXPECT_GT(renderer.stats().triangles, 200);
    std::cout << "mission scene: " << renderer.stats().draw_calls << " draw calls, " << renderer.stats().triangles
              << " triangles\n";
    EXPECT_LE(renderer.stats().draw_calls, 200);
}

}  // namespace
}  // namespace mf
