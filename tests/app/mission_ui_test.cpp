// What the mission's panels, keys and buttons show and sound, driven through
// the console as a tester drives them.
#include <algorithm>
#include <string>
#include <vector>

#include "engine/audio/audio_source.hpp"
#include "engine/audio/audio_system.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/rect_transform.hpp"
#include "game/menu/MainMenu.hpp"
#include "game/profile/ProfileKeys.hpp"
#include "game/ui/ControlsHint.hpp"
#include "mission_fixture.hpp"

using game::PlayerPref;
namespace keys = game::keys;

namespace {

// Adds lookups by path, screen rectangles and a count of played sounds to the mission fixture.
// Objects are looked up afresh on each call because Replay and NextMission reload the scene.
class MissionUiTest : public MissionTest {
protected:
    // Reports the path when nothing is found, whereas active() just returns false for a missing
    // object.
    mf::SceneObject& object(std::string_view path) {
        mf::SceneObject* o = world().find_path(path);
        EXPECT_NE(o, nullptr) << path;
        return *o;
    }
    // World rectangles share one space, so objects under different parents can be compared
    // directly.
    mf::Rect rect(const mf::SceneObject& o) { return o.get<mf::RectTransform>()->world_rect(); }
    mf::AudioSource& music() { return *object("MissionMusic").get<mf::AudioSource>(); }
    // Adds the comparison's result, 0 or 1, for each record. The records cover the session so far,
    // so a test needs a new session to count from zero.
    int one_shots_of(std::string_view clip) {
        int n = 0;
        for (const auto& r : world().subsystem<mf::AudioSystem>()->one_shot_records()) n += r.clip == clip;
        return n;
    }
};

// Edges are inclusive: a rectangle counts as inside one of the same size and place, so a child may
// fill its panel exactly.
bool inside(const mf::Rect& inner, const mf::Rect& outer) {
    return inner.min.x >= outer.min.x && inner.min.y >= outer.min.y && inner.max.x <= outer.max.x &&
           inner.max.y <= outer.max.y;
}

// The comparisons are strict, so two pieces that merely touch along an edge do not overlap.
bool overlap(const mf::Rect& a, const mf::Rect& b) {
    return a.min.x < b.max.x && b.min.x < a.max.x && a.min.y < b.max.y && b.min.y < a.max.y;
}

// ---------------------------------------------------------------------------
// Settings

TEST_F(MissionUiTest, HudSettingsButtonOpensThePanelAndCloseRunsTimeAgain) {
    run("mission 1; press HUD/Menu_main/Menu/SettingsButton; wait 1");
    EXPECT_TRUE(active("HUD/SettingsPanel"));
    EXPECT_EQ(run("timescale"), "0");
    // A second open (the pause panel's button behind it) must not make the freeze stick.
    run("call GP_Manager GP_manager setting; press HUD/SettingsPanel/Close");
    EXPECT_FALSE(active("HUD/SettingsPanel"));
    // One close has to undo both opens. If the second open had remembered the time scale again it
    // would have stored 0, and closing would leave the mission frozen.
    EXPECT_EQ(run("timescale"), "1");

    // Opened from the pause panel, closing leaves the mission paused under its panel.
    run("press HUD/Menu_main/Menu/PauseButton; press HUD/Pause/Panel/BOTTOM_withoutnet/Settings");
    EXPECT_TRUE(active("HUD/SettingsPanel"));
    // Music switched off and on again while paused waits for the game to resume.
    const std::string music_toggle = "call HUD/SettingsPanel/Options/Music/Toggle Toggle set_is_on ";
    // Switching music on normally makes it play at once. Here the pause takes precedence, so the
    // source must still be paused after the toggle, after the panel closes, and until Resume.
    run(music_toggle + "false; " + music_toggle + "true");
    EXPECT_TRUE(music().is_paused());
    run("press HUD/SettingsPanel/Close; frames 2");
    EXPECT_EQ(run("timescale"), "0");
    EXPECT_TRUE(active("HUD/Pause"));
    EXPECT_TRUE(music().is_paused());
    run("call GP_Manager GP_manager Resume; frames 1");
    EXPECT_TRUE(music().is_playing());
}

// The mission's panel carries the menu's settings rows.
TEST_F(MissionUiTest, SettingsRowsWriteTheProfileAndTheRecord) {
    run("mission 1; press HUD/Menu_main/Menu/SettingsButton; frames 1");
    const std::string rows = "HUD/SettingsPanel/Options/";
    // Goes through the row's Toggle component instead of the profile, so the checks below also
    // cover the link from the control to the store and to the PlayerPref statics.
    const auto set = [&](const std::string& row, bool on) {
        run("call " + rows + row + "/Toggle Toggle set_is_on " + (on ? "true" : "false"));
    };
    // The cover is the mark of a switched-off option, so it has to be hidden while sound is still
    // on.
    EXPECT_FALSE(active(rows + "Sound/Toggle/Background"));
    ASSERT_TRUE(music().is_playing());

    set("Sound", false);
    set("Music", false);
    set("AutoShoot", false);
    // The default of -1 tells a stored 0 apart from a key that was never written.
    EXPECT_EQ(store().get_int(keys::sound, -1), 0);
    EXPECT_EQ(store().get_int(keys::music, -1), 0);
    EXPECT_EQ(store().get_int(keys::autoshoot, -1), 0);
    EXPECT_FALSE(PlayerPref::IsSoundOn);
    EXPECT_FALSE(PlayerPref::IsMusicOn);
    EXPECT_FALSE(PlayerPref::AutoFire);
    EXPECT_TRUE(active(rows + "Sound/Toggle/Background")) << "an option switched off shows its cover";
    EXPECT_TRUE(music().is_paused());
    // The position is taken while paused; equality after switching on again shows that the clip
    // resumed and did not restart.
    const float at = music().time();
    set("Music", true);
    EXPECT_TRUE(music().is_playing());
    EXPECT_FLOAT_EQ(music().time(), at) << "music switched on again carries on where it paused";

    // The slider clamps to the range 0 to 4 before anything is saved: 9 is stored as 4 and -1 as
    // 0. The static, the profile and the label must all show the clamped value, the label with one
    // decimal.
    struct Case {
        float slider, expected;
        const char* shown;
    } cases[] = {{2.f, 2.f, "2.0"}, {9.f, 4.f, "4.0"}, {-1.f, 0.f, "0.0"}};
    for (const Case& c : cases) {
        run("call " + rows + "Sensitivity/Slider Slider set_value " + std::to_string(c.slider));
        EXPECT_FLOAT_EQ(PlayerPref::Sensitivity, c.expected) << c.slider;
        EXPECT_FLOAT_EQ(store().get_float(keys::sensivity), c.expected);
        EXPECT_EQ(text(rows + "Sensitivity/Value"), c.shown);
    }
}

TEST_F(MissionUiTest, MissionMusicStartsOnlyWhenTheSettingAllows) {
    struct Case {
        const char* name;
        // With -1 neither key is written, so that case covers the menu's first-run defaults, under
        // which music plays.
        int stored;  // -1: a fresh profile
        bool plays;
    } cases[] = {{"fresh profile", -1, true}, {"on", 1, true}, {"off", 0, false}};
    for (const Case& c : cases) {
        session_.reset();
        SetUp();
        // With "sound" stored the menu's start is not a first run, which would write music = 1.
        if (c.stored >= 0) {
            store().set_int(keys::sound, 1);
            store().set_int(keys::music, c.stored);
        }
        // The stored values must be in place before this command, since the mission decides about
        // its music as it starts.
        run("mission 1; frames 2");
        EXPECT_EQ(music().is_playing(), c.plays) << c.name;
        EXPECT_FALSE(music().play_on_awake) << "the setting decides, not the scene";
    }
}

// ---------------------------------------------------------------------------
// Sounds

TEST_F(MissionUiTest, EveryButtonClicksAndTheResultsStingWhileSoundIsOn) {
    // The counts cover the whole run of one case: three button presses, one completed mission and
    // one failed one. With sound off the same steps must play none of these clips.
    struct Case {
        bool sound;
        int clicks, wins, defeats;
    } cases[] = {{true, 3, 1, 1}, {false, 0, 0, 0}};
    for (const Case& c : cases) {
        session_.reset();
        SetUp();
        store().set_int(keys::sound, c.sound ? 1 : 0);
        run("mission 1; press HUD/Menu_main/Menu/PauseButton; press HUD/Pause/Panel/BOTTOM_withoutnet/Resume");
        run("kill 10; wait 3");
        // Replay gives a second run in the same session. Two kills stay below the target, so the
        // death that follows ends it as a defeat and not as a second win.
        run("press HUD/Gamecompleted/Replay; frames 2; kill 2");
        player().ApplyDamage(200, {}, false);
        // Failure comes one second after death, so two seconds are enough for the panel and its
        // sound.
        run("wait 2");
        EXPECT_TRUE(active("HUD/GameOver"));
        // Replay reloads the scene, yet the clicks made before it are still expected in this
        // count.
        EXPECT_EQ(one_shots_of("ui_click"), c.clicks) << "sound " << c.sound;  // pause, resume, replay
        EXPECT_EQ(one_shots_of("sting_win"), c.wins);
        EXPECT_EQ(one_shots_of("sting_defeat"), c.defeats);
        if (!c.sound) continue;
        // Heard over the muted world of a result panel.
        EXPECT_EQ(world().audio_volume(), 0.f);
        mf::SceneObject* ui = world().find("UI Sound");
        ASSERT_NE(ui, nullptr);
        // The interface source must stay at full volume although the world's volume is 0;
        // otherwise the panel's own clicks and stings would be silent.
        EXPECT_EQ(mf::effective_volume(*ui->get<mf::AudioSource>()), 1.f);
    }
}

// ---------------------------------------------------------------------------
// Keys: pause label, in-game menu, help

TEST_F(MissionUiTest, PauseKeyShowsPausedAndTheMenuKeyOpensTheMenu) {
    run("mission 1; frames 2");
    EXPECT_FALSE(active("HUD/PausedLabel"));
    EXPECT_FALSE(active("HUD/InGameMenu"));
    // The frame after each tap gives the player and the HUD time to react to the key before the
    // panel is checked.
    run("tap Pause; frames 1");
    EXPECT_TRUE(active("HUD/PausedLabel"));
    EXPECT_EQ(text("HUD/PausedLabel/Text"), "Paused");
    run("tap Pause; frames 1");
    EXPECT_FALSE(active("HUD/PausedLabel"));
    EXPECT_EQ(run("timescale"), "1");

    run("tap Main Menu; frames 1");
    EXPECT_TRUE(active("HUD/InGameMenu"));
    EXPECT_FALSE(active("HUD/PausedLabel")) << "the menu has its own panel";
    EXPECT_EQ(run("timescale"), "0");
    run("press HUD/InGameMenu/Resume; frames 2");
    EXPECT_FALSE(active("HUD/InGameMenu"));
    EXPECT_EQ(run("timescale"), "1");
    // The player keeps its own flag for the menu, so closing it by button has to clear that flag
    // as well as hide the panel. The key is then tried from this state.
    EXPECT_FALSE(player().menuDisplayed);
    // The key closes it as well.
    run("tap Main Menu; frames 1; tap Main Menu; frames 1");
    EXPECT_FALSE(active("HUD/InGameMenu"));
    EXPECT_EQ(run("timescale"), "1");
}

TEST_F(MissionUiTest, ControlsHintFollowsTheDeviceFadesAndComesBackOnHelp) {
    run("mission 1; frames 2");
    std::vector<game::ControlsHint*> hints = world().find_all<game::ControlsHint>();
    // Exactly one hint may exist in the scene, since the rest of the test speaks for the first one
    // found.
    ASSERT_EQ(hints.size(), 1u);
    game::ControlsHint& hint = *hints[0];
    mf::Text* shown = hint.text.get();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->text, hint.keyboard_text);
    EXPECT_EQ(shown->color.a, 1.f);
    // Readable over the sky: opaque white on a dark plate.
    EXPECT_LT(hint.plate->color.r + hint.plate->color.g + hint.plate->color.b, 0.3f);
    EXPECT_GE(hint.plate->color.a, 0.5f);
    for (const char* idle : {"Fire", "Reload", "Grenade"})
        EXPECT_EQ(hint.keyboard_text.find(idle), std::string::npos) << idle << " does nothing yet";

