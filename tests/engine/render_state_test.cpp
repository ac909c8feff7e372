/*
 * Checks the limits on a camera's field of view and clip planes, what it sees, where a world point
 * lands on screen and which camera is the main one. The fixture gives each test a new world, and
 * make_camera adds a posed camera to it. Tables of hand-worked points then go through in_frustum
 * and world_to_screen at the default 60 degree view, so a changed axis, unit or default fails a
 * row.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "engine/base/log.hpp"
#include "engine/core/world.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/color_correction_effect.hpp"
#include "engine/render/render_types.hpp"
#include "support/test_world.hpp"

namespace mf {
namespace {

class RenderStateTest : public ::testing::Test {
protected:
    // Log is one shared instance, so this setting outlasts the object. The destructor turns stderr
    // output on again rather than restoring an earlier state.
    RenderStateTest() : world_(make_world()) { Log::instance().set_diagnostics_to_stderr(false); }
    ~RenderStateTest() override { Log::instance().set_diagnostics_to_stderr(true); }

    // Static because it runs while world_ is still being constructed. The types are registered
    // before the world exists, and again for every test in the process, so registration has to
    // bear repeating.
    static World::Config make_world() {
        register_render_types();
        return World::Config{std::filesystem::temp_directory_path(), 0.02f, true, {}};
    }

    Camera& make_camera(const std::string& name = "Main Camera", Vec3 pos = {0, 0, 0}, Vec3 euler = {0, 0, 0}) {
        SceneObject& obj = world_.create_object(name);
        obj.transform().set_position(pos);
        obj.transform().set_euler(euler);
        return *obj.add_component<Camera>();
    }

    test::TestWorld world_;
};

void expect_vec_near(Vec3 actual, Vec3 expected, float tol = 1e-3f) {
    EXPECT_NEAR(actual.x, expected.x, tol);
    EXPECT_NEAR(actual.y, expected.y, tol);
    EXPECT_NEAR(actual.z, expected.z, tol);
}

// --- Guards ------------------------------------------------------------------

TEST_F(RenderStateTest, FovIsKeptInsideItsRange) {
    struct Case {
        const char* text;
        float expect;
    };
    // Values outside 1 to 179 go to the nearer end: -30 becomes 1, 200 becomes 179, and the ends
    // stay as they are. Whole numbers this small are exact in a float, so EXPECT_EQ will do.
    const Case cases[] = {{"90", 90}, {"0", 1}, {"-30", 1}, {"179", 179}, {"200", 179}, {"1", 1}};
    Camera& cam = make_camera();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        cam.set_fov(std::stof(c.text));
        EXPECT_EQ(cam.fov(), c.expect);
        // Scene data and the console write the field itself.
        std::string error;
        ASSERT_TRUE(set_field_from_text(cam, "fov", c.text, &error)) << error;
        EXPECT_EQ(cam.fov(), c.expect);
    }
    // NaN compares false with both limits, so it has no nearer end; the default is expected
    // instead.
    cam.set_fov(std::nanf(""));
    EXPECT_EQ(cam.fov(), Camera::default_fov);
}

TEST_F(RenderStateTest, FarPlaneStaysBeyondTheNearPlane) {
    Camera& cam = make_camera();
    EXPECT_FLOAT_EQ(cam.near_clip(), 0.3f);
    EXPECT_FLOAT_EQ(cam.far_clip(), 1000.f);

    cam.set_far_clip(0.1f);
    EXPECT_GT(cam.far_clip(), cam.near_clip());

    cam.set_far_clip(1000);
    std::string error;
    ASSERT_TRUE(set_field_from_text(cam, "near_clip", "5000", &error)) << error;
    EXPECT_GT(cam.far_clip(), cam.near_clip());

    ASSERT_TRUE(set_field_from_text(cam, "near_clip", "0.3", &error)) << error;
    ASSERT_TRUE(set_field_from_text(cam, "far_clip", "-1", &error)) << error;
    EXPECT_GT(cam.far_clip(), cam.near_clip());
    // After a far plane of -1 the corrected value must still fall short of 5 m; going back to 1000
    // would put this point inside.
    EXPECT_FALSE(cam.in_frustum({0, 0, 5}));
}

// --- Frustum -----------------------------------------------------------------

TEST_F(RenderStateTest, InFrustumAtKnownPoses) {
    // Fov 60: at 10 m ahead the view reaches 10 * tan(30°) ≈ 5.77 m up and down.
    struct Case {
        const char* what;
        Vec3 cam_pos;
        Vec3 cam_euler;
        Vec3 point;
        bool inside;
    };
    // The sideways rows bound the default aspect: 9 m at 10 m ahead is inside only from about 9 /
    // 5.77 = 1.56 upwards, and 50 m is outside only below about 8.66. The near plane itself counts
    // as inside, and positive pitch looks down.
    const Case cases[] = {
        {"straight ahead", {0, 0, 0}, {0, 0, 0}, {0, 0, 10}, true},
        {"behind", {0, 0, 0}, {0, 0, 0}, {0, 0, -10}, false},
        {"closer than near", {0, 0, 0}, {0, 0, 0}, {0, 0, 0.1f}, false},
        {"on the near plane", {0, 0, 0}, {0, 0, 0}, {0, 0, 0.3f}, true},
        {"beyond far", {0, 0, 0}, {0, 0, 0}, {0, 0, 1001}, false},
        {"just inside the top", {0, 0, 0}, {0, 0, 0}, {0, 5.7f, 10}, true},
        {"just above the top", {0, 0, 0}, {0, 0, 0}, {0, 5.9f, 10}, false},
        {"below the bottom", {0, 0, 0}, {0, 0, 0}, {0, -5.9f, 10}, false},
        {"far to the side", {0, 0, 0}, {0, 0, 0}, {50, 0, 10}, false},
        {"inside the widescreen sides", {0, 0, 0}, {0, 0, 0}, {9, 0, 10}, true},
        {"turned right, point on +X", {0, 0, 0}, {0, 90, 0}, {10, 0, 0}, true},
        {"turned right, point on +Z", {0, 0, 0}, {0, 90, 0}, {0, 0, 10}, false},
        {"moved away, point now behind", {0, 0, 20}, {0, 0, 0}, {0, 0, 10}, false},
        {"moved and turned round", {0, 0, 20}, {0, 180, 0}, {0, 0, 10}, true},
        {"pitched down, point below", {0, 10, 0}, {90, 0, 0}, {0, 0, 0}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Camera& cam = make_camera("Cam", c.cam_pos, c.cam_euler);
        EXPECT_EQ(cam.in_frustum(c.point), c.inside);
    }
}

TEST_F(RenderStateTest, NarrowViewportNarrowsTheFrustum) {
    Camera& cam = make_camera();
    // On a square screen the view reaches 5.77 m sideways at 10 m, so x = 5 is inside. Half the
    // viewport width halves that to 2.89 m, which leaves 5 out and 2.5 in.
    cam.set_screen_aspect(1);
    EXPECT_TRUE(cam.in_frustum({5, 0, 10}));
    cam.viewport = {0, 0, 0.5f, 1};  // half the width of a square screen
    EXPECT_FALSE(cam.in_frustum({5, 0, 10}));
    EXPECT_TRUE(cam.in_frustum({2.5f, 0, 10}));
}

// --- World to screen ---------------------------------------------------------

TEST_F(RenderStateTest, WorldToScreenAtKnownPoses) {
    const Vec2 screen{800, 600};
    const float edge = 10 * std::tan(glm::radians(30.f));  // half the view height at 10 m
    const float aspect = 800.f / 600.f;
    struct Case {
        const char* what;
        Vec3 cam_pos;
        Vec3 cam_euler;
        Vec3 cam_scale;
        Vec3 point;
        Vec3 expect;
    };
    // Expected values are x and y in pixels from the bottom left, then depth along the view. At
    // depth 10 half the view is 5.77 m high and 7.70 m wide; at depth 5 the half width is 3.85 m,
    // so that offset to the left gives x = 0.
    const Case cases[] = {
        {"ahead maps to the centre", {0, 0, 0}, {0, 0, 0}, {1, 1, 1}, {0, 0, 10}, {400, 300, 10}},
        {"top edge", {0, 0, 0}, {0, 0, 0}, {1, 1, 1}, {0, edge, 10}, {400, 600, 10}},
        {"bottom edge", {0, 0, 0}, {0, 0, 0}, {1, 1, 1}, {0, -edge, 10}, {400, 0, 10}},
        {"right edge", {0, 0, 0}, {0, 0, 0}, {1, 1, 1}, {edge * aspect, 0, 10}, {800, 300, 10}},
        {"left edge, nearer", {0, 0, 0}, {0, 0, 0}, {1, 1, 1}, {-edge * aspect / 2, 0, 5}, {0, 300, 5}},
        {"moved camera", {3, 2, -5}, {0, 0, 0}, {1, 1, 1}, {3, 2, 5}, {400, 300, 10}},
        {"scale does not matter", {0, 0, 0}, {0, 0, 0}, {2, 3, 4}, {0, edge, 10}, {400, 600, 10}},
        {"turned right, ahead", {0, 0, 0}, {0, 90, 0}, {1, 1, 1}, {10, 0, 0}, {400, 300, 10}},
        // Turned to face +X, the camera's right is -Z.
        {"turned right, its right edge", {0, 0, 0}, {0, 90, 0}, {1, 1, 1}, {10, 0, -edge * aspect}, {800, 300, 10}},
        {"behind has negative depth", {0, 0, 0}, {0, 0, 0}, {1, 1, 1}, {0, 0, -10}, {400, 300, -10}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Camera& cam = make_camera("Cam", c.cam_pos, c.cam_euler);
        cam.object().transform().set_local_scale(c.cam_scale);
        expect_vec_near(cam.world_to_screen(c.point, screen), c.expect);
    }
}

TEST_F(RenderStateTest, PointToTheRightLandsRightOfCentre) {
    Camera& cam = make_camera();
    // Half the view is 5.77 * 16 / 9 = 10.26 m wide here, so 1 m to the right gives about 960 +
    // 960 / 10.26 = 1053.5. A mirrored x axis would land below 960.
    const Vec3 s = cam.world_to_screen({1, 0, 10}, {1920, 1080});
    EXPECT_GT(s.x, 960.f);
    EXPECT_NEAR(s.y, 540.f, 1e-3);
}

TEST_F(RenderStateTest, WorldToScreenHonoursTheViewport) {
    Camera& cam = make_camera();
    cam.viewport = {0.5f, 0, 0.5f, 1};  // right half of the screen
    const Vec3 s = cam.world_to_screen({0, 0, 10}, {800, 600});
    expect_vec_near(s, {600, 300, 10});
}

// --- Main camera -------------------------------------------------------------

TEST_F(RenderStateTest, MainCameraIsTheEnabledCameraOnTheNamedObject) {
    EXPECT_EQ(main_camera(world_), nullptr);

    make_camera("Gun Camera");
    EXPECT_EQ(main_camera(world_), nullptr);

    Camera& off = make_camera("Main Camera");
    // Both cameras sit on one object and the first is disabled, so the lookup has to go on past it
    // to the second.
    Camera& on = *off.object().add_component<Camera>();
    off.set_enabled(false);
    EXPECT_EQ(main_camera(world_), &on);

    on.set_enabled(false);
    EXPECT_EQ(main_camera(world_), nullptr);

    on.set_enabled(true);
    on.object().set_active(false);
    EXPECT_EQ(main_camera(world_), nullptr);
}

TEST_F(RenderStateTest, RenderTypesAreReachableByName) {
    for (const char* name : {"Camera", "ColorCorrectionEffect"}) {
        SCOPED_TRACE(name);
        const TypeInfo* type = world_.find_type(name);
        ASSERT_NE(type, nullptr);
        EXPECT_TRUE(type->factory);
    }
}

}  // namespace
}  // namespace mf
