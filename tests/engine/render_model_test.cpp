// Composed models: loading and checking model files, the part hierarchy they
// build (headless), and how the GL renderer draws parts and the minimap.
#include <gtest/gtest.h>


#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <SDL.h>
#include <epoxy/gl.h>

#include "engine/base/log.hpp"
#include "engine/core/object.hpp"
#include "engine/core/world.hpp"
#include "engine/geometry/primitive.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/composed_model.hpp"
#include "engine/render/gl/gl_renderer.hpp"
#include "engine/render/light.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "engine/render/render_state.hpp"
#include "engine/render/render_types.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/minimap.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/ui_types.hpp"
#include "support/temp_dir.hpp"
#include "support/display.hpp"
#include "support/gl_context.hpp"
#include "support/test_world.hpp"

namespace mf {
namespace {

// --- Loading -----------------------------------------------------------------------

TEST(ComposedModelLoadTest, BadFilesAreRejectedNamingTheFilePartAndField) {
    // Each row is judged by pieces found anywhere in the message, so the wording around them can
    // change, but the part index, the quoted field name and the telling word have to stay.
    struct Case {
        const char* what;
        std::string json;
        std::vector<std::string> expected;  // pieces of the message
    };
    // Part indices count from zero in file order: the Teapot is in the second entry, so its
    // message has to say part 1. The loop row asks for no index.
    const std::vector<Case> cases{
        {"bad shape", R"({"parts": [{"name": "A", "shape": "Box"}, {"name": "B", "shape": "Teapot"}]})",
         {"part 1", "\"shape\"", "Teapot"}},
        {"unknown parent", R"({"parts": [{"name": "A", "shape": "Box", "parent": "Torso"}]})",
         {"part 0", "\"parent\"", "Torso"}},
        {"parent loop",
         R"({"parts": [{"name": "A", "shape": "Box", "parent": "B"}, {"name": "B", "shape": "Box", "parent": "A"}]})",
         {"\"parent\"", "loop"}},
        {"short size", R"({"parts": [{"name": "A", "shape": "Box", "size": [1, 2]}]})",
         {"part 0", "\"size\""}},
        {"flat size", R"({"parts": [{"name": "A", "shape": "Box", "size": [1, 0, 1]}]})",
         {"part 0", "\"size\"", "positive"}},
        {"text position", R"({"parts": [{"name": "A", "shape": "Box", "position": "up"}]})",
         {"part 0", "\"position\""}},
        {"no name", R"({"parts": [{"shape": "Box"}]})", {"part 0", "\"name\"", "missing"}},
        {"twice the same name", R"({"parts": [{"name": "A", "shape": "Box"}, {"name": "A", "shape": "Box"}]})",
         {"part 1", "\"name\""}},
        {"no parts", R"({"bits": []})", {"\"parts\""}},
        {"not JSON", "{parts", {"JSON"}},
        // 1e308 is a JSON number but an infinite float: it would pass "positive" and poison the mesh.
        {"infinite size", R"({"parts": [{"name": "A", "shape": "Box", "size": [1e308, 1, 1]}]})",
         {"part 0", "\"size\"", "finite"}},
        {"infinite position", R"({"parts": [{"name": "A", "shape": "Box", "position": [0, -1e308, 0]}]})",
         {"part 0", "\"position\""}},
        {"infinite colour", R"({"parts": [{"name": "A", "shape": "Box", "color": [1, 1, 1e300]}]})",
         {"part 0", "\"color\""}},
    };
    const test::TempDir content("model");
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.what);
        // A file per case: loads are cached by file.
        const std::string path = fmt::format("models/case{}.json", i);
        content.write(path, c.json);
        // A fresh string for each row, so that text left by an earlier failure cannot satisfy the
        // searches below.
        std::string error;
        EXPECT_EQ(load_model(content.path(), path, &error), nullptr);
        EXPECT_NE(error.find(path), std::string::npos) << error;
        for (const std::string& piece : c.expected) EXPECT_NE(error.find(piece), std::string::npos) << error;
    }
}

