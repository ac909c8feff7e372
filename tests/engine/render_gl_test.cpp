// Pixel tests of the GL renderer in a hidden window with a GL 3.3 core
// context. Without a display or a context they skip, or fail where a
// display is required.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <epoxy/gl.h>
#include <stb_image.h>

#include "engine/base/log.hpp"
#include "engine/core/object.hpp"
#include "engine/core/world.hpp"
#include "engine/geometry/primitive.hpp"
#include "engine/input/touch_controls.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/color_correction_effect.hpp"
#include "engine/render/gl/gl_renderer.hpp"
#include "engine/render/gl/gl_shaders.hpp"
#include "engine/render/light.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "engine/render/render_state.hpp"
#include "engine/render/render_types.hpp"
#include "engine/render/text_mesh.hpp"
#include "engine/render/texture_projector.hpp"
#include "engine/scene/template.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/text.hpp"
#include "engine/ui/ui_types.hpp"
#include "support/display.hpp"
#include "support/gl_context.hpp"
#include "support/test_world.hpp"

namespace mf {
namespace {

// Draws small hand-built scenes with the GL renderer into an offscreen target and checks the
// pixels that come back. A typical test adds cameras, boxes and lights to a fresh world, calls
// present() to bind the target and step one frame, then reads pixels or the renderer's counters.
// Where to look comes from the camera's world_to_screen or from a widget's rect, so the drawing is
// held to the same maths that callers use. The UI tests reuse the fixture and add a canvas. The
// viewport, the target and those projections share this one size and must keep doing so.
constexpr int kWidth = 320;
constexpr int kHeight = 180;

using test::RenderTarget;
using test::Rgb;

// Gives each test a new world, renderer and target under known lighting. Light beyond the dim grey
// ambient has to come from a Light that the test adds itself.
class RenderGlTest : public ::testing::Test {
protected:
    // The display check comes first because everything below needs a context. Types are registered
    // before the world is created. A skip or a fatal failure here keeps the test body from
    // running, but gtest still calls TearDown.
    void SetUp() override {
        MF_NEED_DISPLAY(test::have_gl_context(), "no display or no GL 3.3 context");
        // The log is one object for the whole process, so this setting would leak into later tests
        // if TearDown did not turn it back on.
        Log::instance().set_diagnostics_to_stderr(false);
        register_render_types();
        register_geometry_types();
        register_ui_types();
        world_ = std::make_unique<test::TestWorld>(MF_CONTENT_DIR);
        // The world owns the renderer, which is how step_frame reaches it; the fixture keeps only
        // a pointer.
        renderer_ = &world_->add_subsystem<GlRenderer>();
        std::string error;
        {
            // The driver's shader compiler keeps caches for the life of the process.
            const test::LeakCheckPause driver;
            // The pause ends with this block, so leak checking covers whatever runs after init.
            ASSERT_TRUE(renderer_->init(&error)) << error;
        }
        renderer_->set_viewport(kWidth, kHeight);
        target_ = std::make_unique<RenderTarget>(kWidth, kHeight);
        ASSERT_TRUE(target_->complete());
        // A reference, so the writes below change the state that the renderer reads. A test that
        // wants fog or the default settings has to set them again.
        RenderSettings& s = render_state(*world_).settings();
        s.fog = false;
        s.ambient_color = {0.2f, 0.2f, 0.2f, 1};
        s.sun_intensity = 0;
    }
    // Releases in reverse order of creation: the target first, then the world with the renderer in
    // it. After a skip or a failed SetUp either pointer may still be empty, and reset() then does
    // nothing.
    void TearDown() override {
        target_.reset();
        world_.reset();
        Log::instance().set_diagnostics_to_stderr(true);
    }

    // A camera with no rotation looks along +Z with +X to the right. The black background makes an
    // uncovered pixel read as zero, which the brightness checks rely on.
    Camera& make_camera(const std::string& name = "Main Camera", Vec3 pos = {0, 0, 0}) {
        SceneObject& obj = world_->create_object(name);
        obj.transform().set_position(pos);
        auto* cam = obj.add_component<Camera>();
        cam->background = Color::black();
        return *cam;
    }

    // The first materials() call gives the renderer its own copy, so the colour set here reaches
    // no other box. The size is a full extent centred on pos: size 1 at z 6 puts the near face at
    // 5.5.
    MeshRenderer& make_box(const std::string& name, Vec3 pos, Vec3 size, Color color, int layer = 0) {
        SceneObject& obj = world_->create_object(name);
        obj.set_layer(layer);
        obj.transform().set_position(pos);
        obj.add_component<Primitive>()->size = size;
        auto* r = obj.add_component<MeshRenderer>();
        r->materials()[0].set_color(color);
        r->materials()[0].set_texture("_MainTex", "");
        return *r;
    }

