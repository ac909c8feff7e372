/*
 * Runs panel slides through whole frames of a test world and checks where each panel stands,
 * whether it is active and what the animator reports. The fixture builds one canvas with an
 * inactive panel; a test then calls move_in or move_out on the shared ui_anim() service, steps
 * frames and reads anchored_position back. A request acts at once, so an incoming panel is active
 * and at its off-screen place before the first step, while the slide itself advances during
 * step_frame. Arrival ends the move, and an outgoing panel is then deactivated and put back at its
 * home position.
 */
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/world.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/ui_anim.hpp"
#include "engine/ui/ui_animation.hpp"
#include "engine/ui/ui_types.hpp"
#include "support/test_world.hpp"

namespace mf {
namespace {

// At this step a 0.3 s move spans 18 frames and kMoveFrames covers 0.4 s.
constexpr double kFrame = 1.0 / 60;
// Comfortably more than the 0.3 s a move takes.
constexpr int kMoveFrames = 24;
const Vec2 kHome{0, 100};
// 1080 canvas height + 300 panel height below home.
const Vec2 kOutBottom{0, 100 - 1380};

class UiAnimTest : public ::testing::Test {
protected:
    UiAnimTest() {
        register_ui_types();
        canvas.add_component<Canvas>();
    }
    // The size feeds the expected off-screen places: 1080 + 300 = 1380 vertically and 1920 + 400 =
    // 2320 sideways, both measured from kHome.
    SceneObject& make_panel(const char* name, bool active) {
        SceneObject& p = w.create_object(name, &canvas);
        auto* rt = p.add_component<RectTransform>();
        rt->anchored_position = kHome;
        rt->size = {400, 300};
        p.set_active(active);
        return p;
    }
    static Vec2 pos(const SceneObject& p) { return p.get<RectTransform>()->anchored_position; }
    void step(int frames) {
        for (int i = 0; i < frames; ++i) w.step_frame(kFrame);
    }

