// Render state without a window: materials, settings, quality, visibility,
// projection, overlays, procedural textures and text layout.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <set>
#include <string>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/base/log.hpp"
#include "engine/core/object.hpp"
#include "engine/core/world.hpp"
#include "engine/geometry/primitive.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/font_atlas.hpp"
#include "engine/render/mesh_data.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "engine/render/overlay_image.hpp"
#include "engine/render/render_state.hpp"
#include "engine/render/render_types.hpp"
#include "engine/render/text_mesh.hpp"
#include "support/temp_dir.hpp"
#include "support/test_world.hpp"

namespace mf {
namespace {

// Checks the render code that needs no window: materials, settings, quality, camera maths,
// visibility, overlays, generated textures, meshes and text layout. Tests build objects in a fresh
// world and read results back from the objects, from the world's render state or from libraries
// made on the spot. No GL renderer is added, yet a frame still runs the visibility pass, so
// is_visible() answers for the last frame presented and changes need another present() before they
// show. List membership and bounds, by contrast, are read without a frame in between.
class RenderHeadlessTest : public ::testing::Test {
protected:
    // make_config() runs while world_ is being initialised, so the component types are registered
    // before the world is constructed. The body then silences the process-wide log, and the
    // destructor turns it back on.
    RenderHeadlessTest() : world_(make_config()) { Log::instance().set_diagnostics_to_stderr(false); }
    ~RenderHeadlessTest() override { Log::instance().set_diagnostics_to_stderr(true); }

    // Static because it is called to build world_, before the rest of the fixture is ready for
    // use.
    static World::Config make_config() {
        register_render_types();
        register_geometry_types();
        return World::Config{MF_CONTENT_DIR, 0.02f, true, test::kTestScenes};
    }

    // Cameras made by repeated calls add up in the same world and stay enabled until a test says
    // otherwise.
    Camera& make_camera(Vec3 pos = {0, 0, 0}, Vec3 euler = {0, 0, 0}) {
        SceneObject& obj = world_.create_object("Main Camera");
        obj.transform().set_position(pos);
        obj.transform().set_euler(euler);
        return *obj.add_component<Camera>();
    }

    // Names a library material and never calls materials(), so boxes made here share one Material
    // until a test asks for a copy.
    MeshRenderer& make_box(const std::string& name, Vec3 pos, const std::string& material = "stone") {
        SceneObject& obj = world_.create_object(name);
        obj.transform().set_position(pos);
        obj.add_component<Primitive>();
        auto* r = obj.add_component<MeshRenderer>();
        r->material.name = material;
        return *r;
    }

    // Steps one whole frame, including the visibility pass and the removal of destroyed objects at
    // its end.
    void present() { world_.step_frame(1.0 / 60); }