    // Only the rotation aims a directional light, so no position is set. Zero euler shines along
    // +Z, and {90, 0, 0} shines straight down.
    Light& make_sun(Vec3 euler = {0, 0, 0}, float intensity = 1) {
        SceneObject& obj = world_->create_object("Sun");
        obj.transform().set_euler(euler);
        auto* l = obj.add_component<Light>();
        l->type = LightType::directional;
        l->intensity = intensity;
        return *l;
    }

    // The target must be bound before the step, because the frame is drawn during the step. Any
    // change a test makes shows up only after the next present().
    void present() {
        target_->bind();
        world_->step_frame(1.0 / 60);
    }
    // Reads pixel (160, 90). Pixel rows count upward from the bottom, which matches
    // world_to_screen, so projected points can be used without a flip.
    Rgb centre() const { return target_->pixel(kWidth / 2, kHeight / 2); }

    std::unique_ptr<test::TestWorld> world_;
    // Owned by world_, so it is valid only until TearDown resets the world.
    GlRenderer* renderer_ = nullptr;
    std::unique_ptr<RenderTarget> target_;
};

// Accepts a bright red with little green or blue. Black fails on red, and yellow or white fails on
// green. The wide bounds leave room for shading.
bool reddish(Rgb p) { return p.r > 100 && p.g < 40 && p.b < 40; }

// --- World -----------------------------------------------------------------------

TEST_F(RenderGlTest, ALitRedBoxAppearsWhereTheCameraMathsPutsIt) {
    Camera& cam = make_camera();
    Light& sun = make_sun();  // shining along +Z, onto the faces that look at the camera
    MeshRenderer& box = make_box("Box", {1.5f, 0.5f, 6}, {1, 1, 1}, Color::red());
    present();
    // The projected centre is also a point on the visible face: the ray to (1.5, 0.5, 6) crosses
    // the near face z = 5.5 at about (1.38, 0.46), inside its 1..2 by 0..1 extent.
    const Vec3 at = cam.world_to_screen(box.object().transform().position(), {kWidth, kHeight});
    // Fatal, because at the screen's middle the mirrored spots checked below could fall on the box
    // itself.
    ASSERT_GT(at.x, kWidth / 2.f) << "+X is to the right";
    const Rgb lit = target_->pixel(static_cast<int>(at.x), static_cast<int>(at.y));
    EXPECT_TRUE(reddish(lit)) << lit.r << "," << lit.g << "," << lit.b;
    // Nothing at the mirrored spots, nor at the screen centre.
    for (const Rgb p : {target_->pixel(kWidth - static_cast<int>(at.x), static_cast<int>(at.y)),
                        target_->pixel(static_cast<int>(at.x), kHeight - static_cast<int>(at.y)), centre()})
        EXPECT_FALSE(reddish(p));
    EXPECT_GT(renderer_->stats().draw_calls, 0);
    // A box has six faces of two triangles each, hence at least 12.
    EXPECT_GE(renderer_->stats().triangles, 12);

    // The light does the lighting: turned away, only the dim ambient is left.
    sun.object().transform().set_euler({0, 180, 0});
    // Neither camera nor box has moved, so the pixel found above still lies on the same face. The
    // light now shines along -Z, onto the far side of the box.
    present();
    const Rgb dim = target_->pixel(static_cast<int>(at.x), static_cast<int>(at.y));
    EXPECT_LT(dim.r, lit.r / 2);
}

TEST_F(RenderGlTest, ABoxStraightAheadFillsTheScreenCentre) {
    // With no offset and no rotation the expected pixel needs no projection maths, so a failure
    // here points at drawing itself rather than at world_to_screen.
    make_camera();
    make_sun();
    make_box("Box", {0, 0, 5}, {1, 1, 1}, Color::red());
    present();
    EXPECT_TRUE(reddish(centre()));
    EXPECT_FALSE(reddish(target_->pixel(2, 2)));
}

TEST_F(RenderGlTest, FogBlendsTowardTheFogColourWithDistance) {
    RenderSettings& s = render_state(*world_).settings();
    s.fog = true;
    s.fog_mode = FogMode::linear;
    s.fog_start = 0;
    // Linear fog keeps the surface colour at fog_start and replaces it wholly at fog_end. The
    // slabs' near faces are 5.4, 22.5 and 40.5 away along the view axis, which leaves about 0.91,
    // 0.63 and 0.33 of their red.
    s.fog_end = 60;
    s.fog_color = {0, 0, 1, 1};
    Camera& cam = make_camera();
    make_sun();
    // Three red slabs side by side, further and further away.
    const float dist[] = {6, 25, 45};
    // Because the offset and the slab size both grow with distance, the slabs look equally large
    // and do not hide one another. Distance is then the only thing that makes their colours
    // differ.
    const float x[] = {-0.55f, 0, 0.55f};  // as fractions of each distance, to spread them across the view
    std::vector<Rgb> seen;
    for (int i = 0; i < 3; ++i) {
        const Vec3 pos{x[i] * dist[i], 0, dist[i]};
        make_box("Slab " + std::to_string(i), pos, Vec3(0.2f * dist[i]), Color::red());
    }
    present();
    for (int i = 0; i < 3; ++i) {
        // Aims at the centre of the near face, which is half a slab, 0.1 of the distance, closer
        // than the slab's own centre.
        const Vec3 at = cam.world_to_screen({x[i] * dist[i], 0, dist[i] - 0.1f * dist[i]}, {kWidth, kHeight});
        seen.push_back(target_->pixel(static_cast<int>(at.x), static_cast<int>(at.y)));
    }
    for (int i = 0; i < 3; ++i) EXPECT_GT(seen[i].r + seen[i].b, 60) << "slab " << i << " drawn";
    // Red must fall and blue must rise from slab to slab. Checking the order rather than exact
    // values leaves the lighting out of the comparison.
    EXPECT_GT(seen[0].r, seen[1].r);
    EXPECT_GT(seen[1].r, seen[2].r);
    EXPECT_LT(seen[0].b, seen[1].b);
    EXPECT_LT(seen[1].b, seen[2].b);
    // The sky is the fog.
    const Rgb sky = target_->pixel(5, kHeight - 5);
    EXPECT_EQ(sky.r, 0);
    EXPECT_GT(sky.b, 240);
}

// Caustics on a pool floor: the projector brightens the floor inside its
// footprint only, and only while it is switched on.
TEST_F(RenderGlTest, AProjectorAddsItsTextureDownwardInsideItsFootprint) {
    Camera& cam = make_camera("Main Camera", {0, 6, 0});
    cam.object().transform().set_euler({90, 0, 0});  // straight down
    // The floor's top face lies at y = 0. No sun is added, so the floor stays dark and has room to
    // brighten before a channel saturates.
    make_box("Floor", {0, -0.1f, 0}, {20, 0.2f, 20}, {0.3f, 0.3f, 0.3f, 1});
    TexturePtr white = create_texture(4, 4);
    // The projector refers to its texture by name, so the texture has to be in the library under
    // that same name before the frame is drawn.
    render_state(*world_).textures().add("projected", white);
    SceneObject& p = world_->create_object("Caustics");
    p.transform().set_position({0, 1, 0});
    auto* projector = p.add_component<TextureProjector>();
    // From y = 1 a range of 2 reaches down to y = -1, past the floor at 0. The 4 by 4 footprint
    // covers x and z from -2 to 2, so the sample at x = 4 lies well outside it.
    projector->texture = "projected";
    projector->size = {4, 4};
    projector->range = 2;
    projector->color = {0.5f, 0.5f, 0.5f, 1};
    const Vec3 outside = cam.world_to_screen({4, 0, 0}, {kWidth, kHeight});
    // Takes the pixel afresh at each call, so the same lambda reads the first frame with the
    // projector and the second without it.
    const auto edge = [&] { return target_->pixel(static_cast<int>(outside.x), static_cast<int>(outside.y)); };
    present();
    const Rgb lit = centre(), beyond = edge();
    // The second frame is the control. Comparing against it takes the floor's own brightness out
    // of the result.
    projector->set_enabled(false);
    present();
    const Rgb plain = centre();
    EXPECT_GT(lit.g, plain.g + 60) << "half white added under the projector";
    // beyond comes from the frame with the projector on, while edge() now reads the frame with it
    // off.
    EXPECT_NEAR(beyond.g, edge().g, 2) << "nothing outside its footprint";
    EXPECT_NEAR(plain.g, edge().g, 2);
}

TEST_F(RenderGlTest, TheWeaponCameraDrawsItsLayerOverTheWorld) {
    Camera& main = make_camera();
    // The two masks split the layers: this camera takes everything except layer 8 and the weapon
    // camera takes layer 8 alone, so the gun can reach the image by one route only.
    main.culling_mask = LayerMask{~(1u << 8)};
    Camera& weapon = make_camera("Weapon Camera");
    // The higher depth makes this camera draw second. Clearing depth alone keeps the colours of
    // the first pass, which is why the wall stays visible around the gun.
    weapon.depth = 1;
    weapon.clear_depth_only = true;
    weapon.culling_mask = LayerMask::of(8);
    make_sun();
    make_box("Wall", {0, 0, 5}, {20, 20, 1}, {0, 1, 0, 1});
    // The gun sits behind the wall, yet it must show: its camera starts from a fresh depth buffer.
    make_box("Gun", {0, 0, 8}, {1, 1, 1}, Color::red(), 8);
    present();
    EXPECT_TRUE(reddish(centre()));
    const Rgb side = target_->pixel(20, kHeight / 2);
    EXPECT_GT(side.g, 100) << "the world is still there around the gun";

    // With its camera off the gun must vanish and the wall behind that pixel must show, which
    // proves that the red came from the weapon camera.
    weapon.set_enabled(false);
    present();
    EXPECT_FALSE(reddish(centre())) << "the main camera does not draw the weapon layer";
    EXPECT_GT(centre().g, 100);
}

TEST_F(RenderGlTest, ColourCorrectionChangesTheMainImageOnly) {
    Camera& main = make_camera();
    main.culling_mask = LayerMask{~(1u << 8)};
    Camera& weapon = make_camera("Weapon Camera");
    weapon.depth = 1;
    weapon.clear_depth_only = true;
    weapon.culling_mask = LayerMask::of(8);
    make_sun();
    make_box("Wall", {0, 0, 5}, {20, 20, 1}, {0, 1, 0, 1});
    // Placed low, so that it stays clear of the wall pixel at mid height that is sampled for the
    // effect.
    make_box("Gun", {0, -1, 3}, {0.5f, 0.5f, 0.5f}, Color::red(), 8);
    auto* effect = main.object().add_component<ColorCorrectionEffect>();
    // The first frame is taken without the effect, to record the wall colour from which the
    // expected values are computed.
    effect->set_enabled(false);
    present();
    const Rgb before = target_->pixel(20, kHeight / 2);
    // Projects the centre of the gun's near face, z = 3 - 0.25. The main camera can answer for the
    // weapon camera because both are created with the same pose.
    const Vec3 gun_at = main.world_to_screen({0, -1, 2.75f}, {kWidth, kHeight});
    ASSERT_GT(before.g, 100);
    // The expected values below are worked out from green alone, so the wall must have hardly any
    // red to begin with.
    ASSERT_LT(before.r, 20);

    struct Case {
        const char* what;
        float saturation;
        Color tint;
    };
    // The first case tests saturation with a neutral tint, the second tests the tint with
    // saturation left at 1.
    const Case cases[] = {{"greyscale", 0, Color::white()}, {"half red", 1, {1, 0.5f, 0.5f, 1}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        effect->saturation = c.saturation;
        effect->tint = c.tint;
        effect->set_enabled(true);
        present();
        const Rgb after = target_->pixel(20, kHeight / 2);
        // What the shader promises: mix toward the luminance, then multiply.
        const float g = before.g / 255.f, grey = 0.587f * g;
        // For a wall green of 200, the greyscale case gives 0.587 * 200, about 117, in both red
        // and green. The half red case keeps green at full saturation and halves it to 100, with
        // red at 0.
        const float expect_g = (grey + (g - grey) * c.saturation) * c.tint.g;
        const float expect_r = grey * (1 - c.saturation) * c.tint.r;
        EXPECT_NEAR(after.g, expect_g * 255, 4);
        EXPECT_NEAR(after.r, expect_r * 255, 4);
        // The weapon camera draws after the effect, in full colour.
        EXPECT_TRUE(reddish(target_->pixel(static_cast<int>(gun_at.x), static_cast<int>(gun_at.y))));
    }
}

TEST_F(RenderGlTest, TheQualityLevelDecidesWhetherTheSunCastsShadows) {
    Camera& cam = make_camera("Main Camera", {0, 6, -8});
    cam.object().transform().set_euler({35, 0, 0});
    make_sun({90, 0, 0});  // straight down
    make_box("Floor", {0, -1, 0}, {20, 0.2f, 20}, {0.8f, 0.8f, 0.8f, 1});
    make_box("Crate", {0, 1, 0}, {1, 1, 1}, {0.8f, 0.8f, 0.8f, 1});
    const auto floor_at = [&](float x) {
        // The floor's top is at y = -0.9 and the crate spans x and z from -0.5 to 0.5, so x = 0
        // lies in its shadow and x = 4 in the open. The view line to the first point passes below
        // the crate, whose underside is at y = 0.5, so the crate does not hide it.
        const Vec3 at = cam.world_to_screen({x, -0.9f, 0.2f}, {kWidth, kHeight});
        return target_->pixel(static_cast<int>(at.x), static_cast<int>(at.y));
    };
    struct Case {
        int level;
        bool shadow;
    };
    int calls_without = 0;
    // The level without shadows has to run first: it records the draw count that the level with
    // shadows must exceed.
    for (const Case c : {Case{0, false}, Case{4, true}}) {
        SCOPED_TRACE(c.level);
        // Fatal if the quality table changes, since the branches below would then judge the wrong
        // level.
        ASSERT_EQ(quality_levels()[static_cast<std::size_t>(c.level)].shadows, c.shadow);
        render_state(*world_).set_quality(c.level);
        present();
        const Rgb under = floor_at(0), open = floor_at(4);
        ASSERT_GT(open.r, 80);
        if (c.shadow) {
            EXPECT_LT(under.r, open.r * 0.7f);
            EXPECT_GT(renderer_->stats().draw_calls, calls_without) << "the shadow pass costs draws";
        } else {
            // Both points lie on one flat face under a directional light, so without a shadow they
            // must match to within rounding.
            EXPECT_NEAR(under.r, open.r, 3);
            calls_without = renderer_->stats().draw_calls;
        }
    }
}

TEST_F(RenderGlTest, WorldTextStandsWhereItsObjectIs) {
    Camera& cam = make_camera();
    SceneObject& sign = world_->create_object("Bonus");
    sign.transform().set_position({-1.5f, 0, 6});
    auto* text = sign.add_component<TextMesh>();
    // No light is added and the ambient is dim, yet the glyphs are expected bright: world text has
    // to show its own colour unlit.
    text->set_text("+10");
    text->character_size = 1;
    text->set_color({1, 1, 0, 1});
    present();
    const Vec3 at = cam.world_to_screen({-1.5f, 0, 6}, {kWidth, kHeight});
    const auto px = target_->all();
    int near_it = 0, elsewhere = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            // all() returns four bytes per pixel, row by row from the bottom. Pixel (10, 2) starts
            // at (2 * 320 + 10) * 4 = 2600.
            const unsigned char* p = &px[(static_cast<std::size_t>(y) * kWidth + x) * 4];
            // Keeps only strongly yellow pixels. They are then counted by whether they fall within
            // 40 pixels across and 25 up or down of the projected position.
            if (p[0] < 128 || p[1] < 128 || p[2] > 100) continue;
            (std::abs(x - at.x) < 40 && std::abs(y - at.y) < 25 ? near_it : elsewhere)++;
        }
    EXPECT_GT(near_it, 40);
    EXPECT_EQ(elsewhere, 0);
}

// Whatever draws stops drawing once it is disabled, deactivated or destroyed,
// and draws again when it comes back.
TEST_F(RenderGlTest, WhatStopsBeingLiveIsNotDrawnAndDrawsAgainWhenBack) {
    make_camera();
    make_sun();
    // The return type must be spelled out: without it the lambda would deduce a value instead of a
    // reference to the component in the world.
    const auto built_in_box = [this]() -> Component& {
        SceneObject& o = world_->create_object("Mesh");
        o.transform().set_position({0, 0, 5});
        o.transform().set_local_scale({2, 2, 2});
        auto* r = o.add_component<MeshRenderer>();
        // This object has no Primitive, so its shape comes from the mesh name alone and its size
        // from the transform's scale.
        r->mesh.name = "Box";
        r->materials()[0].set_color(Color::red());
        return *r;
    };
    const auto bare_primitive = [this]() -> Component& {
        SceneObject& o = world_->create_object("Crate");
        o.transform().set_position({0, 0, 5});
        // With no MeshRenderer there is no material to colour here, which is why drawn() tests
        // brightness and not redness.
        auto* p = o.add_component<Primitive>();
        p->size = {2, 2, 2};
        return *p;
    };
    // Each maker returns the component that is responsible for the drawing, so the loop can
    // disable it or its object without knowing its type.
    const std::vector<std::pair<const char*, std::function<Component&()>>> kinds = {
        {"a renderer on a primitive", [this]() -> Component& { return make_box("Box", {0, 0, 5}, {2, 2, 2}, Color::red()); }},
        {"a renderer with a built-in mesh", built_in_box},
        {"a primitive without a renderer", bare_primitive},
    };
    enum class Stop { disable, deactivate, destroy };
    const auto drawn = [this] {
        const Rgb p = centre();
        return p.r + p.g + p.b > 30;
    };
    for (const auto& [what, make] : kinds) {
        for (const Stop stop : {Stop::disable, Stop::deactivate, Stop::destroy}) {
            SCOPED_TRACE(std::string(what) + ", stop " + std::to_string(static_cast<int>(stop)));
            Component& c = make();
            present();
            ASSERT_TRUE(drawn());
            if (stop == Stop::disable) c.set_enabled(false);
            if (stop == Stop::deactivate) c.object().set_active(false);
            // Even in the frame that still has to carry out the removal, the object must no longer
            // be drawn.
            if (stop == Stop::destroy) world_->destroy(&c.object());
            present();
            EXPECT_FALSE(drawn());
            // The object is gone after that frame, so c must not be touched again.
            if (stop == Stop::destroy) continue;
            if (stop == Stop::disable) c.set_enabled(true);
            if (stop == Stop::deactivate) c.object().set_active(true);
            present();
            EXPECT_TRUE(drawn());
            // Clears the spot at the centre for the next combination. A leftover box would make
            // drawn() true whatever the next one did. The extra frame lets the removal take
            // effect.
            world_->destroy(&c.object());
            present();
        }
    }
}

TEST_F(RenderGlTest, ABoxMadeDuringAFrameIsDrawnInThatFrame) {
    make_camera();
    make_sun();
    bool made = false;
    world_->phase_hook = [&](Phase p) {
        // The phase is tested first, so other phases leave the flag alone. On the first frame
        // phase exchange returns false and sets it, and later frames then make no second box.
        if (p != Phase::frame || std::exchange(made, true)) return;
        make_box("Casing", {0, 0, 5}, {2, 2, 2}, Color::red());
    };
    present();
    EXPECT_TRUE(reddish(centre()));
}

TEST_F(RenderGlTest, MultisamplingSoftensEdgesAtTheLevelsThatAskForIt) {
    make_camera();
    make_sun();
    SceneObject& box = make_box("Box", {0, 0, 5}, {2, 2, 2}, Color::red()).object();
    box.transform().set_euler({0, 0, 30});  // slanted edges
    const auto blended_pixels = [&] {
        int n = 0;
        const auto px = target_->all();
        // Steps over whole pixels and looks at the red byte. An even red face on black gives mid
        // values mainly where an edge is blended, so the count measures smoothing.
        for (std::size_t i = 0; i < px.size(); i += 4)
            if (px[i] > 10 && px[i] < 150) ++n;  // between the black sky and the lit red box
        return n;
    };
    struct Case {
        int level;
    };
    int plain = 0;
    // A level without multisampling sets the count that a later multisampled one is compared with,
    // so the order of this list matters.
    for (const Case c : {Case{3}, Case{4}}) {
        SCOPED_TRACE(c.level);
        render_state(*world_).set_quality(c.level);
        present();
        if (!quality_levels()[static_cast<std::size_t>(c.level)].msaa) {
            plain = blended_pixels();
        } else {
            EXPECT_GT(blended_pixels(), plain + 20);
            // Smoothing may touch the edges only; the middle of the face must keep its full
            // colour.
            EXPECT_TRUE(reddish(centre()));
        }
    }
}

// --- UI --------------------------------------------------------------------------

class RenderUiTest : public RenderGlTest {
protected:
    SceneObject& make_canvas() {
        SceneObject& c = world_->create_object("HUD");
        c.add_component<Canvas>();
        return c;
    }
    // A centred rect in reference pixels.
    SceneObject& make_widget(SceneObject& canvas, const std::string& name, Vec2 pos, Vec2 size) {
        // Made a direct child of the canvas. screen_rect() depends on that, because it looks for
        // the Canvas on the widget's parent and no further up.
        SceneObject& w = world_->create_object(name, &canvas);
        auto* rt = w.add_component<RectTransform>();
        rt->anchored_position = pos;
        rt->size = size;
        return w;
    }
    // The widget's rect on screen, in pixels from the bottom-left.
    static Rect screen_rect(const SceneObject& w) {
        // world_rect() is in the canvas's reference units, and the scale factor turns them into
        // target pixels. With a factor of 0.25, a rect 300 units wide would cover 75 pixels.
        const Rect r = w.get<RectTransform>()->world_rect();
        const float k = w.parent()->get<Canvas>()->scale_factor({kWidth, kHeight});
        return {r.min * k, r.max * k};
    }
};

TEST_F(RenderUiTest, ATextLabelDrawsInsideItsRect) {
    SceneObject& canvas = make_canvas();
    // No camera is made in this test, so the canvas has to draw without one.
    SceneObject& label = make_widget(canvas, "Kills", {-300, 200}, {900, 240});
    auto* text = label.add_component<Text>();
    text->text = "KILLS 27";
    text->font_size = 150;
    text->alignment = TextAlignment::middle_center;
    text->color = {1, 1, 0, 1};
    present();
    const Rect r = screen_rect(label);
    const auto px = target_->all();
    int inside = 0, outside = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const unsigned char* p = &px[(static_cast<std::size_t>(y) * kWidth + x) * 4];
            // Yellow glyphs need both red and green. Faint pixels at glyph edges are left out,
            // then the pixel's centre, at +0.5, decides whether it counts as inside the rect.
            if (p[0] < 128 || p[1] < 128) continue;
            (r.contains({x + 0.5f, y + 0.5f}) ? inside : outside)++;
        }
    EXPECT_GT(inside, 60) << "glyph pixels in the rect";
    EXPECT_EQ(outside, 0);
}

TEST_F(RenderUiTest, AButtonIsTintedWhilePressedAndAFilledImageFillsFromTheLeft) {
    SceneObject& canvas = make_canvas();
    SceneObject& button = make_widget(canvas, "Fire", {400, -200}, {300, 300});
    button.add_component<Image>();
    auto* b = button.add_component<Button>();
    SceneObject& bar = make_widget(canvas, "Health", {-400, -200}, {600, 120});
    auto* fill = bar.add_component<Image>();
    fill->type = ImageType::filled;
    // A quarter of the 600 unit bar is 150 units. The samples at 10% and 50% of the width fall at
    // 60 and 300, one on each side of where the fill ends.
    fill->set_fill_amount(0.25f);
    fill->color = {0, 1, 0, 1};
    present();
    const Rect r = screen_rect(button);
    const auto inside = [&] { return target_->pixel(static_cast<int>(r.center().x), static_cast<int>(r.center().y)); };
    EXPECT_EQ(inside().r, 255);

    b->pointer_down();
    present();
    // The tint multiplies an image that reads 255 when idle, so the pressed red is that channel of
    // the colour times 255, give or take rounding.
    EXPECT_NEAR(inside().r, b->pressed_color.r * 255, 2);
    // Releasing must restore the idle colour on the very next frame.
    b->pointer_up();
    present();
    EXPECT_EQ(inside().r, 255);

    const Rect fr = screen_rect(bar);
    const int y = static_cast<int>(fr.center().y);
    EXPECT_EQ(target_->pixel(static_cast<int>(fr.min.x + fr.size().x * 0.1f), y).g, 255);
    EXPECT_LT(target_->pixel(static_cast<int>(fr.min.x + fr.size().x * 0.5f), y).g, 100);
}

TEST_F(RenderUiTest, CornerWidgetsDrawInTheScreensCornersAtEveryShape) {
    SceneObject& canvas = make_canvas();
    struct Corner {
        const char* name;
        Vec2 anchor;
        Color color;
    };
    const Corner corners[] = {{"BottomLeft", {0, 0}, {1, 0, 0, 1}},
                              {"BottomRight", {1, 0}, {0, 1, 0, 1}},
                              {"TopLeft", {0, 1}, {0, 0, 1, 1}},
                              {"TopRight", {1, 1}, {1, 1, 0, 1}}};
    for (const Corner& c : corners) {
        SceneObject& w = make_widget(canvas, c.name, {0, 0}, {120, 120});
        auto* rt = w.get<RectTransform>();
        // Sharing one value pins the widget's own corner to the same corner of the canvas. With a
        // position of zero it then sits flush there whatever the canvas's width.
        rt->anchor_min = rt->anchor_max = rt->pivot = c.anchor;
        w.add_component<Image>()->color = c.color;
    }
    struct Shape {
        const char* name;
        int w, h;
    };
    for (const Shape& shape : {Shape{"4:3", 240, 180}, Shape{"19.5:9", 390, 180}, Shape{"21:9", 420, 180}}) {
        SCOPED_TRACE(shape.name);
        // present() would bind the fixture's target with its fixed size, so each shape gets its
        // own target, a matching viewport and a hand-made frame.
        RenderTarget target(shape.w, shape.h);
        ASSERT_TRUE(target.complete());
        renderer_->set_viewport(shape.w, shape.h);
        target.bind();
        world_->step_frame(1.0 / 60);
        for (const Corner& c : corners) {
            // Two pixels in from the corner the widget is anchored to.
            const Vec2 at{c.anchor.x * (shape.w - 5) + 2, c.anchor.y * (shape.h - 5) + 2};
            // An anchor of 0 samples pixel 2 and an anchor of 1 samples size - 3: on the 240 wide
            // shape that is x = 2 or x = 237.
            const Rgb p = target.pixel(at);
            EXPECT_EQ(p.r, c.color.r * 255) << c.name;
            EXPECT_EQ(p.g, c.color.g * 255) << c.name;
            EXPECT_EQ(p.b, c.color.b * 255) << c.name;
            // A press there lands on it: input maps the window like the renderer draws it.
            const Vec2 window{at.x, static_cast<float>(shape.h) - at.y};
            const Vec2 point = TouchControls::window_to_canvas(
                window, {static_cast<float>(shape.w), static_cast<float>(shape.h)}, *canvas.get<Canvas>());
            EXPECT_EQ(layout_rect(*canvas.find_path(c.name)).contains(point), true) << c.name;
        }
    }
}

// --- Shaders, screenshots, batching ----------------------------------------------

TEST_F(RenderGlTest, TheShadersAlsoCompileForPhones) {
    // A desktop context accepts ES 3.0 shaders only through this extension, so without it the
    // compile would say nothing about the shaders themselves.
    if (!epoxy_has_gl_extension("GL_ARB_ES3_compatibility")) GTEST_SKIP() << "no ES 3.0 shaders on this driver";
    std::string error;
    EXPECT_TRUE(renderer_->check_es_shaders(&error)) << error;
}

// A shader body brings no version line or either dialect's; the context's
// dialect always decides the one that is compiled.
TEST(GlShaderSource, TheVersionLineIsTheDialectsWhateverTheBodyBrings) {
    using mf::gl::GlslDialect;
    for (const char* body : {"void main() {}\n", "#version 330 core\nvoid main() {}\n",
                             "\n  #version 300 es\nvoid main() {}\n"}) {
        // An existing version line is removed even behind blank lines and spaces, then the
        // dialect's own goes in front. The ES header also sets precisions, since ES fragment
        // shaders have no default one for float.
        const std::string desktop = mf::gl::versioned(body, GlslDialect::desktop_330);
        const std::string es = mf::gl::versioned(body, GlslDialect::es_300);
        EXPECT_EQ(desktop, "#version 330 core\nvoid main() {}\n") << body;
        EXPECT_EQ(es, "#version 300 es\nprecision highp float;\nprecision highp int;\nvoid main() {}\n") << body;
    }
}

TEST_F(RenderGlTest, AScreenshotIsWrittenAfterTheNextFrame) {
    make_camera();
    make_sun();
    make_box("Box", {0, 0, 5}, {1, 1, 1}, Color::red());
    const auto file = std::filesystem::path(::testing::TempDir()) / "render_gl_shot.png";
    // A file left by an earlier run would otherwise load and make a failed write look like a
    // success.
    std::filesystem::remove(file);
    // Only registers the request. The write happens in the next frame, which also clears the
    // pending flag and records whether it worked.
    renderer_->request_screenshot(file);
    EXPECT_TRUE(renderer_->screenshot_pending());
    present();
    EXPECT_FALSE(renderer_->screenshot_pending());
    EXPECT_TRUE(renderer_->last_screenshot_ok());
    int w = 0, h = 0, n = 0;
    // Asks for three channels whatever the file holds, so the pixel offset below uses 3 and not n.
    // For this size the centre starts at byte (90 * 320 + 160) * 3 = 86880.
    unsigned char* img = stbi_load(file.string().c_str(), &w, &h, &n, 3);
    ASSERT_NE(img, nullptr);
    EXPECT_EQ(w, kWidth);
    EXPECT_EQ(h, kHeight);
    // Top row first in the file: the centre pixel is the same either way; the
    // top-left corner is sky, not box.
    const unsigned char* c = &img[(static_cast<std::size_t>(h / 2) * w + w / 2) * 3];
    EXPECT_GT(c[0], 100);
    EXPECT_LT(c[1], 40);
    // The caller owns this buffer. The checks after the null test are EXPECTs, so that a failure
    // still gets as far as freeing it.
    stbi_image_free(img);
}

TEST_F(RenderGlTest, TheTestLevelDrawsInFewCallsAndStaysBatched) {
    std::string error;
    const auto tpl = world_->templates().load("templates/levels/proving_ground.json", &error);
    ASSERT_NE(tpl, nullptr) << error;
    world_->instantiate(*tpl);
    Camera& cam = make_camera("Main Camera", {0, 1.7f, -25});
    // Drops the fixture's plain lighting, so the level is counted under the default settings.
    render_state(*world_).settings() = RenderSettings{};
    present();
    // A handful of batches per pass, not a call per solid.
    EXPECT_LE(renderer_->stats().draw_calls, 20);
    // Keeps the limit on calls honest: an empty frame would also use few calls.
    EXPECT_GT(renderer_->stats().triangles, 100);
    // Looking around keeps the batches whole.
    cam.object().transform().set_euler({0, 90, 0});
    // The view is turned by 90 degrees, so a different part of the level is in front, and the same
    // limit must hold.
    present();
    EXPECT_LE(renderer_->stats().draw_calls, 20);
}

}  // namespace
}  // namespace mf