    // Active touch controls are what mark a touch device here. The hint must follow the change
    // while it is running, within a frame, and not only at the start.
    object("TouchControls").set_active(true);
    run("frames 1");
    EXPECT_EQ(shown->text, hint.touch_text);
    object("TouchControls").set_active(false);

    // The wait is built from the hint's own show and fade times plus half a second of margin, so
    // the test still holds when those times are tuned.
    run("wait " + std::to_string(hint.show_seconds + hint.fade_seconds + 0.5f));
    EXPECT_EQ(hint.visibility(), 0.f);
    EXPECT_EQ(shown->color.a, 0.f);
    // Help switches the hint without a fade: one frame after the tap it is fully opaque, and one
    // frame after the next tap it is gone.
    run("tap Help; frames 1");
    EXPECT_EQ(shown->color.a, 1.f);
    run("tap Help; frames 1");
    EXPECT_EQ(shown->color.a, 0.f);
}

// ---------------------------------------------------------------------------
// Panels

TEST_F(MissionUiTest, PausePanelHasNextMissionOnBothRows) {
    for (const mf::Reachability net : {mf::Reachability::none, mf::Reachability::lan}) {
        session_.reset();
        SetUp();
        // This has to come after SetUp, which sets the session offline, and before the pause,
        // which picks the row to show.
        session().platform().set_reachability(net);
        run("mission 2; press HUD/Menu_main/Menu/PauseButton");
        const std::string row = net == mf::Reachability::none ? "BOTTOM_withoutnet" : "BOTTOM";
        run("press HUD/Pause/Panel/" + row + "/NextMission; frames 2");
        // No enemy was killed, so moving from mission 2 to 3 from the pause panel does not depend
        // on completing the mission. Leaving this way must also end the pause.
        EXPECT_EQ(PlayerPref::MissionNo, 3) << row;
        EXPECT_EQ(run("timescale"), "1");
        EXPECT_FALSE(active("HUD/Pause"));
    }
}

