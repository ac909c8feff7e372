// The mission HUD and the phone's on-screen controls laid out at the screen
// shapes players have: every widget on screen, no control on top of another
// control or a read-out, and a press at a control's centre reaches it.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/layout_audit.hpp"
#include "app/perf_overlay.hpp"
#include "engine/core/world.hpp"
#include "engine/input/touch_controls.hpp"
#include "engine/input/touch_widgets.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/hit_test.hpp"
#include "engine/ui/modal_panel.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/slider.hpp"
#include "engine/ui/text.hpp"
#include "engine/ui/ui_screen.hpp"
#include "game/mission/ExtraItemADs.hpp"
#include "support/console_session.hpp"

namespace mf {
namespace {

struct Shape {
    const char* name;
    int width, height;
    SafeArea safe;
};

void PrintTo(const Shape& s, std::ostream* os) { *os << s.name << " " << s.width << "x" << s.height; }

const Shape kShapes[] = {
    {"16:9", 1920, 1080, {}},
    {"19.5:9 phone", 2340, 1080, {}},
    {"19.5:9 phone with a notch", 2340, 1080, {120, 0, 120, 0}},
    {"4:3 tablet", 1440, 1080, {}},
    {"21:9", 2520, 1080, {}},
};

// The layout audit the `layout` command runs decides what counts as a widget.
using Widget = app::LaidOutWidget;
using app::overlap;
using app::within;

std::string describe(Rect r) {
    return "[" + std::to_string(r.min.x) + "," + std::to_string(r.min.y) + " .. " + std::to_string(r.max.x) + "," +
           std::to_string(r.max.y) + "]";
}

class ScreenLayoutTest : public ::testing::TestWithParam<Shape> {
protected:
    static app::Options options(const Shape& s) {
        app::Options o;
        o.memory_profile = true;
        o.window_width = s.width;
        o.window_height = s.height;
        o.safe_area = s.safe;
        return o;
    }

    void SetUp() override {
        game_.run("mission 1; frames 3");
        // What --touch does once the mission runs.
        SceneObject* touch = game_.world().find("TouchControls");
        ASSERT_NE(touch, nullptr);
        touch->set_active(true);
        game_.run("frames 2");
    }

    // Everything a player sees on the game's canvases: the controls, the
    // labels on them, and the read-outs (texts with something to say, bars).
    // Full-screen images (scope, warnings) are backdrops, not widgets.
    std::vector<Widget> widgets() { return app::laid_out_widgets(game_.world()); }

    Rect rect_of(std::string_view path) {
        SceneObject* o = game_.world().find_path(path);
        EXPECT_NE(o, nullptr) << path;
        return o ? layout_rect(*o) : Rect{};
    }
    Rect screen() { return canvas_of(*game_.world().find("HUD"))->frame().safe; }

    // No control or read-out covers another, and each lies on the safe screen.
    // Without images_too, plain images (the scope's mask) are backdrops and left out.
    void expect_apart(const std::vector<Widget>& all, bool images_too) {
        auto backdrop = [&](const Widget& w) { return !images_too && !w.control && !w.object->get<Text>(); };
        for (const Widget& w : all) {
            if (backdrop(w)) continue;
            const Rect safe = canvas_of(*w.object)->frame().safe;
            const bool inside = w.rect.min.x >= safe.min.x - 0.5f && w.rect.min.y >= safe.min.y - 0.5f &&
                                w.rect.max.x <= safe.max.x + 0.5f && w.rect.max.y <= safe.max.y + 0.5f;
            EXPECT_TRUE(inside) << w.object->path() << " " << describe(w.rect) << " outside " << describe(safe);
        }
        for (std::size_t i = 0; i < all.size(); ++i)
            for (std::size_t j = i + 1; j < all.size(); ++j) {
                const Widget& a = all[i];
                const Widget& b = all[j];
                if (backdrop(a) || backdrop(b)) continue;
                if (within(*a.object, *b.object) || within(*b.object, *a.object)) continue;  // a label on its button
                const bool texts = a.object->get<Text>() && b.object->get<Text>();
                if (!a.control && !b.control && !texts) continue;  // a bar's glow may lie under the bar
                EXPECT_FALSE(overlap(a.rect, b.rect)) << a.object->path() << " " << describe(a.rect)
                                                      << " overlaps " << b.object->path() << " "
                                                      << describe(b.rect);
            }
    }