TEST(ComposedModelLoadTest, UnsafeAndMissingPathsAreRejected) {
    const test::TempDir content("model");
    // One path climbs out of the content directory, one is absolute, one uses backslashes and one
    // is empty. They are refused for their form, so the message has to name the model field as
    // well as repeat the path.
    for (const char* path : {"../outside.json", "/etc/passwd", "models\\zombie.json", ""}) {
        std::string error;
        EXPECT_EQ(load_model(content.path(), path, &error), nullptr) << path;
        EXPECT_NE(error.find("\"model\""), std::string::npos) << error;
        EXPECT_NE(error.find(path), std::string::npos) << error;
    }
    // A well-formed path with no file behind it also gives null, but here only the file name has
    // to appear in the message.
    std::string error;
    EXPECT_EQ(load_model(content.path(), "models/nothing.json", &error), nullptr);
    EXPECT_NE(error.find("nothing.json"), std::string::npos) << error;
}

TEST(ComposedModelLoadTest, LoadsAreCachedAndTheShippedModelsAreValid) {
    const test::TempDir content("model");
    // The colour has three numbers on purpose: alpha may be left out and then has to come back as
    // 1.
    content.write("models/m.json", R"({"parts": [{"name": "A", "shape": "Sphere", "color": [0.1, 0.2, 0.3]}]})");
    std::string error;
    const auto first = load_model(content.path(), "models/m.json", &error);
    ASSERT_NE(first, nullptr) << error;
    ASSERT_TRUE(first->parts.front().color.has_value());
    EXPECT_FLOAT_EQ(first->parts.front().color->a, 1.f);
    // With the file gone, the second load can only succeed from the cache. Comparing the pointers
    // also shows that callers share one loaded model instead of getting equal copies.
    std::filesystem::remove(content.path() / "models/m.json");
    EXPECT_EQ(load_model(content.path(), "models/m.json", &error), first);

    for (const char* path : {"models/zombie.json", "models/crate.json"}) {
        EXPECT_NE(load_model(MF_CONTENT_DIR, path, &error), nullptr) << error;
    }
    const auto zombie = load_model(MF_CONTENT_DIR, "models/zombie.json", &error);
    ASSERT_NE(zombie, nullptr);
    // Only the presence of the six names is checked, so the shipped zombie may list its parts in
    // another order or gain more of them.
    std::vector<std::string> names;
    for (const ModelPartDef& p : zombie->parts) names.push_back(p.name);
    for (const char* part : {"Head", "Torso", "LeftArm", "RightArm", "LeftLeg", "RightLeg"})
        EXPECT_NE(std::find(names.begin(), names.end(), part), names.end()) << part;
}

// --- Building ----------------------------------------------------------------------

class ComposedModelBuildTest : public ::testing::Test {
protected:
    // The log is one instance for the whole process, so what the constructor silences the
    // destructor has to turn back on, or later tests in the same binary would run without
    // diagnostics on stderr.
    ComposedModelBuildTest() {
        register_render_types();
        register_geometry_types();
        Log::instance().set_diagnostics_to_stderr(false);
    }
    ~ComposedModelBuildTest() override { Log::instance().set_diagnostics_to_stderr(true); }
};