TEST_F(MissionUiTest, ResultPanelsLabelEveryNumberAndKeepEverythingOnThePanel) {
    struct Case {
        const char* panel;
        bool complete;
        std::vector<std::string> row;  // the button row, left to right
    } cases[] = {{"HUD/Gamecompleted", true, {"Replay", "NextMission", "Home"}},
                 {"HUD/GameOver", false, {"Replay", "Home"}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.panel);
        session_.reset();
        SetUp();
        // Both cases share the first three kills. Seven more reach the target of ten, while the
        // other case dies at three and shows "3/10".
        run("mission 1; kill 3");
        if (c.complete) {
            run("kill 7; wait 3");
        } else {
            player().ApplyDamage(200, {}, false);
            run("wait 2");
        }
        const std::string p = c.panel;
        ASSERT_TRUE(active(p));
        // 2 * 10 + 12 = 32 or 2 * 3 + 12 = 18. The profile is new each time, so the balance equals
        // the reward.
        const int reward = c.complete ? 32 : 18;
        EXPECT_EQ(text(p + "/Reward/Value"), "+" + std::to_string(reward));
        EXPECT_EQ(text(p + "/Balance/Value"), std::to_string(reward));
        EXPECT_EQ(text(p + "/Kills/Value"), c.complete ? "10/10" : "3/10");
        for (const char* tile : {"Reward", "Balance", "Kills", "Grenades", "Armour", "Quests"}) {
            EXPECT_FALSE(text(p + "/" + tile + "/Word").empty()) << tile;
            EXPECT_TRUE(active(p + "/" + tile + "/Icon")) << tile;
        }
        EXPECT_FALSE(text(p + "/Hint").empty());

        mf::SceneObject& panel = object(p);
        EXPECT_EQ(panel.get<mf::Image>()->color.a, 1.f) << "the HUD must not show through";
        const mf::Rect bounds = rect(panel);
        EXPECT_TRUE(inside(bounds, rect(object("HUD"))));
        // Every piece on the panel and clear of the others (the tip's text sits in its box).
        std::vector<mf::SceneObject*> parts;
        for (mf::SceneObject* child : panel.children()) {
            // Hidden children are skipped: they are not drawn and may share a place with visible
            // ones.
            if (!child->active_self()) continue;
            EXPECT_TRUE(inside(rect(*child), bounds)) << child->name();
            if (child->name() != "Hint") parts.push_back(child);
        }
        // Starting the inner loop at i + 1 checks each pair once and never compares a piece with
        // itself.
        for (std::size_t i = 0; i < parts.size(); ++i)
            for (std::size_t j = i + 1; j < parts.size(); ++j)
                EXPECT_FALSE(overlap(rect(*parts[i]), rect(*parts[j]))) << parts[i]->name() << " / " << parts[j]->name();
        // The row is centred on the panel whatever its length, left to right as listed.
        float sum = 0, last = -1e9f;
        for (const std::string& b : c.row) {
            const float x = rect(object(p + "/" + b)).center().x - bounds.center().x;
            EXPECT_GT(x, last) << b;
            last = x;
            sum += x;
        }
        // Offsets from the panel's centre cancel out in a centred, evenly spaced row: -200, 0 and
        // 200 sum to 0, as do -100 and 100. One unit is allowed for rounding.
        EXPECT_NEAR(sum, 0.f, 1.f);
    }
}