    test::ConsoleSession game_{options(GetParam())};
};

TEST_P(ScreenLayoutTest, TheCanvasSpansTheScreenAndScalesByTheShortSide) {
    const Shape& s = GetParam();
    const Canvas* hud = game_.world().find("HUD")->get<Canvas>();
    const CanvasFrame f = hud->frame();
    // The reference area always fits: at least 1920 x 1080 units, the extra on the long side.
    EXPECT_NEAR(f.full.size().x * f.scale, static_cast<float>(s.width), 0.01f);
    EXPECT_NEAR(f.full.size().y * f.scale, static_cast<float>(s.height), 0.01f);
    EXPECT_GE(f.full.size().x, hud->reference_size.x - 0.01f);
    EXPECT_GE(f.full.size().y, hud->reference_size.y - 0.01f);
    EXPECT_TRUE(std::abs(f.full.size().x - hud->reference_size.x) < 0.01f ||
                std::abs(f.full.size().y - hud->reference_size.y) < 0.01f);
    EXPECT_NEAR(f.safe.min.x * f.scale, s.safe.left, 0.01f);
    EXPECT_NEAR((f.full.max.x - f.safe.max.x) * f.scale, s.safe.right, 0.01f);
}

TEST_P(ScreenLayoutTest, EveryWidgetIsOnScreenAndNoControlCoversAnother) {
    const std::vector<Widget> all = widgets();
    // The phone layout, the HUD's menu buttons and its read-outs all take part.
    int controls = 0;
    for (const Widget& w : all) controls += w.control;
    EXPECT_GE(controls, 16);
    ASSERT_GE(all.size(), 30u);
    expect_apart(all, true);
}

// The browser tests read the same audit through the console.
TEST_P(ScreenLayoutTest, TheLayoutCommandFindsWhatTheTestFinds) {
    const std::string out = game_.run("layout");
    EXPECT_NE(out.find("\"problems\":[]"), std::string::npos) << out;
    EXPECT_NE(out.find("\"widgets\":" + std::to_string(widgets().size())), std::string::npos) << out;
}

// Where players look for them on a phone: the clock and kills at the top
// centre, health at the bottom left, the ammunition right above the fire
// button, the grenade count by its button.
TEST_P(ScreenLayoutTest, TheHudSitsWhereShootersPutItAndAwayFromTheThumbs) {
    const Rect s = screen();
    const float mid = s.center().x;
    for (const char* top : {"HUD/Menu_main/TxtTime", "HUD/Menu_main/TxtKill"}) {
        SCOPED_TRACE(top);
        const Rect r = rect_of(top);
        EXPECT_LT(std::abs(r.center().x - mid), s.size().x * 0.15f) << "near the middle";
        EXPECT_GT(r.min.y, s.max.y - s.size().y * 0.12f) << "in the top band";
    }
    const Rect health = rect_of("HUD/Menu_main/powerbar");
    EXPECT_LT(health.max.x, mid);
    EXPECT_LT(health.max.y, s.min.y + s.size().y * 0.2f);

    const Rect ammo = rect_of("HUD/Menu_main/TxtAmmo");
    const Rect fire = rect_of("TouchControls/Fire");
    EXPECT_GE(ammo.min.y, fire.max.y - 0.5f) << "above the fire button";
    EXPECT_LT(ammo.min.y - fire.max.y, 40.f) << "right above it";
    EXPECT_GT(ammo.center().x, fire.min.x);
    EXPECT_LT(ammo.center().x, fire.max.x);

    const Rect grenades = rect_of("HUD/Menu_main/TxtGarnade");
    const Rect button = rect_of("TouchControls/Grenade");
    EXPECT_LT(std::abs(grenades.center().x - button.center().x), 1.f);
    EXPECT_LT(button.min.y - grenades.max.y, 10.f) << "just below its button";
    // The armour offer waits for rewarded offers: hidden, and out of the count.
    EXPECT_FALSE(game_.world().find_path("HUD/Menu_main/ArmorAds")->active_self());
}

// Behind the Sniper's scope some controls go away and the zoom slider comes:
// what is left still keeps clear of itself and of the slider.
TEST_P(ScreenLayoutTest, TheScopeViewKeepsItsControlsApart) {
    game_.run("tap Zoom; wait 0.5");
    ASSERT_TRUE(game_.world().find_path("HUD/Menu_main/Zoomimage")->active_in_hierarchy());
    const std::vector<Widget> all = widgets();
    const auto slider = std::find_if(all.begin(), all.end(), [](const Widget& w) { return w.object->get<Slider>(); });
    ASSERT_NE(slider, all.end()) << "the zoom slider shows with the scope";
    const auto fire = std::find_if(all.begin(), all.end(), [](const Widget& w) {
        const TouchButton* b = w.object->get<TouchButton>();
        return b && b->control == "Fire";
    });
    EXPECT_NE(fire, all.end()) << "the scope still fires";
    expect_apart(all, false);
}

// The offer windows and the notice stack over the running HUD: inside the
// screen, nothing covering anything else, every window button pressable. The
// offer buttons are shown as they are where offers can be had.
TEST_P(ScreenLayoutTest, TheOfferWindowsAndTheNoticesKeepClearOfEverything) {
    auto* ads = game_.world().find_first<game::ExtraItemADs>();
    ASSERT_NE(ads, nullptr);
    auto show_offers = [&] {
        for (const auto& b : ads->offer_buttons)
            if (SceneObject* o = b.get()) o->set_active(true);
    };
    for (const char* window : {"healthAnimate_in", "BulletAnimate_in", "useButon_health"}) {
        SCOPED_TRACE(window);
        game_.run(std::string("damage 5; pref TotalDoller = 0; call GP_Manager ExtraItemADs ") + window);
        show_offers();
        game_.run("frames 30");
        const std::vector<Widget> all = widgets();
        int buttons = 0;
        for (const Widget& w : all) {
            if (!w.object->get<Button>()) continue;
            ++buttons;
            EXPECT_TRUE(input_reaches(*w.object)) << w.object->path();
        }
        EXPECT_GE(buttons, 2) << "the window's buttons are on screen";
        expect_apart(all, true);
        game_.run("call GP_Manager ExtraItemADs healthAnimate_out; call GP_Manager ExtraItemADs bulletAnimate_out; "
                  "call GP_Manager ExtraItemADs lackofcash_out; frames 30");
    }
    for (const char* in : {"healthPick_in", "MagazineFull_in", "headshoot_in", "ExtraTextShow_in"})
        game_.run(std::string("call GP_Manager ExtraItemADs ") + in);
    // The armour offer shows beside the armour button once none is owned.
    game_.world().find_path("HUD/Menu_main/ArmorAds")->set_active(true);
    game_.run("frames 30");
    const std::vector<Widget> all = widgets();
    const int plates = static_cast<int>(std::count_if(all.begin(), all.end(), [](const Widget& w) {
        return w.object->name() == "Plate" && w.object->path().rfind("HUD/Notices/", 0) == 0;
    }));
    EXPECT_EQ(plates, 4);
    expect_apart(all, true);
}

// The result panels' buy and offer buttons sit apart from the panel's own widgets.
TEST_P(ScreenLayoutTest, TheResultPanelsKeepTheirButtonsApart) {
    for (const char* panel : {"HUD/Gamecompleted", "HUD/GameOver"}) {
        SCOPED_TRACE(panel);
        SceneObject* p = game_.world().find_path(panel);
        ASSERT_NE(p, nullptr);
        p->set_active(true);
        for (const char* offer : {"FreeGrenade", "FreeArmor"}) p->find_path(offer)->set_active(true);
        game_.run("frames 2");
        std::vector<Widget> mine;
        for (const Widget& w : widgets())
            if (within(*w.object, *p) && w.object != p) mine.push_back(w);
        EXPECT_GE(mine.size(), 20u);
        expect_apart(mine, true);
        p->set_active(false);
    }
}

TEST_P(ScreenLayoutTest, APressAtAControlsCentreReachesIt) {
    const Shape& s = GetParam();
    TouchControls& kit = touch_controls();
    std::int64_t finger = 1;
    std::vector<Widget> controls;
    for (const Widget& w : widgets())
        if (w.control) controls.push_back(w);
    // The scope view hides part of the layout, so the zoom button goes last.
    std::stable_partition(controls.begin(), controls.end(), [](const Widget& w) {
        const TouchButton* b = w.object->get<TouchButton>();
        return !b || b->control != "Zoom";
    });
    for (const Widget& w : controls) {
        SCOPED_TRACE(w.object->path());
        const float k = canvas_of(*w.object)->frame().scale;
        const Vec2 c = w.rect.center();
        const Vec2 window_px{c.x * k, static_cast<float>(s.height) - c.y * k};
        if (const TouchButton* b = w.object->get<TouchButton>()) {
            InputEvent e;
            e.kind = InputEvent::Kind::touch_down;
            e.finger = finger;
            e.position = window_px;
            kit.feed(e);
            game_.run("frames 1");
            EXPECT_TRUE(kit.held(b->control)) << b->control;
            e.kind = InputEvent::Kind::touch_up;
            kit.feed(e);
            game_.run("frames 1");
            ++finger;
        } else if (w.object->get<Button>()) {
            const Vec2 point = TouchControls::window_to_canvas(window_px, {static_cast<float>(s.width),
                                                                           static_cast<float>(s.height)},
                                                               *canvas_of(*w.object));
            EXPECT_EQ(widget_for(hit_test(game_.world(), point)), w.object->get<Button>());
        }
    }
}

TEST_P(ScreenLayoutTest, ThePerformanceOverlayLeavesTheCountsReadable) {
    app::PerfOverlay perf(game_.world());
    perf.set_visible(true);
    game_.run("frames 1");
    const SceneObject* panel = game_.world().find_path("PerfOverlay/Panel");
    ASSERT_NE(panel, nullptr);
    const Rect p = layout_rect(*panel);
    for (const Widget& w : widgets()) {
        if (within(*w.object, *panel->parent()) || !w.object->get<Text>()) continue;
        if (w.object->path().rfind("HUD/Menu_main/", 0) != 0) continue;
        EXPECT_FALSE(overlap(p, w.rect)) << w.object->path();
    }
    // A read-out only: a press on it still reaches the game below.
    EXPECT_EQ(hit_test(game_.world(), p.center()), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Shapes, ScreenLayoutTest, ::testing::ValuesIn(kShapes),
                         [](const ::testing::TestParamInfo<Shape>& info) {
                             std::string n;
                             for (const char* c = info.param.name; *c; ++c)
                                 n += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
                             return n;
                         });

}  // namespace
}  // namespace mf