    // Declaration order matters: canvas is created in w, and make_panel needs both of them, so w
    // must come first and panel last.
    test::TestWorld w;
    SceneObject& canvas = w.create_object("Canvas");
    SceneObject& panel = make_panel("Panel", false);
};

TEST_F(UiAnimTest, MoveInEveryFrameDoesNotRestartTheSlide) {
    std::vector<float> ys;
    for (int i = 0; i < kMoveFrames; ++i) {
        // Asked again before each step, a move that restarted would throw y back to -1280 and fail
        // the ordering check below.
        ui_anim().move_in(panel);
        if (i == 0) {
            EXPECT_TRUE(panel.active_self());  // shown before it slides
            EXPECT_EQ(pos(panel), kOutBottom);
        }
        step(1);
        ys.push_back(pos(panel).y);
    }
    // Equal neighbours are allowed because the panel rests at y 100 for the frames left after it
    // arrives.
    for (std::size_t i = 1; i < ys.size(); ++i) EXPECT_GE(ys[i], ys[i - 1]) << "frame " << i;
    EXPECT_GT(ys.front(), kOutBottom.y);
    EXPECT_EQ(pos(panel), kHome);
    EXPECT_TRUE(ui_anim().is_in(panel));
    EXPECT_FALSE(ui_anim().is_moving(panel));
}

TEST_F(UiAnimTest, MoveOutOfAPanelThatIsNotInDoesNothing) {
    ui_anim().move_out(panel);  // never seen and inactive: already out
    EXPECT_FALSE(ui_anim().is_moving(panel));
    step(kMoveFrames);
    EXPECT_FALSE(panel.active_self());
    EXPECT_EQ(pos(panel), kHome);

    ui_anim().move_in(panel);
    step(kMoveFrames);
    ui_anim().move_out(panel);
    step(kMoveFrames);
    ui_anim().move_out(panel);
    EXPECT_FALSE(ui_anim().is_moving(panel));
    EXPECT_FALSE(panel.active_self());
}

TEST_F(UiAnimTest, OppositeMoveMidWayTurnsBackFromWhereThePanelIs) {
    ui_anim().move_in(panel);
    step(5);
    const float mid = pos(panel).y;
    ASSERT_GT(mid, kOutBottom.y);
    ASSERT_LT(mid, kHome.y);

    ui_anim().move_out(panel);
    EXPECT_EQ(pos(panel).y, mid);  // no jump
    int frames = 0;
    float last = mid;
    // The frame cap ends the loop even if the panel is never deactivated.
    while (panel.active_self() && frames < kMoveFrames) {
        step(1);
        ++frames;
        // The arrival frame is left out: the panel is then back at y 100, which is above last and
        // would fail the comparison.
        if (panel.active_self()) {
            EXPECT_LT(pos(panel).y, last);
            last = pos(panel).y;
        }
    }
    EXPECT_FALSE(panel.active_self());
    EXPECT_GT(frames, 1);
    EXPECT_LT(frames, 18);  // part of the way: less than a full 0.3 s
    EXPECT_EQ(pos(panel), kHome);  // hidden panels wait at their authored place
}

TEST_F(UiAnimTest, SlidesWhileTheGameIsPaused) {
    // With scaled time standing still, the slide can finish only if it runs on unscaled time.
    w.set_time_scale(0);
    ui_anim().move_in(panel);
    step(kMoveFrames);
    EXPECT_EQ(pos(panel), kHome);
    EXPECT_FALSE(ui_anim().is_moving(panel));
}

TEST_F(UiAnimTest, MoveOutDeactivatesOnArrival) {
    SceneObject& shown = make_panel("Shown", true);
    EXPECT_TRUE(ui_anim().is_in(shown));  // never seen but active: in
    ui_anim().move_out(shown);
    step(5);
    EXPECT_TRUE(shown.active_self());
    EXPECT_LT(pos(shown).y, kHome.y);
    step(kMoveFrames);
    EXPECT_FALSE(shown.active_self());
    EXPECT_FALSE(ui_anim().is_in(shown));
    EXPECT_EQ(pos(shown), kHome);
}

TEST_F(UiAnimTest, OffScreenPlaceFollowsTheAuthoredDirection) {
    struct Case {
        SlideDirection dir;
        Vec2 out;
    };
    const Case cases[] = {{SlideDirection::bottom, kOutBottom},
                          {SlideDirection::top, {0, 100 + 1380}},
                          {SlideDirection::left, {-(1920 + 400), 100}},
                          {SlideDirection::right, {1920 + 400, 100}}};
    for (const Case& k : cases) {
        SCOPED_TRACE(static_cast<int>(k.dir));
        SceneObject& p = make_panel("P", false);
        // The direction is set before move_in, which places the panel off screen at once.
        p.add_component<UiAnimation>()->direction = k.dir;
        ui_anim().move_in(p);
        EXPECT_EQ(pos(p), k.out);
    }
    step(kMoveFrames);  // all of them in at once
    for (SceneObject* p : canvas.children()) {
        // The fixture's own panel shares this canvas but was not asked to move here.
        if (p == &panel) continue;
        EXPECT_EQ(pos(*p), kHome) << p->name();
    }
}

TEST_F(UiAnimTest, HiddenByOtherCodeCountsAsOut) {
    ui_anim().move_in(panel);
    step(kMoveFrames);
    // Hiding the panel directly bypasses move_out, so the animator has to notice the active flag;
    // otherwise the next move_in would take the panel as already in and do nothing.
    panel.set_active(false);
    EXPECT_FALSE(ui_anim().is_in(panel));
    ui_anim().move_in(panel);
    EXPECT_TRUE(ui_anim().is_moving(panel));
    EXPECT_EQ(pos(panel), kOutBottom);
}

TEST_F(UiAnimTest, PanelDestroyedMidMoveIsForgotten) {
    ui_anim().move_in(panel);
    step(3);
    w.destroy(&panel);
    // These frames run the animator past the point where the destroyed panel would have arrived.
    step(kMoveFrames);
    SceneObject& other = make_panel("Other", false);
    ui_anim().move_in(other);
    step(kMoveFrames);
    EXPECT_EQ(pos(other), kHome);
}

}  // namespace
}  // namespace mf