TEST_F(MissionUiTest, RatingWindowIsAModalAboveADimmedPanel) {
    session().platform().set_reachability(mf::Reachability::lan);
    run("mission 1; kill 10; wait 2.1");
    EXPECT_FALSE(active("HUD/ModalDim"));
    run("wait 1");
    ASSERT_TRUE(active("HUD/EnjoyingWindow"));
    EXPECT_TRUE(active("HUD/ModalDim"));
    // Drawn after the panel and before the window, over the whole canvas.
    std::vector<std::string> order;
    for (mf::SceneObject* child : object("HUD").children()) order.push_back(child->name());
    // Gives a child's position in the HUD's list. Later children are drawn over earlier ones, so a
    // smaller number means further back.
    auto at = [&](const char* n) { return std::find(order.begin(), order.end(), n) - order.begin(); };
    EXPECT_LT(at("Gamecompleted"), at("ModalDim"));
    EXPECT_LT(at("ModalDim"), at("EnjoyingWindow"));
    // The arguments are the other way round from the panel checks: here the HUD must lie inside
    // the dim layer, which means the layer covers all of it.
    EXPECT_TRUE(inside(rect(object("HUD")), rect(object("HUD/ModalDim"))));
    EXPECT_TRUE(object("HUD/ModalDim").get<mf::Image>()->hit_target) << "the panel beneath takes no taps";
    EXPECT_EQ(object("HUD/EnjoyingWindow").get<mf::Image>()->color.a, 1.f);

    // The dim layer has to outlast the first window, because the second takes its place. Only
    // leaving the last window, here with Later, removes it.
    run("press HUD/EnjoyingWindow/Yes; wait 1");
    EXPECT_TRUE(active("HUD/ModalDim")) << "the rate window follows the question";
    run("press HUD/RateusWindow/Later; wait 1");
    EXPECT_FALSE(active("HUD/ModalDim"));
}

TEST_F(MissionUiTest, HealthBarShowsWhatIsLeftWhileItWarns) {
    // The warning starts between 39.5 and 39.4, while the fill drops the fraction of a percent:
    // both values fill 0.39. The two neighbouring cases pin the switch and the truncation
    // separately.
    struct Case {
        float health;
        bool warning;
        float fill;
    } cases[] = {{100, false, 1}, {60, false, 0.6f}, {39.5f, false, 0.39f}, {39.4f, true, 0.39f}, {20, true, 0.2f},
                 {0, true, 0}};
    run("mission 1; frames 1");
    for (const Case& c : cases) {
        gm().Health(c.health);
        // The HUD has two bar objects and shows one of them depending on the warning. The fill is
        // read from the visible one, so the warning bar has to receive the value too.
        const char* shown = c.warning ? "HUD/Menu_main/powerbar/bar_glow" : "HUD/Menu_main/powerbar/bar_simple";
        EXPECT_TRUE(active(shown)) << c.health;
        EXPECT_FLOAT_EQ(object(shown).get<mf::Image>()->fill_amount(), c.fill) << c.health;
        EXPECT_EQ(object(shown).get<mf::Image>()->type, mf::ImageType::filled);
    }
}

}  // namespace
