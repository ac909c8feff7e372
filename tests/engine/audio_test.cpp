/*
 * Drives audio sources through a test world at 60 frames a second and checks what plays, where
 * each voice stands and when it ends. A source has one main voice with a stopped, playing or
 * paused state, plus any number of one-shots that run beside it; a start can also be scheduled
 * against the audio clock. Calls such as play and stop show in the source's state at once, while
 * positions, ends of clips and due schedules move on only when a frame is stepped. Expected times
 * are therefore frame counts divided by 60. The audio system shared by the sources holds the clip
 * lengths, the clock and the records.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <string>

#include "engine/audio/audio_source.hpp"
#include "engine/audio/audio_system.hpp"
#include "engine/audio/audio_types.hpp"
#include "engine/base/log.hpp"
#include "engine/core/world.hpp"
#include "engine/scene/scene_loader_component.hpp"
#include "engine/scene/scene_types.hpp"
#include "support/temp_dir.hpp"
#include "support/test_world.hpp"

namespace mf {
namespace {

namespace fs = std::filesystem;

// At this step 30 frames are 0.5 s and 6 frames are 0.1 s, the two spans used most below.
constexpr double kFrame = 1.0 / 60;
using State = AudioSource::State;

// Each test gets its own world and content folder with two clips that have a length but no
// samples: "music" at 10 s, long enough to outlast most tests, and "shot" at 0.5 s, which is 30
// frames at normal pitch.
class AudioTest : public ::testing::Test {
protected:
    AudioTest() : world_(make_world(content_)), audio_(world_.require_subsystem<AudioSystem>()) {
        Log::instance().set_diagnostics_to_stderr(false);
        // Once-only warnings are remembered in a log shared by the whole process; without the
        // reset, a warning given in one test would be missing in the next.
        Log::instance().reset_once_keys();
        audio_.clips().add("music", 10);
        audio_.clips().add("shot", 0.5f);
    }
    // The log outlives the fixture, so its output setting is put back for tests that run later.
    ~AudioTest() override { Log::instance().set_diagnostics_to_stderr(true); }

    // Called while world_ is being initialised, so the audio and scene types are registered before
    // the world exists and before the constructor asks it for the audio system.
    static World::Config make_world(const test::TempDir& content) {
        register_audio_types();
        register_scene_types();
        return World::Config{content.path(), 0.02f, true, test::kTestScenes};
    }

    // Sets the clip before returning, so a test can call play straight away. Every source sits on
    // an object named "Speaker", a name the record test relies on.
    AudioSource& make_source(const std::string& clip = "music", SceneObject* parent = nullptr) {
        SceneObject& obj = world_.create_object("Speaker", parent);
        AudioSource& src = *obj.add_component<AudioSource>();
        src.set_clip({clip});
        return src;
    }

    void frames(int n) {
        for (int i = 0; i < n; ++i) world_.step_frame(kFrame);
    }

    // The order of these members matters: world_ is built from the path of content_, and audio_
    // refers to a subsystem inside world_. Destruction runs the other way, so the folder outlives
    // the world.
    test::TempDir content_;
    test::TestWorld world_;
    AudioSystem& audio_;
};

// --- The main voice's state machine -----------------------------------------

enum class From { never_started, playing, paused, stopped };
enum class Op { play, pause, unpause, stop };

TEST_F(AudioTest, EveryOperationFromEveryState) {
    struct Case {
        From from;
        Op op;
        State expect;
        bool restarts;  // back to 0 with a freshly started voice
    };
    // All 16 pairs of four states and four operations. Only play starts a voice, and it does so
    // from every state, restarting one that is already playing. Pause and unpause never wake a
    // stopped source.
    const Case cases[] = {
        {From::never_started, Op::play, State::playing, true},
        {From::never_started, Op::pause, State::stopped, false},
        {From::never_started, Op::unpause, State::stopped, false},
        {From::never_started, Op::stop, State::stopped, false},
        {From::playing, Op::play, State::playing, true},
        {From::playing, Op::pause, State::paused, false},
        {From::playing, Op::unpause, State::playing, false},
        {From::playing, Op::stop, State::stopped, false},
        {From::paused, Op::play, State::playing, true},
        {From::paused, Op::pause, State::paused, false},
        {From::paused, Op::unpause, State::playing, false},
        {From::paused, Op::stop, State::stopped, false},
        {From::stopped, Op::play, State::playing, true},
        {From::stopped, Op::pause, State::stopped, false},
        {From::stopped, Op::unpause, State::stopped, false},
        {From::stopped, Op::stop, State::stopped, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "from " << static_cast<int>(c.from) << ", op " << static_cast<int>(c.op));
        // A new source per case, so state left by the previous pair cannot leak in.
        AudioSource& src = make_source();
        if (c.from != From::never_started) {
            src.play();
            frames(30);
        }
        if (c.from == From::paused) src.pause();
        if (c.from == From::stopped) src.stop();
        // Read after the setup, whose own play has already counted as a voice in three of the four
        // starting states.
        const int voices_before = src.started_voices();

        switch (c.op) {
            case Op::play: src.play(); break;
            case Op::pause: src.pause(); break;
            case Op::unpause: src.unpause(); break;
            case Op::stop: src.stop(); break;
        }

        EXPECT_EQ(src.state(), c.expect);
        EXPECT_EQ(src.is_playing(), c.expect == State::playing);
        EXPECT_EQ(src.is_paused(), c.expect == State::paused);
        EXPECT_EQ(src.started_voices(), voices_before + (c.restarts ? 1 : 0));
        // 0.5 is the position reached by the 30 setup frames. A restart or a stop puts it back to
        // 0; pause and unpause must keep it.
        const float held = c.restarts || c.expect == State::stopped ? 0.f : 0.5f;
        EXPECT_NEAR(src.time(), held, 1e-4);

        // Only a playing voice moves on.
        frames(6);
        // Unpausing a paused source goes from 0.5 to 0.6 here, while pausing it again leaves it at
        // 0.5.
        EXPECT_NEAR(src.time(), held + (c.expect == State::playing ? 0.1f : 0.f), 1e-4);
    }
}

TEST_F(AudioTest, ExposedCallsDriveTheStateMachine) {
    AudioSource& src = make_source();
    // The steps run in order on one source, so each expected state builds on the one before. The
    // first unpause finds nothing to resume.
    const std::pair<const char*, State> steps[] = {
        {"unpause", State::stopped}, {"play", State::playing}, {"pause", State::paused},
        {"unpause", State::playing}, {"stop", State::stopped},
    };
    for (const auto& [name, expect] : steps) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(world_.invoke(src, name, {}, expose_message));
        EXPECT_EQ(src.state(), expect);
    }
}

// --- Pitch and length --------------------------------------------------------

TEST_F(AudioTest, PlaysForLengthOverAbsolutePitch) {
    struct Case {
        float length;
        float pitch;
        int frames_to_end;  // length / |pitch| at 60 frames a second
    };
    // The sign of the pitch affects direction only: 0.5 s at pitch -2 lasts 0.25 s, or 15 frames.
    // At pitch 0.5 a 2 s clip takes 4 s, or 240 frames.
    const Case cases[] = {
        {1, 1, 60}, {1, 2, 30}, {2, 0.5f, 240}, {1.5f, 3, 30}, {1, -1, 60}, {0.5f, -2, 15},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "length " << c.length << ", pitch " << c.pitch);
        // Adding under a name already in use replaces the length, so each case can reuse "clip".
        audio_.clips().add("clip", c.length);
        AudioSource& src = make_source("clip");
        src.pitch = c.pitch;
        src.play();
        // Checks one frame on each side of the end, so a voice that stops a frame early or late
        // fails. After the end the time reads 0, for backward play too.
        frames(c.frames_to_end - 1);
        EXPECT_TRUE(src.is_playing());
        frames(1);
        EXPECT_FALSE(src.is_playing());
        EXPECT_EQ(src.time(), 0.f);
    }
}

TEST_F(AudioTest, LoopingWrapsInEitherDirection) {
    struct Case {
        float pitch;
        float time_after_90_frames;
    };
    // One-second clip, 1.5 s of play: forwards lands at 0.5, backwards from the end too.
    const Case cases[] = {{1, 0.5f}, {-1, 0.5f}, {2, 0.f}, {-0.5f, 0.25f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "pitch " << c.pitch);
        audio_.clips().add("clip", 1);
        AudioSource& src = make_source("clip");
        src.loop = true;
        src.pitch = c.pitch;
        src.play();
        // At pitch 2 the voice covers 3 s and lands on 0 after three laps. At -0.5 it starts from
        // 1 and goes back 0.75 to 0.25; at -1 it passes 0 and wraps to 0.5.
        frames(90);
        EXPECT_TRUE(src.is_playing());
        // 0 and 1 are the same spot on a loop.
        const float t = src.time();
        // Takes the shorter way round the loop. With 0 expected and t at 0.99999, the plain
        // distance is almost 1, but the second term is 0.00001 and the check passes.
        EXPECT_NEAR(std::min(std::fabs(t - c.time_after_90_frames), std::fabs(std::fabs(t - c.time_after_90_frames) - 1)),
                    0.f, 1e-4);
    }
}

TEST_F(AudioTest, NegativePitchStartsAtTheEndAndRunsBackwards) {
    audio_.clips().add("clip", 2);
    AudioSource& src = make_source("clip");
    // Set before play, because play itself places the voice: the time reads 2 before any frame has
    // run.
    src.pitch = -1;
    src.play();
    EXPECT_FLOAT_EQ(src.time(), 2.f);
    frames(30);
    EXPECT_NEAR(src.time(), 1.5f, 1e-4);
}

TEST_F(AudioTest, PitchZeroHoldsMainVoiceAndOneShots) {
    AudioSource& src = make_source();
    src.play();
    frames(30);
    src.pitch = 0;
    src.play_one_shot({"shot"});
    // Ten seconds, far beyond the length of "shot" and, with the 0.5 s already played, past the
    // end of "music" too. Only the zero pitch can keep both voices alive.
    frames(600);
    EXPECT_TRUE(src.is_playing());
    EXPECT_NEAR(src.time(), 0.5f, 1e-4);
    ASSERT_EQ(src.one_shots().size(), 1u);
    EXPECT_EQ(src.one_shots()[0].position, 0);
}

// --- One-shots and clip changes ---------------------------------------------

TEST_F(AudioTest, OneShotsOutliveTheMainVoiceAndEndOnTheirOwn) {
    AudioSource& src = make_source();
    src.play();
    src.play_one_shot({"shot"}, 0.5f);
    src.set_clip({"music"});  // the same clip is no change
    EXPECT_TRUE(src.is_playing());

    // A different clip ends the main voice at once but leaves the one-shot and its volume scale
    // alone.
    src.set_clip({"other"});
    EXPECT_FALSE(src.is_playing());
    ASSERT_EQ(src.one_shots().size(), 1u);
    EXPECT_EQ(src.one_shots()[0].volume_scale, 0.5f);

    // "shot" lasts exactly 30 frames, so it must still be there after 29 and be gone after one
    // more.
    frames(29);
    EXPECT_EQ(src.one_shots().size(), 1u);
    frames(1);
    EXPECT_TRUE(src.one_shots().empty());
    // With neither a main voice nor a one-shot left, the audio system no longer tracks the source.
    EXPECT_EQ(audio_.tracked_sources(), 0u);
}

TEST_F(AudioTest, WritingTheClipFieldDirectlyAlsoStopsTheMainVoice) {
    AudioSource& src = make_source();
    src.play();
    src.play_one_shot({"shot"});
    std::string error;
    // The value is JSON text, hence the inner quotes. This write does not go through set_clip, so
    // the change is checked after a frame has been stepped.
    ASSERT_TRUE(set_field_from_text(src, "clip", "\"other\"", &error)) << error;
    frames(1);
    EXPECT_FALSE(src.is_playing());
    EXPECT_EQ(src.one_shots().size(), 1u);
}

TEST_F(AudioTest, StopCutsOneShots) {
    AudioSource& src = make_source();
    src.play();
    src.play_one_shot({"shot"});
    src.play_one_shot({"music"});
    // The counter covers one-shots as well as the main voice: 1 + 2.
    EXPECT_EQ(src.started_voices(), 3);
    src.stop();
    EXPECT_FALSE(src.is_playing());
    EXPECT_TRUE(src.one_shots().empty());
    frames(1);
    EXPECT_EQ(audio_.tracked_sources(), 0u);
}

TEST_F(AudioTest, OneShotsIgnorePauseAndLoop) {
    AudioSource& src = make_source();
    src.loop = true;
    src.play();
    src.play_one_shot({"shot"});
    src.pause();
    // Just long enough for "shot" to finish, although the source is paused and set to loop; both
    // settings belong to the main voice.
    frames(30);
    EXPECT_TRUE(src.one_shots().empty());
    EXPECT_TRUE(src.is_paused());
}

// --- Scheduled starts --------------------------------------------------------

TEST_F(AudioTest, ScheduledPlayWaitsForAFrozenClock) {
    // Frozen before the time is read, so the start stays exactly 0.26 s ahead until the clock is
    // released.
    audio_.set_clock_frozen(true);
    const double start_at = audio_.audio_time() + 0.26;
    AudioSource& src = make_source();
    src.play_scheduled(start_at);
    // Two seconds of frames, well past 0.26 s, to show that frames alone do not bring the start
    // closer.
    frames(120);
    EXPECT_FALSE(src.is_playing());
    EXPECT_TRUE(src.is_scheduled());
    EXPECT_EQ(src.started_voices(), 0);
    EXPECT_EQ(audio_.audio_time(), start_at - 0.26);

    audio_.set_clock_frozen(false);
    // 15 frames reach 0.25 s, just short of 0.26. The 16th reaches about 0.2667, so the voice
    // begins inside that frame and is already about 0.0067 s in when it ends.
    frames(15);
    EXPECT_FALSE(src.is_playing());
    frames(1);
    EXPECT_TRUE(src.is_playing());
    EXPECT_FALSE(src.is_scheduled());
    EXPECT_EQ(src.started_voices(), 1);
    // It started at the scheduled moment, part-way through the frame.
    EXPECT_NEAR(src.time(), 16 * kFrame - 0.26, 1e-4);
}

TEST_F(AudioTest, ScheduledPlayStartsWhenAnAdvancingClockGetsThere) {
    AudioSource& src = make_source();
    // Lies between frame 30 at 0.5 s and frame 31 at about 0.5167 s, so the start has to fall
    // inside a frame instead of on its edge.
    src.play_scheduled(0.51);
    frames(30);
    EXPECT_FALSE(src.is_playing());
    frames(1);
    EXPECT_TRUE(src.is_playing());
    EXPECT_NEAR(src.time(), 31 * kFrame - 0.51, 1e-4);
    EXPECT_NEAR(audio_.audio_time(), 31 * kFrame, 1e-9);
}

TEST_F(AudioTest, AudioClockIgnoresTheTimeScale) {
    AudioSource& src = make_source();
    // A scale of 0 stops scaled game time, yet the source must still advance by the full 0.5 s.
    world_.set_time_scale(0);
    src.play();
    frames(30);
    EXPECT_NEAR(src.time(), 0.5f, 1e-4);
}

TEST_F(AudioTest, StopCancelsAScheduledStart) {
    AudioSource& src = make_source();
    src.play_scheduled(0.1);
    src.stop();
    // The cancelled start was due after 6 frames, so 30 leave ample time for it to show if stop
    // had missed it.
    frames(30);
    EXPECT_FALSE(src.is_playing());
    EXPECT_EQ(src.started_voices(), 0);
}

// --- Enable and disable ------------------------------------------------------

TEST_F(AudioTest, SwitchingOffStopsEveryVoice) {
    enum class Off { component, object, parent };
    for (const Off off : {Off::component, Off::object, Off::parent}) {
        SCOPED_TRACE(static_cast<int>(off));
        SceneObject& parent = world_.create_object("Rig");
        AudioSource& src = make_source("music", &parent);
        src.play();
        src.play_one_shot({"shot"});
        // Five seconds is far off, so the schedule is still pending when the source is switched
        // off; all three kinds of playback are then present to be cleared.
        src.play_scheduled(5);
        frames(1);
        switch (off) {
            case Off::component: src.set_enabled(false); break;
            case Off::object: src.object().set_active(false); break;
            case Off::parent: parent.set_active(false); break;
        }
        EXPECT_FALSE(src.is_playing());
        EXPECT_TRUE(src.one_shots().empty());
        EXPECT_FALSE(src.is_scheduled());

        // A switched-off source refuses to start.
        src.play();
        EXPECT_FALSE(src.is_playing());

        // Back on, it stays silent unless it plays on awake.
        src.set_enabled(true);
        // All three switches are turned on whichever one was used, so the same ending fits every
        // case.
        src.object().set_active(true);
        parent.set_active(true);
        EXPECT_FALSE(src.is_playing());
    }
}

TEST_F(AudioTest, PlayOnAwakeStartsEachTimeItIsEnabled) {
    SceneObject& obj = world_.create_object("Radio");
    // Inactive while the component is added and set up, so that it first becomes enabled with its
    // clip and play_on_awake already in place.
    obj.set_active(false);
    AudioSource& src = *obj.add_component<AudioSource>();
    src.set_clip({"music"});
    src.play_on_awake = true;
    obj.set_active(true);
    EXPECT_TRUE(src.is_playing());
    frames(30);
    src.set_enabled(false);
    src.set_enabled(true);
    EXPECT_TRUE(src.is_playing());
    // Half a second had played before the switch-off; enabling starts a new voice from 0 and does
    // not resume the old one.
    EXPECT_EQ(src.time(), 0.f);
    EXPECT_EQ(src.started_voices(), 2);
}

// --- Clips and volume --------------------------------------------------------

TEST_F(AudioTest, UnknownClipPlaysOneSecondAndWarnsOnce) {
    LogCapture log;
    AudioSource& src = make_source("no_such_clip");
    src.play();
    src.play();
    // Two plays give a single warning. The second play also restarts the voice, so the 60 frames
    // below count from there.
    EXPECT_EQ(log.count("no_such_clip"), 1u);
    frames(59);
    EXPECT_TRUE(src.is_playing());
    frames(1);
    EXPECT_FALSE(src.is_playing());
}

TEST_F(AudioTest, ClipRegistryRefusesUnusableLengths) {
    // NaN needs its own care in such a check, since every ordered comparison with it is false and
    // a plain "not above zero" test written as <= 0 would let it in.
    for (const float bad : {0.f, -1.f, std::nanf(""), INFINITY}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(audio_.clips().add("bad", bad));
        EXPECT_FALSE(audio_.clips().contains("bad"));
    }
}

TEST_F(AudioTest, EffectiveVolumeScalesByTheGlobalVolumeUnlessTheSourceIgnoresIt) {
    AudioSource& src = make_source();
    // The source's volume is capped at 1 before the global volume is applied, so 2 with 0.5 gives
    // 0.5 and not 1. A NaN volume is heard as 0.
    struct Case {
        float source, global;
        bool ignore;
        float heard;
    } cases[] = {
        {1, 1, false, 1}, {0.5f, 0.5f, false, 0.25f}, {2, 0.5f, false, 0.5f}, {0.8f, 0, false, 0},
        // An interface sound over a muted pause or result panel.
        {0.8f, 0, true, 0.8f}, {2, 0.5f, true, 1}, {std::nanf(""), 1, true, 0},
    };
    for (const Case& c : cases) {
        src.volume = c.source;
        src.ignore_listener_volume = c.ignore;
        world_.set_audio_volume(c.global);
        EXPECT_FLOAT_EQ(effective_volume(src), c.heard) << c.source << " " << c.global << " " << c.ignore;
    }
}

TEST_F(AudioTest, GlobalVolumeSurvivesTheSplashToMenuLoad) {
    content_.write("scenes/splash.json",
                   R"({"objects": [{"name": "Splash", "components": [{"type": "LoadSceneOnStart", "scene": 1}]}]})");
    content_.write("scenes/menu.json", R"({"objects": [{"name": "Music", "components": [
        {"type": "AudioSource", "clip": "music", "volume": 0.5, "loop": true, "play_on_awake": true}]}]})");
    // Set before the first load, so the value has to survive both the splash scene and the change
    // to the menu.
    world_.set_audio_volume(0.4f);
    ASSERT_TRUE(world_.load_scene_now(0));
    frames(1);  // the splash asks for the menu on its first frame; the load runs at the frame's end
    // Fatal, because the checks that follow look for objects that exist only in the menu.
    ASSERT_EQ(world_.active_scene_index(), 1);
    EXPECT_EQ(world_.find("Splash"), nullptr);

    SceneObject* music = world_.find("Music");
    ASSERT_NE(music, nullptr);
    const AudioSource* src = music->get<AudioSource>();
    ASSERT_NE(src, nullptr);
    // No frame has been stepped since the load, so play_on_awake must have started the voice
    // during the load itself.
    EXPECT_TRUE(src->is_playing());
    EXPECT_FLOAT_EQ(world_.audio_volume(), 0.4f);
    // 0.5 from the scene file times the global 0.4.
    EXPECT_FLOAT_EQ(effective_volume(*src), 0.2f);
    frames(6);
    EXPECT_NEAR(src->time(), 0.1f, 1e-4);
}

// --- Records and data fields -------------------------------------------------

TEST_F(AudioTest, OneShotsAndSchedulesAreRecordedWithTheAudioTime) {
    AudioSource& src = make_source();
    frames(30);
    src.play_one_shot({"shot"}, 0.25f);
    src.play_scheduled(2.5);
    ASSERT_EQ(audio_.one_shot_records().size(), 1u);
    // Refers to the oldest record, which the loop further down pushes out, so it must not be read
    // after that loop.
    const auto& shot = audio_.one_shot_records()[0];
    EXPECT_EQ(shot.source, "Speaker");
    EXPECT_EQ(shot.clip, "shot");
    EXPECT_FLOAT_EQ(shot.volume_scale, 0.25f);
    EXPECT_NEAR(shot.audio_time, 0.5, 1e-9);
    ASSERT_EQ(audio_.schedule_records().size(), 1u);
    EXPECT_EQ(audio_.schedule_records()[0].clip, "music");
    EXPECT_EQ(audio_.schedule_records()[0].start_at, 2.5);

    // A long session keeps only the newest.
    for (std::size_t i = 0; i < AudioSystem::record_limit + 5; ++i) src.play_one_shot({"shot"}, 1);
    EXPECT_EQ(audio_.one_shot_records().size(), AudioSystem::record_limit);
    // The oldest record had a scale of 0.25; finding 1 at the front shows that records are dropped
    // from the old end.
    EXPECT_FLOAT_EQ(audio_.one_shot_records().front().volume_scale, 1.f);
}

TEST_F(AudioTest, RolloffAndPanComeFromSceneData) {
    AudioSource& src = make_source();
    std::string error;
    ASSERT_TRUE(set_field_from_text(src, "rolloff", "\"Linear\"", &error)) << error;
    ASSERT_TRUE(set_field_from_text(src, "stereo_pan", "-0.5", &error)) << error;
    EXPECT_EQ(src.rolloff, Rolloff::linear);
    EXPECT_FLOAT_EQ(src.stereo_pan, -0.5f);
    // A name that is not a rolloff value is refused, and the earlier setting must stay as it was.
    EXPECT_FALSE(set_field_from_text(src, "rolloff", "\"Cubic\"", &error));
    EXPECT_EQ(src.rolloff, Rolloff::linear);
}

}  // namespace
}  // namespace mf