TEST_F(ComposedModelBuildTest, PartsBecomeNamedNestedChildrenWithTheirLocalPoses) {
    const test::TempDir content("model");
    // Children listed before their parent still hang off it.
    content.write("models/guy.json", R"({"parts": [
        {"name": "Head", "shape": "Sphere", "size": [0.3, 0.3, 0.3], "position": [0, 0.5, 0], "parent": "Torso"},
        {"name": "Torso", "shape": "Box", "size": [0.5, 0.7, 0.3], "position": [0, 1.2, 0], "material": "Flesh"},
        {"name": "LeftArm", "shape": "Cylinder", "size": [0.1, 0.6, 0.1], "position": [-0.3, 0.1, 0],
         "rotation": [0, 0, 90], "parent": "Torso", "color": [0.3, 0.4, 0.3]}]})");
    // The temp directory becomes the world's content root, and the component's relative model path
    // is resolved against it.
    test::TestWorld w{content.path()};
    SceneObject& guy = w.create_object("Zombie");
    // Moving the root away from the origin makes local and world positions differ, so a part
    // placed without its parent's offset would be caught.
    guy.transform().set_position({10, 0, 0});
    // The object is off while the component is added, so the model path is already set when
    // activation brings the component to life.
    guy.set_active(false);
    guy.add_component<ComposedModel>()->model = "models/guy.json";
    guy.set_active(true);  // created now, as a scene load does
    w.step_frame(1.0 / 60);

    struct Expected {
        const char* path;
        const char* parent;
        const char* shape;
        Vec3 local_pos, world_pos, size, bounds;  // bounds: world-space extent
    };
    // World positions add up along the chain: the head is at 1.2 + 0.5 = 1.7 high, the arm at x =
    // 10 - 0.3 = 9.7 and y = 1.2 + 0.1 = 1.3. The arm's 90 degree turn about Z swaps its width and
    // height, so a size of 0.1 x 0.6 gives bounds of 0.6 x 0.1.
    const std::vector<Expected> parts{
        {"Torso", "Zombie", "Box", {0, 1.2f, 0}, {10, 1.2f, 0}, {0.5f, 0.7f, 0.3f}, {0.5f, 0.7f, 0.3f}},
        {"Torso/Head", "Torso", "Sphere", {0, 0.5f, 0}, {10, 1.7f, 0}, {0.3f, 0.3f, 0.3f}, {0.3f, 0.3f, 0.3f}},
        {"Torso/LeftArm", "Torso", "Cylinder", {-0.3f, 0.1f, 0}, {9.7f, 1.3f, 0}, {0.1f, 0.6f, 0.1f}, {0.6f, 0.1f, 0.1f}},
    };
    // Only the torso has no parent in the file, so it alone hangs directly off the object; the
    // other two are found through it.
    EXPECT_EQ(guy.child_count(), 1u);
    for (const Expected& e : parts) {
        SCOPED_TRACE(e.path);
        SceneObject* part = guy.find_path(e.path);
        ASSERT_NE(part, nullptr);
        EXPECT_EQ(part->parent()->name(), e.parent);
        const MeshRenderer* r = part->get<MeshRenderer>();
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->mesh.name, e.shape);
        const Transform& t = part->transform();
        EXPECT_NEAR(glm::distance(t.local_position(), e.local_pos), 0.f, 1e-5f);
        EXPECT_NEAR(glm::distance(t.position(), e.world_pos), 0.f, 1e-5f);
        // Sizes stay off the transforms, or children would inherit them.
        EXPECT_NEAR(glm::distance(t.local_scale(), Vec3{1.f}), 0.f, 1e-6f);
        ASSERT_NE(part->get<ModelPart>(), nullptr);
        EXPECT_NEAR(glm::distance(part->get<ModelPart>()->size, e.size), 0.f, 1e-6f);
        // Sizes are full extents, not radii or half extents: a sphere of size 0.3 has bounds 0.3
        // across.
        EXPECT_NEAR(glm::distance(r->bounds().size(), e.bounds), 0.f, 1e-4f);
    }
    const SceneObject* arm = guy.find_path("Torso/LeftArm");
    EXPECT_NEAR(glm::distance(arm->transform().local_euler(), Vec3{0, 0, 90}), 0.f, 1e-3f);
    // The part's own colour shows up in the material used for drawing, with alpha filled in as 1,
    // while a material given in the file is kept by name.
    EXPECT_EQ(arm->get<MeshRenderer>()->draw_material().color(), (Color{0.3f, 0.4f, 0.3f, 1.f}));
    EXPECT_EQ(guy.find_path("Torso")->get<MeshRenderer>()->material.name, "Flesh");

    std::string error;
    // A second build has to report failure and leave the hierarchy alone: the torso still has just
    // the head and the arm, not two of each.
    EXPECT_FALSE(guy.get<ComposedModel>()->build(&error)) << "built once only";
    EXPECT_EQ(guy.find_path("Torso")->child_count(), 2u);
}

TEST_F(ComposedModelBuildTest, AModelThatCannotLoadBuildsNothingAndSaysWhy) {
    const test::TempDir content("model");
    test::TestWorld w{content.path()};
    SceneObject& obj = w.create_object("Prop");
    auto* model = obj.add_component<ComposedModel>();
    model->model = "models/absent.json";
    std::string error;
    // Calling build directly, before any frame has run, lets the test catch the message in its own
    // string.
    EXPECT_FALSE(model->build(&error));
    EXPECT_NE(error.find("absent.json"), std::string::npos) << error;
    EXPECT_EQ(obj.child_count(), 0u);
    // Nothing is asserted after this: the frame only has to run through with a component whose
    // model never loaded.
    w.step_frame(1.0 / 60);
}

// --- Drawing -----------------------------------------------------------------------

constexpr int kWidth = 320;
constexpr int kHeight = 180;

using test::Rgb;

