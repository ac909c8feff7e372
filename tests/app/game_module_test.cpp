// The game module as the app uses it: its scene table matches the content,
// the renderer learns who the player is, and the window's questions get the
// mission's answers.
#include <string>

#include <gtest/gtest.h>

#include "engine/core/world.hpp"
#include "engine/render/render_state.hpp"
#include "game/module.hpp"
#include "game/profile/PlayerPref.hpp"
#include "support/console_session.hpp"

namespace game {
namespace {

TEST(GameModule, EverySceneInTheTableLoadsByNameAndIndex) {
    const Module& m = module();
    ASSERT_FALSE(m.scenes.empty());
    mf::test::ConsoleSession game;
    EXPECT_EQ(game.world().scene_names(), m.scenes);  // the world was built with the module's table
    // The session started on the first, which moves on by itself; the others load by name.
    EXPECT_EQ(game.startup_messages(), "");
    // The mission scene builds the level the menu chose.
    game::PlayerPref::LevelNo = game::PlayerPref::MissionNo = 1;
    for (std::size_t i = 1; i < m.scenes.size(); ++i) {
        SCOPED_TRACE(m.scenes[i]);
        game.run("scene " + m.scenes[i]);
        EXPECT_EQ(game.world().active_scene_index(), static_cast<int>(i));
        EXPECT_EQ(game.world().active_scene_name(), m.scenes[i]);
    }
}

TEST(GameModule, ThePlayerIsTheRenderersPlayerOnlyWhileItIsEnabled) {
    mf::test::ConsoleSession game;
    mf::RenderState& rs = mf::render_state(game.world());
    EXPECT_EQ(rs.player(), nullptr);  // the splash has no player
    game.run("mission 1");
    mf::SceneObject* player = game.world().find("FPS Player");
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(rs.player(), player);
    player->set_active(false);
    EXPECT_EQ(rs.player(), nullptr);
    player->set_active(true);
    EXPECT_EQ(rs.player(), player);
    game.run("scene menu");
    EXPECT_EQ(rs.player(), nullptr);
}

TEST(GameModule, TheMouseIsTheLooksOnlyWhileAMissionIsPlayed) {
    const Module& m = module();
    mf::test::ConsoleSession game;
    EXPECT_FALSE(m.playing(game.world()));  // the splash
    game.run("mission 1");
    EXPECT_TRUE(m.playing(game.world()));
    // The back key pauses: the pause panel wants the cursor.
    m.back_key(game.world());
    game.run("frames 1");
    EXPECT_TRUE(game.world().find_path("HUD/Pause")->active_in_hierarchy());
    EXPECT_FALSE(m.playing(game.world()));
    game.run("call GP_Manager GP_manager Resume; frames 1");
    EXPECT_TRUE(m.playing(game.world()));
    game.run("kill 10; wait 3");  // the completion panel
    EXPECT_FALSE(m.playing(game.world()));
}

}  // namespace
}  // namespace game