    test::TestWorld world_;
};

// --- Materials -----------------------------------------------------------------

TEST_F(RenderHeadlessTest, OwnMaterialsAreCopiesThatNeverReachOtherRenderers) {
    MeshRenderer& a = make_box("A", {0, 0, 5});
    MeshRenderer& b = make_box("B", {2, 0, 5});
    // Kept by value, so the later comparisons are against the colour from before any change.
    const Color shared = render_state(world_).materials().get("stone").color();
    EXPECT_FALSE(a.has_own_materials());
    // Compares addresses: without own materials both renderers hand out the very same object.
    EXPECT_EQ(&a.draw_material(), &b.draw_material());

    // The first call makes the copy. The reference stays usable because later calls return that
    // same copy.
    Material& mine = a.materials()[0];
    mine.set_color("_Color", Color::red());
    mine.set_float("_InnerColorPower", 0.75f);
    // No property list limits the names. A value that nothing here draws with can still be stored
    // and read back.
    mine.set_float("_SomethingOnlyAScriptReads", 3.5f);

    EXPECT_TRUE(a.has_own_materials());
    EXPECT_EQ(&a.materials()[0], &mine) << "the copy is made once";
    EXPECT_EQ(a.draw_material().color(), Color::red());
    // glow() is a typed reader for _InnerColorPower, so a value set by name must come back through
    // it.
    EXPECT_FLOAT_EQ(a.draw_material().glow(), 0.75f);
    EXPECT_FLOAT_EQ(a.draw_material().get_float("_SomethingOnlyAScriptReads"), 3.5f);
    EXPECT_EQ(b.draw_material().color(), shared);
    EXPECT_FALSE(b.draw_material().has_float("_SomethingOnlyAScriptReads"));
    EXPECT_EQ(render_state(world_).materials().get("stone").color(), shared);
    // Even for a renderer with its own copy, shared_material() still leads to the library's
    // unchanged one.
    EXPECT_EQ(a.shared_material().color(), shared);
}

TEST_F(RenderHeadlessTest, TagsChooseTheLevelMaterials) {
    const MaterialLibrary& lib = render_state(world_).materials();
    struct Case {
        const char* tag;
        const char* texture;
    };
    const Case cases[] = {{"Stone", "concrete"}, {"Wood", "planks"}, {"Metal", "metal"},
                          {"Dirt", "grass"},     {"Brick", "bricks"}, {"Water", "noise"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        EXPECT_EQ(lib.for_tag(c.tag).main_texture(), c.texture);
        // The texture must really be loaded, since a material naming a missing one would still
        // pass the check above.
        EXPECT_NE(render_state(world_).textures().find(c.texture), nullptr);
    }
    // A tag that no material claims falls back to the Default material, the same object and not a
    // copy of it.
    EXPECT_EQ(&lib.for_tag("NoSuchTag"), &lib.get("Default"));
}

TEST_F(RenderHeadlessTest, MaterialJsonKeepsUnknownPropertiesAndRejectsNonObjects) {
    // A library of its own, so that the materials added here cannot mix with the world's.
    MaterialLibrary lib;
    std::string error;
    ASSERT_TRUE(lib.add_from_json("glow", nlohmann::json::parse(R"({"shader": "Additive", "_TintColor": [1, 0.5, 0, 0.25],
        "_Wobble": 2, "_MainTex": "noise", "tags": ["Spark"]})"), &error));
    const Material& m = lib.get("glow");
    EXPECT_EQ(m.shader(), ShaderKind::additive);
    // Blending follows from the additive shader; the JSON has no separate switch for it.
    EXPECT_TRUE(m.blended());
    EXPECT_EQ(m.tint(), (Color{1, 0.5f, 0, 0.25f}));
    EXPECT_FLOAT_EQ(m.get_float("_Wobble"), 2);
    // The entry in "tags" registers the material for lookup by tag, and both lookups must reach
    // one object.
    EXPECT_EQ(&lib.for_tag("Spark"), &m);
    // An array is refused whole: the call returns false and leaves no entry behind under that
    // name.
    EXPECT_FALSE(lib.add_from_json("bad", nlohmann::json::array(), &error));
    EXPECT_FALSE(lib.contains("bad"));
}

// A bad property is named with its file and skipped; the rest of the material
// still loads. A non-string shader used to throw out of the loader.
TEST_F(RenderHeadlessTest, BadMaterialPropertiesAreReportedByFileAndKeyAndSkipped) {
    struct Case {
        const char* json;
        const char* key;  // in the message
    };
    // Each case has one bad property next to a valid _Color, so a red result proves that the rest
    // of the file was read. 1e308 and -1e300 are valid doubles but lie outside the range of float,
    // about 3.4e38.
    const Case cases[] = {
        {R"({"shader": 5, "_Color": [1, 0, 0]})", "shader"},
        {R"({"shader": "Glossy", "_Color": [1, 0, 0]})", "shader"},
        {R"({"_Color": [1, 0, 0], "_TintColor": [1, 1e308, 0]})", "_TintColor"},
        {R"({"_Color": [1, 0, 0], "_TintColor": 0.5})", "_TintColor"},
        {R"({"_Color": [1, 0, 0], "_MainTex": 3})", "_MainTex"},
        {R"({"_Color": [1, 0, 0], "_InnerColorPower": "bright"})", "_InnerColorPower"},
        {R"({"_Color": [1, 0, 0], "_InnerColorPower": -1e300})", "_InnerColorPower"},
        {R"({"_Color": [1, 0, 0], "_Wobble": {}})", "_Wobble"},
        {R"({"_Color": [1, 0, 0], "tags": "Stone"})", "tags"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        // A directory for each case keeps the loaded count at exactly one file.
        const test::TempDir dir("materials");
        dir.write("rust.json", c.json);
        MaterialLibrary lib;
        std::string error;
        // The material counts as loaded although an error is reported, so a caller that wants to
        // know about bad properties has to look at the message too.
        EXPECT_EQ(lib.load_dir(dir.path().string(), &error), 1);
        // The message has the form path, key, reason. The reason is left free, so its wording can
        // change without breaking this test.
        EXPECT_NE(error.find((dir.path() / "rust.json").string() + ": " + c.key + ": "), std::string::npos) << error;
        const Material& m = lib.get("rust");
        // What was skipped keeps its default: the lit shader, a white tint and no glow.
        EXPECT_EQ(m.shader(), ShaderKind::lit);
        EXPECT_EQ(m.color(), (Color{1, 0, 0, 1}));
        EXPECT_EQ(m.tint(), Color::white());
        EXPECT_EQ(m.glow(), 0.f);
    }
}

// --- Render settings and quality ----------------------------------------------

TEST_F(RenderHeadlessTest, FogAndAmbientReadBackAndSurviveALoad) {
    RenderSettings& s = render_state(world_).settings();
    // A copy, while s refers to the live settings, so the changes below leave this one as it was.
    const RenderSettings saved = s;
    s.fog = false;
    s.fog_mode = FogMode::linear;
    s.fog_color = {0.1f, 0.2f, 0.3f, 1};
    s.fog_density = 0.5f;
    s.fog_start = 3;
    s.fog_end = 9;
    s.ambient_color = {0.4f, 0.5f, 0.6f, 1};
    world_.load_scene_now(0);
    // Fetched anew after the load, to see what the render state holds now and not what an old
    // reference shows.
    const RenderSettings& back = render_state(world_).settings();
    EXPECT_FALSE(back.fog);
    EXPECT_EQ(back.fog_mode, FogMode::linear);
    EXPECT_EQ(back.fog_color, (Color{0.1f, 0.2f, 0.3f, 1}));
    EXPECT_FLOAT_EQ(back.fog_density, 0.5f);
    EXPECT_FLOAT_EQ(back.fog_start, 3);
    EXPECT_FLOAT_EQ(back.fog_end, 9);
    EXPECT_EQ(back.ambient_color, (Color{0.4f, 0.5f, 0.6f, 1}));
    // Writes through the reference taken before the load and reads through a new lookup. It works
    // only if loading a scene keeps the same settings object.
    s = saved;  // the water's save and restore
    EXPECT_TRUE(render_state(world_).settings().fog);
}

TEST_F(RenderHeadlessTest, FogFactorPerMode) {
    RenderSettings s;
    s.fog_start = 10;
    s.fog_end = 30;
    s.fog_density = 0.1f;
    struct Case {
        FogMode mode;
        float distance;
        float expect;
    };
    // Linear at 20 gives (30 - 20) / (30 - 10) = 0.5, and it is clamped to 1 before the start and
    // 0 past the end. With density 0.1, exponential at 10 gives exp(-1), and squared at 20 gives
    // exp(-(0.1 * 20)^2) = exp(-4).
    const Case cases[] = {
        {FogMode::linear, 5, 1},      {FogMode::linear, 20, 0.5f}, {FogMode::linear, 40, 0},
        {FogMode::exponential, 0, 1}, {FogMode::exponential, 10, std::exp(-1.f)},
        {FogMode::exponential_squared, 10, std::exp(-1.f)}, {FogMode::exponential_squared, 20, std::exp(-4.f)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.distance);
        s.fog_mode = c.mode;
        EXPECT_NEAR(s.fog_factor(c.distance), c.expect, 1e-5);
    }
    s.fog = false;
    // A factor of 1 means the surface keeps its full colour, so switching fog off must give 1 at
    // any distance.
    EXPECT_EQ(s.fog_factor(1000), 1);
}

TEST_F(RenderHeadlessTest, QualityIsClampedRecordedAndKeptAcrossLoads) {
    RenderState& rs = render_state(world_);
    // Fatal, because level 4 is used below and would be clamped to something else in a shorter
    // table.
    ASSERT_GE(quality_levels().size(), 5u);
    // Higher levels never get cheaper.
    for (std::size_t i = 1; i < quality_levels().size(); ++i) {
        EXPECT_GE(quality_levels()[i].particle_cap, quality_levels()[i - 1].particle_cap);
        EXPECT_GE(quality_levels()[i].shadow_map_size, quality_levels()[i - 1].shadow_map_size);
    }
    EXPECT_FALSE(quality_levels().front().shadows);
    EXPECT_TRUE(quality_levels().back().msaa);

    // The second argument says whether the costly changes should be applied as well. It is only
    // recorded here, and read back on the next line but one.
    rs.set_quality(4, false);
    EXPECT_EQ(rs.quality(), 4);
    EXPECT_FALSE(rs.last_quality_applied_expensive());
    world_.load_scene_now(0);
    EXPECT_EQ(render_state(world_).quality(), 4);

    rs.set_quality(99, true);
    // 99 is cut to the last index and, further down, -3 is raised to 0, so callers may pass any
    // int.
    EXPECT_EQ(rs.quality(), static_cast<int>(quality_levels().size()) - 1);
    EXPECT_TRUE(rs.last_quality_applied_expensive());
    rs.set_quality(-3);
    EXPECT_EQ(rs.quality(), 0);
}

// --- Cameras ---------------------------------------------------------------------

TEST_F(RenderHeadlessTest, ProjectionAgreesWithWorldToScreen) {
    // The GL matrices flip Z in one place; a point must land where the
    // gameplay maths says it does, in front of the camera and not mirrored.
    const Vec2 screen = render_state(world_).screen_size();
    // The expected pixels depend on this size, which is what the state reports when there is no
    // window.
    ASSERT_EQ(screen, Vec2(1280, 720));
    struct Case {
        const char* what;
        Vec3 cam_pos, cam_euler, point;
    };
    // Each later case adds one thing that could go wrong: an offset, then position with yaw and
    // pitch, then roll.
    const Case cases[] = {
        {"ahead is the centre", {0, 0, 0}, {0, 0, 0}, {0, 0, 5}},
        {"right and up", {0, 0, 0}, {0, 0, 0}, {2, 1, 8}},
        {"turned and moved", {3, 1, -2}, {10, 70, 0}, {9, 0, 1}},
        {"rolled", {0, 0, 0}, {0, 0, 30}, {1, 0, 6}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Camera& cam = make_camera(c.cam_pos, c.cam_euler);
        // The whole chain from world to clip space, as a vertex shader would apply it. The aspect
        // must come from the same screen size that world_to_screen gets.
        const Vec4 clip = cam.projection_matrix(screen.x / screen.y) * cam.view_matrix() * Vec4(c.point, 1);
        // With a perspective matrix w is positive only in front of the camera. Behind it, the
        // division below would give a plausible but mirrored point.
        ASSERT_GT(clip.w, 0) << "in front of the camera";
        // After the division -1..1 covers the screen, so 0 lands at 640 of 1280 and 360 of 720. Y
        // is not flipped, as screen positions also count upward.
        const Vec2 px{(clip.x / clip.w * 0.5f + 0.5f) * screen.x, (clip.y / clip.w * 0.5f + 0.5f) * screen.y};
        const Vec3 expect = cam.world_to_screen(c.point, screen);
        EXPECT_NEAR(px.x, expect.x, 0.05f);
        EXPECT_NEAR(px.y, expect.y, 0.05f);
        // Depth must fall strictly between the near plane at -1 and the far plane at 1, or GL
        // would clip the point.
        EXPECT_GT(clip.z / clip.w, -1.f);
        EXPECT_LT(clip.z / clip.w, 1.f);
    }
}

TEST_F(RenderHeadlessTest, ProjectionUsesTheGuardedClipPlanesAndFov) {
    Camera& cam = make_camera();
    std::string error;
    // Setting the field from text succeeds even for an unusable value. The limit shows up when the
    // value is used: the matrix expected below is that of a 1 degree field of view.
    ASSERT_TRUE(set_field_from_text(cam, "fov", "0", &error));
    ASSERT_TRUE(set_field_from_text(cam, "far_clip", "0.1", &error));
    const Mat4 p = cam.projection_matrix(1);
    // Built from the clip planes as the getters report them, so it holds whatever they made of the
    // 0.1 given for the far plane.
    const Mat4 expect = glm::perspective(glm::radians(1.f), 1.f, cam.near_clip(), cam.far_clip());
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) EXPECT_FLOAT_EQ(p[i][j], expect[i][j]);
    // The aspect divides the first matrix entry, so an aspect of 0 would give infinity if it were
    // used as it stands.
    EXPECT_TRUE(std::isfinite(cam.projection_matrix(0)[0][0]));
}

TEST_F(RenderHeadlessTest, VisibilityFollowsTheFrustumsOfEnabledCameras) {
    Camera& cam = make_camera();
    cam.set_far_clip(100);
    struct Case {
        const char* what;
        Vec3 pos;
        bool visible;
    };
    // The position of each entry matters, because the later steps refer to boxes 0, 1, 2 and 5 by
    // index.
    const Case cases[] = {
        {"ahead", {0, 0, 10}, true},
        {"behind", {0, 0, -10}, false},
        {"beyond the far plane", {0, 0, 200}, false},
        {"far to the side", {60, 0, 10}, false},
        {"centre outside, an edge inside", {0, 6.2f, 10}, true},
        {"straddling the camera", {0, 0, 0}, true},
    };
    std::vector<MeshRenderer*> boxes;
    for (const Case& c : cases) boxes.push_back(&make_box(c.what, c.pos));
    // One frame decides the visibility of all the boxes at once, so they are created before it.
    present();
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].what);
        EXPECT_EQ(boxes[i]->is_visible(), cases[i].visible);
    }

    // Not drawn means not visible: a disabled renderer, a culled layer, no camera.
    boxes[0]->set_enabled(false);
    boxes[1]->object().set_layer(8);
    // Moved to a spot where a box was seen before, so that only the layer mask can be what hides
    // it.
    boxes[1]->object().transform().set_position({0, 0, 10});
    cam.culling_mask = LayerMask{~(1u << 8)};
    present();
    EXPECT_FALSE(boxes[0]->is_visible());
    EXPECT_FALSE(boxes[1]->is_visible());
    EXPECT_TRUE(boxes[5]->is_visible());
    // The box around the camera itself was visible until now. With no enabled camera left, nothing
    // may count as seen.
    cam.set_enabled(false);
    present();
    EXPECT_FALSE(boxes[5]->is_visible());

    // Another enabled camera that sees it is enough.
    SceneObject& rig = world_.create_object("Camera");
    // Stands at z = 30 and looks back along -Z. Box 5 at the origin is ahead of it, while box 2 at
    // z = 200 is behind it. The first camera stays disabled, so the result is due to this one.
    rig.transform().set_position({0, 0, 30});
    rig.transform().set_euler({0, 180, 0});
    rig.add_component<Camera>();
    present();
    EXPECT_FALSE(boxes[2]->is_visible());
    EXPECT_TRUE(boxes[5]->is_visible());
}

// --- Render lists --------------------------------------------------------------

// Every way a renderer stops being live takes it off the render state's list
// and out of sight; coming back puts it back where it was created.
TEST_F(RenderHeadlessTest, RenderersLeaveTheirListWhenTheyStopBeingLiveAndComeBack) {
    make_camera();
    struct Case {
        const char* what;
        // Plain function pointers are enough, because the lambdas capture nothing and work on what
        // they are given.
        void (*stop)(MeshRenderer&, TextMesh&);
        void (*resume)(MeshRenderer&, TextMesh&);
    };
    const Case cases[] = {
        {"components disabled",
         [](MeshRenderer& r, TextMesh& t) {
             r.set_enabled(false);
             t.set_enabled(false);
         },
         [](MeshRenderer& r, TextMesh& t) {
             r.set_enabled(true);
             t.set_enabled(true);
         }},
        {"object deactivated", [](MeshRenderer& r, TextMesh&) { r.object().set_active(false); },
         [](MeshRenderer& r, TextMesh&) { r.object().set_active(true); }},
        {"parent deactivated", [](MeshRenderer& r, TextMesh&) { r.object().parent()->set_active(false); },
         [](MeshRenderer& r, TextMesh&) { r.object().parent()->set_active(true); }},
    };
    RenderState& rs = render_state(world_);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Renderers created before and after the box give it two neighbours, so its place in the
        // list can be checked once it returns.
        SceneObject& before = world_.create_object("Before");
        before.add_component<MeshRenderer>();
        SceneObject& parent = world_.create_object("Parent");
        MeshRenderer& box = make_box("Box", {0, 0, 8});
        // The parent is there for the third case: switching it off must reach the box although the
        // box's own flag has not changed.
        box.object().set_parent(&parent);
        // The label sits on the same object as the box, so one change to the object or its parent
        // tests both kinds of renderer.
        TextMesh& label = *box.object().add_component<TextMesh>();
        label.set_text("here");
        SceneObject& after = world_.create_object("After");
        after.add_component<MeshRenderer>();
        present();
        ASSERT_TRUE(box.is_visible());
        ASSERT_TRUE(label.is_visible());

        c.stop(box, label);
        // Checked before the next frame: the list has to change at once, not with the next
        // visibility pass.
        EXPECT_FALSE(rs.live<MeshRenderer>().contains(box));
        EXPECT_FALSE(rs.live<TextMesh>().contains(label));
        present();
        EXPECT_FALSE(box.is_visible());
        EXPECT_FALSE(label.is_visible());

        c.resume(box, label);
        present();
        EXPECT_TRUE(box.is_visible());
        EXPECT_TRUE(label.is_visible());
        std::vector<std::string> order;
        for (const MeshRenderer* r : rs.live<MeshRenderer>()) order.push_back(r->object().name());
        // Adding a returning renderer at the end would give Before, After, Box. The place is tied
        // to creation, not to the moment it was enabled.
        EXPECT_EQ(order, (std::vector<std::string>{"Before", "Box", "After"})) << "back in creation order";

        // Destroying the parent takes the box and its label along. The lists have to be empty
        // again, since the next case uses the same world.
        for (SceneObject* o : {&before, &parent, &after}) world_.destroy(o);
        present();
        EXPECT_TRUE(rs.live<MeshRenderer>().empty());
        EXPECT_TRUE(rs.live<TextMesh>().empty());
    }
}

TEST_F(RenderHeadlessTest, ARendererBeingDestroyedIsNotVisibleInItsLastFrame) {
    make_camera();
    MeshRenderer& box = make_box("Box", {0, 0, 8});
    present();
    ASSERT_TRUE(box.is_visible());
    world_.destroy(&box.object());
    RenderState& rs = render_state(world_);
    // Runs the visibility pass alone. A whole step_frame would also remove the object, and box
    // could no longer be read on the next line.
    rs.present(world_);  // the frame's visibility pass, before the end-of-frame destroy
    EXPECT_FALSE(box.is_visible());
    present();
    // From here on box is gone, so the test looks only at the list.
    EXPECT_TRUE(rs.live<MeshRenderer>().empty());
}

// Made mid-frame, as a weapon makes a casing: seen by that frame's pass.
TEST_F(RenderHeadlessTest, ARendererMadeDuringAFrameIsSeenByThatFramesPass) {
    make_camera();
    MeshRenderer* spawned = nullptr;
    world_.phase_hook = [&](Phase p) {
        // The pointer also serves as the guard: once it is set, later frames create nothing more.
        if (p == Phase::frame && !spawned) spawned = &make_box("Casing", {0, 0, 8});
    };
    present();
    ASSERT_NE(spawned, nullptr);
    EXPECT_TRUE(spawned->is_visible());
}

TEST_F(RenderHeadlessTest, BoundsFollowTheObject) {
    MeshRenderer& r = make_box("Box", {1, 2, 3});
    r.object().get<Primitive>()->size = {2, 4, 6};
    // Bounds are worked out when asked for, so the size changed a line earlier already counts.
    // Half of {2, 4, 6} around {1, 2, 3} gives exactly 0 to {2, 4, 6}.
    const Bounds b = r.bounds();
    EXPECT_EQ(b.min, Vec3(0, 0, 0));
    EXPECT_EQ(b.max, Vec3(2, 4, 6));

    SceneObject& flash = world_.create_object("Flash");
    flash.transform().set_position({0, 0, 4});
    flash.transform().set_euler({0, 90, 0});
    auto* quad = flash.add_component<MeshRenderer>();
    quad->mesh.name = "Quad";
    // A flat 2 by 2 extent. A quarter turn about Y moves its width from x to z, so around z = 4 it
    // spans 3 to 5 and has no thickness in x.
    quad->bounds_size = {2, 2, 0};
    EXPECT_EQ(quad->local_triangles().size(), 2u);
    const Bounds q = quad->bounds();
    // Compared with a tolerance because the rotation leaves tiny rounding errors where exact zeros
    // would be.
    EXPECT_NEAR(q.min.z, 3, 1e-5);
    EXPECT_NEAR(q.max.z, 5, 1e-5);
    EXPECT_NEAR(q.max.x - q.min.x, 0, 1e-5);
}

// --- Overlays --------------------------------------------------------------------

TEST_F(RenderHeadlessTest, OverlaysDrawInZOrderOnTheOverlayLayerOnly) {
    struct Case {
        const char* name;
        float z;
        int layer;
        bool enabled;
    };
    // Pain and Reticle share z = 5 and must keep the order in which they were created. Off layer
    // and Disabled would sort to the front if they were not filtered out.
    const Case cases[] = {{"Hit marker", 1000, 14, true}, {"Pain", 5, 14, true},    {"Fade", 50, 14, true},
                          {"Off layer", 1, 0, true},     {"Disabled", 2, 14, false}, {"Reticle", 5, 14, true}};
    for (const Case& c : cases) {
        SceneObject& o = world_.create_object(c.name);
        o.set_layer(c.layer);
        o.transform().set_position({0.5f, 0.5f, c.z});
        o.add_component<OverlayImage>()->set_enabled(c.enabled);
    }
    std::vector<std::string> order;
    for (const OverlayImage* o : render_state(world_).overlays()) order.push_back(o->object().name());
    EXPECT_EQ(order, (std::vector<std::string>{"Pain", "Reticle", "Fade", "Hit marker"}));
    // The object's x and y are read as fractions of the screen, so 0.5, 0.5 is its middle. Its z
    // serves only to order the overlays.
    EXPECT_EQ(render_state(world_).overlays().front()->screen_fraction(), Vec2(0.5f, 0.5f));
}

TEST_F(RenderHeadlessTest, GuiDrawsLastOneFrame) {
    RenderState& rs = render_state(world_);
    // Draws are collected first and become visible through screen_draws() when a frame is
    // presented. They last for that one frame, so a caller has to queue them again each time.
    rs.draw_texture({{0, 0}, {10, 10}}, nullptr, Color::black());
    EXPECT_TRUE(rs.screen_draws().empty());
    present();
    ASSERT_EQ(rs.screen_draws().size(), 1u);
    present();
    EXPECT_TRUE(rs.screen_draws().empty());
}

// --- Textures and meshes ---------------------------------------------------------

TEST_F(RenderHeadlessTest, EveryTextureKindMakesADetailedImage) {
    for (const char* kind : {"noise", "bricks", "planks", "metal", "concrete", "grass"}) {
        SCOPED_TRACE(kind);
        std::string error;
        const auto recipe = nlohmann::json{{"kind", kind}, {"size", 32}, {"seed", 2}};
        const TexturePtr a = generate_texture(recipe, 1, &error);
        ASSERT_NE(a, nullptr) << error;
        EXPECT_EQ(a->width(), 32);
        // A set of packed colours counts the distinct ones. More than 8 among the 1024 pixels
        // rules out a flat fill.
        std::set<std::uint32_t> colours;
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x) colours.insert(a->get_pixel(x, y).to_rgba8());
        EXPECT_GT(colours.size(), 8u) << "not a flat fill";
        // Generating twice from one recipe must give equal bytes, so any randomness has to come
        // from the seed alone.
        const TexturePtr b = generate_texture(recipe, 1, &error);
        EXPECT_EQ(a->rgba(), b->rgba()) << "same recipe, same pixels";
        // The second argument scales the size given in the recipe: 32 * 0.5 = 16.
        EXPECT_EQ(generate_texture(recipe, 0.5f, &error)->width(), 16);
    }
    std::string error;
    // An unknown kind yields a null texture and a message that names the kind.
    EXPECT_EQ(generate_texture(nlohmann::json{{"kind", "marble"}}, 1, &error), nullptr);
    EXPECT_NE(error.find("marble"), std::string::npos);
}