// Each test gets its own content directory, world, renderer and off-screen target. Tests write
// their model files and create objects first, then call present once and read pixels back from the
// target.
class ModelGlTest : public ::testing::Test {
protected:
    void SetUp() override {
        // This has to come first, since the renderer and framebuffer calls further down need a
        // current GL context.
        MF_NEED_DISPLAY(test::have_gl_context(), "no display or no GL 3.3 context");
        Log::instance().set_diagnostics_to_stderr(false);
        register_render_types();
        register_geometry_types();
        register_ui_types();
        register_minimap_types();
        content_ = std::make_unique<test::TempDir>("model");
        world_ = std::make_unique<test::TestWorld>(content_->path());
        renderer_ = &world_->add_subsystem<GlRenderer>();
        std::string error;
        {
            // The inner braces end the pause as soon as init returns, so what the tests allocate
            // later falls outside it.
            const test::LeakCheckPause driver;
            ASSERT_TRUE(renderer_->init(&error)) << error;
        }
        renderer_->set_viewport(kWidth, kHeight);
        target_ = std::make_unique<test::RenderTarget>(kWidth, kHeight);
        // The status call below reports on whichever framebuffer is bound, so the target has to be
        // bound before it is checked.
        target_->bind();
        ASSERT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
        RenderSettings& s = render_state(*world_).settings();
        // Fog would mix its own colour into the pixels by distance and upset the colour checks.
        s.fog = false;
        s.ambient_color = {0.2f, 0.2f, 0.2f, 1};
        s.sun_intensity = 0;
    }
    // GoogleTest calls this even when SetUp stopped early, so members may still be null; resetting
    // an empty unique_ptr does nothing. The world goes before the directory it was given as
    // content root.
    void TearDown() override {
        target_.reset();
        world_.reset();
        content_.reset();
        Log::instance().set_diagnostics_to_stderr(true);
    }
    // GL draws into the framebuffer bound at the time, so the target is bound again right before
    // the frame that fills it.
    void present() {
        target_->bind();
        world_->step_frame(1.0 / 60);
    }

    std::unique_ptr<test::TempDir> content_;
    std::unique_ptr<test::TestWorld> world_;
    // Not owned here: the world holds the subsystem, so the pointer is good only as long as world_
    // is.
    GlRenderer* renderer_ = nullptr;
    std::unique_ptr<test::RenderTarget> target_;
};

// Thresholds instead of an exact colour, because lighting changes how bright the red comes out.
// The black background and the blue body both fail on the red channel.
bool reddish(Rgb p) { return p.r > 100 && p.g < 40 && p.b < 40; }

TEST_F(ModelGlTest, AChildPartIsDrawnAtItsOwnSizeWhereItsParentPutsIt) {
    // A tiny body; were its size passed down, the arm would shrink to a speck beside it.
    content_->write("models/m.json", R"({"parts": [
        {"name": "Body", "shape": "Box", "size": [0.1, 0.1, 0.1], "color": [0, 0, 1]},
        {"name": "Arm", "shape": "Box", "size": [0.4, 1.2, 1], "position": [1.5, 0.5, 0], "parent": "Body",
         "color": [1, 0, 0]}]})");
    SceneObject& cam_obj = world_->create_object("Main Camera");
    auto* cam = cam_obj.add_component<Camera>();
    cam->background = Color::black();
    SceneObject& sun = world_->create_object("Sun");
    auto* light = sun.add_component<Light>();
    light->type = LightType::directional;
    SceneObject& model = world_->create_object("Model");
    model.transform().set_position({0, 0, 6});
    model.set_active(false);
    model.add_component<ComposedModel>()->model = "models/m.json";
    model.set_active(true);
    present();

    const SceneObject* arm = model.find_path("Body/Arm");
    ASSERT_NE(arm, nullptr);
    const Vec3 at = cam->world_to_screen(arm->transform().position(), {kWidth, kHeight});
    ASSERT_GT(at.x, kWidth / 2.f);
    const Rgb hit = target_->pixel({at.x, at.y});
    EXPECT_TRUE(reddish(hit)) << hit.r << "," << hit.g << "," << hit.b;
    // The arm is tall and thin, as its size says: on its front face, 0.5 m up is
    // still the arm, 0.35 m to the side is not.
    const auto on_face = [&](Vec3 offset) {
        // The arm is 1 m deep, so -0.5 in Z moves the point from its centre to the face towards
        // the camera. That face reaches 0.2 m to each side and 0.6 m up and down, so 0.5 up lies
        // within it and 0.35 sideways lies beyond its edge.
        const Vec3 p = cam->world_to_screen(arm->transform().position() + offset + Vec3{0, 0, -0.5f}, {kWidth, kHeight});
        return reddish(target_->pixel({p.x, p.y}));
    };
    EXPECT_TRUE(on_face({0, 0.5f, 0}));
    EXPECT_FALSE(on_face({0.35f, 0, 0}));
    EXPECT_FALSE(on_face({-0.35f, 0, 0}));
    // A mirrored picture would put red at the first of these pixels, and an arm left at its
    // parent's position would put it at the second.
    EXPECT_FALSE(reddish(target_->pixel({kWidth - at.x, at.y})));
    EXPECT_FALSE(reddish(target_->pixel({kWidth / 2.f, kHeight / 2.f})));
}

