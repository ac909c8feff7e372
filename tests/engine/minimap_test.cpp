/*
 * Tests which markers a minimap shows and where it puts them around a player. The fixture builds a
 * world with a map and a player at (10, 0, 10), and tests add markers through a helper. Visibility
 * is checked by listing the names in the returned views, and placement by calling the map directly
 * with a position.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/world.hpp"
#include "engine/ui/minimap.hpp"
#include "support/test_world.hpp"

namespace mf {
namespace {

class MinimapTest : public ::testing::Test {
protected:
    MinimapTest() {
        register_minimap_types();
        map = map_obj.add_component<Minimap>();
        map->range = 50;
        map->size = 200;  // 100 px from centre to rim: 2 px per metre
        player.transform().set_position({10, 0, 10});
    }

    // The world owns the object, so the returned reference is good only until that object is
    // destroyed.
    MinimapMarker& marker(std::string name, Vec3 pos) {
        SceneObject& o = w.create_object(std::move(name));
        o.transform().set_position(pos);
        return *o.add_component<MinimapMarker>();
    }
    // Names keep the order of the returned views, and the tests compare whole lists, so a change
    // in marker order fails them too.
    std::vector<std::string> shown() const {
        std::vector<std::string> names;
        for (const MarkerView& v : map->markers_relative_to(player)) names.push_back(v.marker->object().name());
        return names;
    }

    // Must be declared before the objects below, because members are initialised in this order and
    // both are created from the world.
    test::TestWorld w;
    SceneObject& map_obj = w.create_object("Map");
    SceneObject& player = w.create_object("Player");
    Minimap* map = nullptr;
};

TEST_F(MinimapTest, HiddenRemovedInactiveAndDestroyedMarkersAreNotShown) {
    MinimapMarker& a = marker("A", {0, 0, 0});
    MinimapMarker& b = marker("B", {1, 0, 0});
    MinimapMarker& c = marker("C", {2, 0, 0});
    MinimapMarker& d = marker("D", {3, 0, 0});
    marker("E", {4, 0, 0}).object().set_active(false);
    EXPECT_EQ(shown(), (std::vector<std::string>{"A", "B", "C", "D"}));

    b.hide();
    c.remove();
    w.destroy(&d.object());  // gone from the map at once, before the end of the frame
    EXPECT_FALSE(b.visible());
    EXPECT_TRUE(b.registered());
    EXPECT_FALSE(c.registered());
    EXPECT_EQ(shown(), std::vector<std::string>{"A"});

    b.show();
    c.show();  // removal is for good
    EXPECT_EQ(shown(), (std::vector<std::string>{"A", "B"}));
    EXPECT_FALSE(c.visible());

    // A dead zombie: off the map now, its object destroyed a second later.
    const Handle<MinimapMarker> dying(&a);
    // The handle made above is what gets checked after destruction, since the reference itself may
    // no longer be used by then.
    a.remove();
    w.destroy(&a.object(), 1.0);
    EXPECT_EQ(shown(), std::vector<std::string>{"B"});
    // 70 frames of 1/60 s are about 1.17 s, just past the 1 s delay.
    for (int i = 0; i < 70; ++i) w.step_frame(1.0 / 60);
    EXPECT_EQ(dying, nullptr);
    EXPECT_EQ(shown(), std::vector<std::string>{"B"});
}

TEST_F(MinimapTest, MarkersArePlacedAroundThePlayerWithForwardUp) {
    struct Case {
        const char* what;
        float player_yaw;
        Vec3 marker_pos;
        Vec2 offset;    // metres: right, ahead
        Vec2 position;  // pixels from the map's centre
        bool pinned;
    };
    // In the first row the marker is 3 m right and 4 m ahead, which at 2 px per metre gives (6,
    // 8). In the last row 100 m would be 200 px, so the position is cut to the 100 px rim while
    // the offset keeps the true distance.
    const Case cases[] = {
        {"ahead and to the right", 0, {13, 0, 14}, {3, 4}, {6, 8}, false},
        {"height does not matter", 0, {13, 25, 14}, {3, 4}, {6, 8}, false},
        {"player faces +X: +Z is on the left", 90, {10, 0, 15}, {-5, 0}, {-10, 0}, false},
        {"player faces +X: +X is ahead", 90, {30, 0, 10}, {0, 20}, {0, 40}, false},
        {"player faces -Z: behind is +Z", 180, {10, 0, 20}, {0, -10}, {0, -20}, false},
        {"out of range: held on the rim", 0, {10, 0, -90}, {0, -100}, {0, -100}, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // Only the yaw changes between rows; the position stays as the fixture set it.
        player.transform().set_rotation(quat_from_euler({0, k.player_yaw, 0}));
        const MarkerView v = map->place(k.marker_pos, player);
        EXPECT_NEAR(v.offset.x, k.offset.x, 1e-4f);
        EXPECT_NEAR(v.offset.y, k.offset.y, 1e-4f);
        EXPECT_NEAR(v.position.x, k.position.x, 1e-4f);
        EXPECT_NEAR(v.position.y, k.position.y, 1e-4f);
        EXPECT_EQ(v.pinned, k.pinned);
    }
}

TEST_F(MinimapTest, ViewsCarryTheMarkersLook) {
    MinimapMarker& m = marker("Pickup", {13, 0, 14});
    m.icon = AssetRef{"icons/ammo"};
    m.color = Color::red();
    const std::vector<MarkerView> views = map->markers_relative_to(player);
    // Stops the test here if the list is empty, before the element accesses below.
    ASSERT_EQ(views.size(), 1u);
    EXPECT_EQ(views[0].icon, m.icon);
    EXPECT_EQ(views[0].color, Color::red());
    EXPECT_NEAR(views[0].position.x, 6.f, 1e-4f);
    EXPECT_NEAR(views[0].position.y, 8.f, 1e-4f);
}

}  // namespace
}  // namespace mf