// A recipe field of the wrong type used to throw out of the loader at start-up,
// and numbers beyond int or float range reached the painters' integer casts.
TEST_F(RenderHeadlessTest, BadTextureRecipeFieldsAreRefusedNamingFileAndField) {
    struct Case {
        const char* fields;  // added to a valid bricks recipe
        const char* field;
    };
    // The cases cover wrong types, a fraction where an integer is needed, a negative scale and a
    // colour that is too short. 9999999999 does not fit in 32 bits, and "nan" is a string, not a
    // number.
    const Case cases[] = {
        {R"("size": "big")", "size"},     {R"("size": null)", "size"},     {R"("size": 1e308)", "size"},
        {R"("seed": 2.5)", "seed"},       {R"("seed": 9999999999)", "seed"}, {R"("scale": 1e308)", "scale"},
        {R"("scale": -1)", "scale"},      {R"("scale": "nan")", "scale"},  {R"("base": [1, 1])", "base"},
        {R"("accent": [1, 1e308, 0])", "accent"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fields);
        const test::TempDir dir("textures");
        // Puts the field behind a valid kind, giving for example {"kind": "bricks", "size":
        // "big"}, so that only the added field can be the reason for the refusal.
        dir.write("wall.json", std::string(R"({"kind": "bricks", )") + c.fields + "}");
        TextureLibrary lib;
        std::string error;
        // Unlike a material with a bad property, a recipe with a bad field is dropped whole:
        // nothing is counted and nothing can be found under its name.
        EXPECT_EQ(lib.load_recipes(dir.path().string(), 1, &error), 0);
        EXPECT_NE(error.find(std::string("wall.json: field '") + c.field + "'"), std::string::npos) << error;
        EXPECT_EQ(lib.find("wall"), nullptr);
    }
}