TEST_F(ModelGlTest, MinimapDotsSitOnTheSideOfTheMarkerAroundTheDarkSquare) {
    SceneObject& canvas = world_->create_object("HUD");
    canvas.add_component<Canvas>();
    // A white backdrop shows the map's square is dark but see-through.
    SceneObject& backdrop = world_->create_object("Backdrop", &canvas);
    backdrop.add_component<RectTransform>()->size = {1920, 1080};
    backdrop.add_component<Image>();
    SceneObject& widget = world_->create_object("Map", &canvas);
    auto* rt = widget.add_component<RectTransform>();
    rt->anchored_position = {0, 0};
    rt->size = {600, 600};
    auto* map = widget.add_component<Minimap>();
    // The range runs from the centre to the rim: half of the 600 wide map is 300 units for 50 m,
    // so a marker 25 m away sits 150 units out.
    map->range = 50;
    map->size = 600;

    SceneObject& player = world_->create_object("Player");
    render_state(*world_).set_player(&player);
    player.transform().set_position({100, 0, 100});
    player.transform().set_euler({0, 90, 0});  // facing +X: +X is up on the map, -Z to the right
    // Directions follow from the offset to the player at (100, 100), with y up on screen. The
    // marker at (75, 125) is 25 m back along X, so down, and 25 m along +Z, so left, which gives
    // (-1, -1).
    struct Case {
        const char* name;
        Vec3 world_pos;
        Color color;
        Vec2 expected_dir;  // on screen from the map's centre, in steps of 25 m
    };
    const std::vector<Case> cases{
        {"ahead", {125, 0, 100}, {0, 1, 0, 1}, {0, 1}},
        {"right", {100, 0, 75}, {1, 0, 0, 1}, {1, 0}},
        {"behind-left", {75, 0, 125}, {0, 0, 1, 1}, {-1, -1}},
    };
    for (const Case& c : cases) {
        SceneObject& o = world_->create_object(c.name);
        o.transform().set_position(c.world_pos);
        o.add_component<MinimapMarker>()->color = c.color;
    }
    present();

    // The rect is in canvas units while pixels are read from the target, so centre and half width
    // are both multiplied by the canvas scale.
    const float k = canvas.get<Canvas>()->scale_factor({kWidth, kHeight});
    const Rect r = rt->world_rect();
    const Vec2 centre = r.center() * k;
    const float half_px = r.size().x * 0.5f * k;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Vec2 at = centre + c.expected_dir * (half_px * 0.5f);  // 25 of 50 metres: half way to the rim
        const Rgb dot = target_->pixel(at);
        EXPECT_NEAR(dot.r, c.color.r * 255, 2);
        EXPECT_NEAR(dot.g, c.color.g * 255, 2);
        EXPECT_NEAR(dot.b, c.color.b * 255, 2);
        // The mirrored spot holds no marker in any of the three rows, so a map with a flipped axis
        // or a half turn would not pass by symmetry.
        const Rgb opposite = target_->pixel(centre - c.expected_dir * (half_px * 0.5f));
        EXPECT_FALSE(opposite.r == dot.r && opposite.g == dot.g && opposite.b == dot.b);
    }
    // This spot, to the right and a little below the centre, is clear of the dots. White seen
    // through the dark square has to come out as a middle grey, neither black nor white, with red
    // equal to blue.
    const Rgb square = target_->pixel(centre + Vec2{half_px * 0.8f, half_px * -0.3f});
    EXPECT_GT(square.r, 40);
    EXPECT_LT(square.r, 200);
    EXPECT_EQ(square.r, square.b);
    EXPECT_EQ(target_->pixel({2, 2}).r, 255) << "the backdrop outside the map";
    // The map's square stays below 200 over the white backdrop, so full red and green at the
    // centre must come from the player's own dot.
    const Rgb player_dot = target_->pixel(centre);
    EXPECT_EQ(player_dot.r, 255);
    EXPECT_EQ(player_dot.g, 255);
}

}  // namespace
}  // namespace mf