TEST_F(RenderHeadlessTest, RuntimeTexturesPublishOnApply) {
    const TexturePtr t = create_texture(4, 2);
    // The version is what tells a user of the texture that its pixels have changed. Writing pixels
    // leaves it alone and apply() moves it on, so many writes can be published as one change.
    const auto v0 = t->version();
    t->set_pixel(3, 1, Color::red());
    // Valid positions are x 0 to 3 and y 0 to 1. A write outside is dropped, and the read at the
    // same place below gives the clear colour.
    t->set_pixel(9, 9, Color::red());  // ignored
    EXPECT_EQ(t->version(), v0);
    t->apply();
    EXPECT_NE(t->version(), v0);
    EXPECT_EQ(t->get_pixel(3, 1), Color::red());
    EXPECT_EQ(t->get_pixel(9, 9), Color::clear());
}

TEST_F(RenderHeadlessTest, FlatMeshesFaceOutwardUnderMirroring) {
    const auto tris = primitive_triangles(PrimitiveShape::box, Vec3{1.f}, 8);
    // The second and third scales mirror the shape, since an odd number of axes is negative. That
    // would reverse the winding of every triangle if append_flat did not correct for it.
    for (const Vec3 scale : {Vec3(1, 1, 1), Vec3(-1, 1, 1), Vec3(2, -3, 1)}) {
        SCOPED_TRACE(scale.x * 10 + scale.y);
        std::vector<MeshVertex> v;
        append_flat(v, tris, glm::scale(Mat4(1.f), scale), Color::white());
        ASSERT_EQ(v.size(), tris.size() * 3);
        for (std::size_t i = 0; i < v.size(); i += 3) {
            // The box is centred on the origin, so the middle of a triangle also serves as the
            // outward direction to compare its normal with.
            const Vec3 centre = (v[i].position + v[i + 1].position + v[i + 2].position) / 3.f;
            // The cross product gives the side from which the corners run counter-clockwise. It
            // has to agree with the stored normal, or culling and lighting would disagree about
            // the front.
            const Vec3 wound = cross(v[i + 1].position - v[i].position, v[i + 2].position - v[i].position);
            EXPECT_GT(dot(v[i].normal, centre), 0) << "normal points out";
            EXPECT_GT(dot(wound, v[i].normal), 0) << "winding agrees with the normal";
        }
    }
}

TEST_F(RenderHeadlessTest, BuiltInMeshesFaceTheWayTheySay) {
    struct Case {
        const char* mesh;
        // A zero vector is a marker here and not a direction: it selects the outward test instead
        // of the comparison with one fixed normal.
        Vec3 facing;  // zero: closed, every face points away from `inside`
        Vec3 inside;
    };
    const Case cases[] = {{"Box", {}, {}},      {"Wedge", {}, {0, -0.25f, 0.25f}}, {"Cylinder", {}, {}},
                          {"Sphere", {}, {}},   {"Quad", {0, 0, -1}, {}},          {"Plane", {0, 1, 0}, {}}};
    SceneObject& obj = world_.create_object("Shape");
    auto* r = obj.add_component<MeshRenderer>();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mesh);
        // One renderer serves every case, because local_triangles() looks up the mesh by its
        // present name.
        r->mesh.name = c.mesh;
        const auto tris = r->local_triangles();
        // Two triangles make a quad, the smallest shape in the table. Without this check an empty
        // mesh would pass the loop below untested.
        ASSERT_GE(tris.size(), 2u);
        for (const Triangle& t : tris) {
            // For a closed shape, the line from the inner point to the middle of a face must run
            // with the face's normal. The wedge uses an inner point of its own in place of the
            // origin.
            if (c.facing == Vec3(0.f)) EXPECT_GT(dot(t.normal(), (t.a + t.b + t.c) / 3.f - c.inside), 0);
            else EXPECT_NEAR(dot(t.normal(), c.facing), 1, 1e-5);
        }
    }
}

TEST_F(RenderHeadlessTest, WorldTextIsVisibleInFrontOfTheCameraOnly) {
    make_camera();
    struct Case {
        Vec3 pos;
        bool visible;
    };
    // The last label is in front of the camera but 40 to the side at a distance of 6, about 81
    // degrees off the view axis.
    const Case cases[] = {{{0, 0, 6}, true}, {{0, 0, -6}, false}, {{40, 0, 6}, false}};
    std::vector<TextMesh*> labels;
    for (const Case& c : cases) {
        SceneObject& o = world_.create_object("Label");
        o.transform().set_position(c.pos);
        labels.push_back(o.add_component<TextMesh>());
        labels.back()->set_text("+10 s");
    }
    present();
    for (std::size_t i = 0; i < labels.size(); ++i) EXPECT_EQ(labels[i]->is_visible(), cases[i].visible) << i;
}

TEST_F(RenderHeadlessTest, TextLayoutStaysInsideItsBox) {
    FontAtlas font;
    if (!font.load_first({std::filesystem::path(MF_CONTENT_DIR) / "fonts" / "DejaVuSans.ttf"}))
        GTEST_SKIP() << "no font";
    // The box is 400 wide and 100 high around (300, 150). Y grows upward, so upper text belongs
    // near 200.
    const Rect box{{100, 100}, {500, 200}};
    struct Case {
        TextAlignment align;
        // Zero means that the middle is not checked for this alignment.
        float expect_x;  // where the text's middle should sit
    };
    const Case cases[] = {{TextAlignment::upper_left, 0}, {TextAlignment::middle_center, 300},
                          {TextAlignment::lower_right, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.align));
        const auto quads = font.layout("Kills 12", 40, c.align, box);
        // "Kills 12" has eight characters, but the space has nothing to draw and gets no quad.
        ASSERT_EQ(quads.size(), 7u) << "a quad per visible glyph";
        // Starts from a real glyph and grows from there. An empty rect at the origin would wrongly
        // pull the minimum to zero.
        Rect ink{quads.front().screen.min, quads.front().screen.max};
        for (const GlyphQuad& q : quads) {
            ink.min = glm::min(ink.min, q.screen.min);
            ink.max = glm::max(ink.max, q.screen.max);
        }
        // Glyph shapes may reach slightly past their advance box, hence the two units of slack on
        // each side.
        EXPECT_GE(ink.min.x, box.min.x - 2);
        EXPECT_LE(ink.max.x, box.max.x + 2);
        EXPECT_GE(ink.min.y, box.min.y - 2);
        EXPECT_LE(ink.max.y, box.max.y + 2);
        if (c.expect_x > 0) {
            EXPECT_NEAR(ink.center().x, c.expect_x, 6);
        }
        if (c.align == TextAlignment::upper_left) {
            EXPECT_NEAR(ink.min.x, box.min.x, 4);
            // The vertical tolerance is larger than the horizontal one, because a line reserves
            // space above its tallest letters and below its baseline.
            EXPECT_NEAR(ink.max.y, box.max.y, 12);
        }
        if (c.align == TextAlignment::lower_right) {
            EXPECT_NEAR(ink.max.x, box.max.x, 4);
            EXPECT_NEAR(ink.min.y, box.min.y, 14);
        }
    }
}

TEST_F(RenderHeadlessTest, WrappedTextBreaksToTheBoxAndKeepsTheLinesThatFit) {
    FontAtlas font;
    if (!font.load_first({std::filesystem::path(MF_CONTENT_DIR) / "fonts" / "DejaVuSans.ttf"}))
        GTEST_SKIP() << "no font";
    const float size = 28, width = 400;
    const std::string json = R"({"position":[1.25,0.5,-3],"velocity":[0,0,0],"grounded":true,"crouched":false,)"
                             R"("health":100,"zoom":false,"view":"first","yaw":12.5,"pitch":-3})";
    struct Case {
        const char* what;
        std::string text;
        // A lower limit only, so that small differences in glyph widths do not break the test.
        std::size_t min_lines;
    };
    // The sentence can break at spaces, the JSON has none and must break after commas, and the row
    // of W offers no break at all. The last text has explicit line ends, including an empty line.
    const std::vector<Case> cases{
        {"words", "the quick brown fox jumps over the lazy dog and keeps on running far away", 2},
        {"one JSON line breaks after commas", json, 3},
        {"a word wider than the box breaks inside it", std::string(80, 'W'), 3},
        {"short lines and a blank one stay as they are", "kills 3\n\nmedals 2", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto lines = font.wrap_lines(c.text, size, width);
        EXPECT_GE(lines.size(), c.min_lines);
        std::string rejoined;
        for (std::string_view l : lines) {
            // The width is measured with the same font and size as the wrapping. The small margin
            // only absorbs rounding in the sum.
            EXPECT_LE(font.line_width(l, size), width + 0.01f) << l;
            // Spaces are left out on both sides, since a break may swallow the space it falls on.
            // The expected text drops line ends too, because the lines come back without them.
            for (const char ch : l) if (ch != ' ') rejoined += ch;
        }
        std::string expected;
        for (const char ch : c.text) if (ch != ' ' && ch != '\n') expected += ch;
        EXPECT_EQ(rejoined, expected) << "nothing is lost or repeated";
    }
    // The empty line must stay as a line of its own, or the text after it would move up.
    EXPECT_EQ(font.wrap_lines("kills 3\n\nmedals 2", size, width)[1], "");

    // Overflow: a bottom-aligned log keeps its last lines, a top-aligned text its first.
    const float lh = font.line_height(size);
    // Room for three and a half lines: three fit whole, and the fourth must be dropped rather than
    // drawn half outside.
    const Rect box{{0, 0}, {width, lh * 3.5f}};
    const std::string log = "first\nsecond\nthird\nfourth\nlast";
    auto ink_rows = [&](TextAlignment a) {
        std::vector<GlyphQuad> quads = font.layout(log, size, a, box, true);
        // Start far beyond any real position, so that the first glyph replaces both values.
        float top = -1e9f, bottom = 1e9f;
        for (const GlyphQuad& q : quads) {
            top = std::max(top, q.screen.max.y);
            bottom = std::min(bottom, q.screen.min.y);
        }
        // Returns the number of glyphs, then the lowest and highest edge of the ink.
        return std::pair{quads.size(), std::pair{bottom, top}};
    };
    const auto lower = ink_rows(TextAlignment::lower_left);
    const auto upper = ink_rows(TextAlignment::upper_left);
    // Which lines survived is told by their glyph count: third, fourth and last have 5 + 6 + 4 =
    // 15 letters, while first, second and third have 5 + 6 + 5 = 16.
    EXPECT_EQ(lower.first, std::string("thirdfourthlast").size());
    EXPECT_EQ(upper.first, std::string("firstsecondthird").size());
    for (const auto& r : {lower.second, upper.second}) {
        EXPECT_GE(r.first, box.min.y - 2);
        EXPECT_LE(r.second, box.max.y + 2);
    }
    // Without wrap nothing is dropped.
    EXPECT_EQ(font.layout(log, size, TextAlignment::lower_left, box).size(), std::string("firstsecondthirdfourthlast").size());
}

// --- Bounds --------------------------------------------------------------------

// The bounds come from the shape's corners, not its triangles: they must still
// be exactly the triangles' box, turned and scaled.
TEST_F(RenderHeadlessTest, PrimitiveBoundsAreTheBoxOfItsWorldTriangles) {
    const struct {
        PrimitiveShape shape;
        Vec3 size;
    } cases[] = {{PrimitiveShape::box, {2, 1, 4}}, {PrimitiveShape::wedge, {3, 2, 6}},
                 {PrimitiveShape::cylinder, {1.5f, 3, 9}}, {PrimitiveShape::box, {-2, 1, 0.5f}}};
    for (const auto& c : cases) {
        SceneObject& obj = world_.create_object("Shape");
        obj.transform().set_position({3, -1, 7});
        obj.transform().set_euler({20, 35, -10});
        // Turn and uneven scale are combined on purpose: the bounds of a turned shape cannot be
        // had by scaling an unturned box.
        obj.transform().set_local_scale({1.5f, 0.5f, 2});
        auto* p = obj.add_component<Primitive>();
        p->shape = c.shape;
        p->size = c.size;
        // Seven segments leave the cylinder without opposite corner pairs, so its real extent is
        // smaller on some sides than that of a full circle.
        p->segments = 7;
        const auto tris = p->world_triangles();
        // Begins at an actual corner, not at zero. The shape stands away from the origin, and a
        // box begun there would be too large.
        Bounds want{tris[0].a, tris[0].a};
        for (const Triangle& t : tris)
            for (Vec3 v : {t.a, t.b, t.c}) want.encapsulate(v);
        // Must match the box gathered from the triangles in both directions: too small would hide
        // the shape early, too large would not be exact.
        const Bounds got = p->world_bounds();
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(got.min[i], want.min[i], 1e-4f) << static_cast<int>(c.shape);
            EXPECT_NEAR(got.max[i], want.max[i], 1e-4f) << static_cast<int>(c.shape);
        }
        world_.destroy(&obj);
    }
}

}  // namespace
}  // namespace mf
