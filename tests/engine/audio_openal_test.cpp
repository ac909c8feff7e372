// Plays through OpenAL Soft's wave writer and listens to the file it wrote.
// The device reads its configuration once per process, so every case shares
// one output file; each opening of the device starts it afresh.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "engine/audio/audio_source.hpp"
#include "engine/audio/audio_system.hpp"
#include "engine/audio/audio_types.hpp"
#include "engine/audio/openal_backend.hpp"
#include "engine/audio/sound_recipe.hpp"
#include "engine/core/error.hpp"
#include "engine/base/log.hpp"
#include "engine/core/world.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/render_types.hpp"
#include "support/temp_dir.hpp"
#include "support/test_world.hpp"

namespace mf {
namespace {

namespace fs = std::filesystem;

// The simulated step; run_for() sleeps for the same length, so world time and device time stay
// roughly together.
constexpr double kFrame = 1.0 / 60;

// The file the wave backend writes; the environment is set before any device
// opens, and the folder goes when the process ends.
class WaveOutput {
public:
    // Writes a configuration that fixes the format read_heard() and the tests rely on: stereo,
    // 16-bit, 44100 Hz. The last argument of setenv lets these values replace any already in the
    // environment.
    WaveOutput() {
        const fs::path conf =
            dir_.write("alsoft.conf", "[general]\nchannels = stereo\nsample-type = int16\nfrequency = 44100\n"
                                      "[wave]\nfile = " + file().string() + "\n");
        ::setenv("ALSOFT_DRIVERS", "wave", 1);
        ::setenv("ALSOFT_CONF", conf.c_str(), 1);
    }
    fs::path file() const { return dir_ / "out.wav"; }

private:
    test::TempDir dir_{"openal"};
};

// The static is built on the first call, which sets the environment once, and destroyed at process
// exit. Any code that opens a device must have called this before.
fs::path wave_output() {
    static const WaveOutput out;
    return out.file();
}

// Just enough of WAVE_FORMAT_EXTENSIBLE to read the writer's 16-bit output;
// kept apart from the engine's reader so a bug there cannot hide here.
struct Heard {
    int channels = 0;
    // Interleaved: with two channels, even indices are left and odd ones right.
    std::vector<std::int16_t> samples;

    // Walks one channel by stepping over the others, then scales so that full 16-bit range is 1: a
    // constant 16384 gives 0.5. Without samples it returns 0 instead of dividing by zero. With
    // samples present, channels must be at least 1, or the step would be 0 and the loop would not
    // end.
    double rms(int channel) const {
        double sum = 0;
        std::size_t n = 0;
        for (std::size_t i = static_cast<std::size_t>(channel); i < samples.size(); i += static_cast<std::size_t>(channels)) {
            sum += static_cast<double>(samples[i]) * samples[i];
            ++n;
        }
        return n ? std::sqrt(sum / static_cast<double>(n)) / 32768.0 : 0;
    }
    // Averages the first and last channel; for mono both are the same one.
    double rms() const { return (rms(0) + rms(channels - 1)) / 2; }
};

// Walks the RIFF chunks until it meets "data", taking the format from the "fmt " chunk on the way.
// It returns at the first data chunk, and false with a reason when the file does not fit.
bool read_heard(const fs::path& file, Heard& out, std::string* error) {
    const auto fail = [error](const char* why) {
        set_error(error, why);
        return false;
    };
    std::ifstream in(file, std::ios::binary);
    const std::vector<unsigned char> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // WAVE numbers are little-endian, so the low byte comes first: bytes 0x44 0xAC read as 0xAC44,
    // which is 44100.
    const auto u16 = [&](std::size_t at) { return static_cast<unsigned>(b[at] | b[at + 1] << 8); };
    const auto u32 = [&](std::size_t at) { return static_cast<std::size_t>(u16(at) | u16(at + 2) << 16); };
    if (b.size() < 12 || std::string(b.begin(), b.begin() + 4) != "RIFF") return fail("not RIFF");
    int bits = 0;
    // The first 12 bytes are "RIFF", a size and the form type. Each chunk after that is a 4-byte
    // tag, a 4-byte size and its body, so bodies start at at + 8.
    for (std::size_t at = 12; at + 8 <= b.size();) {
        const std::string tag(b.begin() + static_cast<long>(at), b.begin() + static_cast<long>(at) + 4);
        // A size larger than what is left in the file is cut to the bytes really there, which
        // keeps the sample loop inside the buffer.
        const std::size_t size = std::min(u32(at + 4), b.size() - at - 8);
        if (tag == "fmt ") {
            out.channels = static_cast<int>(u16(at + 10));
            bits = static_cast<int>(u16(at + 22));
            // 0xFFFE marks the extensible layout, where the real format code opens the sub-format
            // field, 24 bytes into the body. Code 1 is plain PCM.
            const unsigned format = u16(at + 8) == 0xFFFE ? u16(at + 8 + 24) : u16(at + 8);
            if (format != 1 || bits != 16) return fail("not 16-bit PCM");
        } else if (tag == "data") {
            // Samples mean nothing until the channel count is known, and rms() needs it above 0.
            if (out.channels < 1) return fail("data before fmt");
            for (std::size_t i = 0; i + 1 < size; i += 2)
                out.samples.push_back(static_cast<std::int16_t>(u16(at + 8 + i)));
            return true;
        }
        // Chunk bodies are padded to an even length: a body of 5 bytes advances 8 + 5 + 1 = 14.
        at += 8 + size + (size & 1);
    }
    return fail("no data chunk");
}

class OpenAlTest : public ::testing::Test {
protected:
    // world_ is built from make_config(), so the environment and the component types are in place
    // before the audio system exists. audio_ refers into world_ and must be declared after it.
    OpenAlTest() : world_(make_config()), audio_(world_.require_subsystem<AudioSystem>()) {
        Log::instance().set_diagnostics_to_stderr(false);
        SoundRecipe tone;
        tone.parts.push_back(SoundPart{});
        tone.parts.back().wave = Wave::square;
        tone.parts.back().freq = 330;
        // Longer than the 0.8 s the longest listening test plays, so silence in the file cannot
        // come from the clip running out.
        tone.parts.back().duration = 2;
        tone.parts.back().gain = 0.5f;
        audio_.clips().add("tone", synthesize(tone));
        SceneObject& cam = world_.create_object("Main Camera");
        // The 3-D cases are heard from this camera. It stays where it was created; only the
        // panning test turns it.
        cam.add_component<Camera>();
    }
    // The log is shared by the process, so the constructor's change is undone for whatever runs
    // next.
    ~OpenAlTest() override { Log::instance().set_diagnostics_to_stderr(true); }

    // Static because it runs while the members are still being built. wave_output() is called only
    // for its effect on the environment.
    static World::Config make_config() {
        wave_output();
        register_audio_types();
        register_render_types();
        return World::Config{fs::temp_directory_path(), 0.02f, true, {}};
    }

    // A machine without a usable device skips the test rather than failing it. The skip is here
    // because it could not stop a test from inside the constructor.
    void SetUp() override {
        if (!audio_.use_openal()) GTEST_SKIP() << "no OpenAL device (wave writer) could be opened";
    }

    // Returns a source that is not yet playing, so callers can set pan, blend or volume first.
    AudioSource& make_source(Vec3 at = {}) {
        SceneObject& obj = world_.create_object("Speaker");
        obj.transform().set_position(at);
        AudioSource& src = *obj.add_component<AudioSource>();
        src.set_clip({"tone"});
        return src;
    }

    // Frames paced in real time: the wave writer mixes at the device's pace.
    void run_for(double seconds) {
        // Ends by the clock and not by a frame count. Each pass takes at least the sleep, so 0.3 s
        // gives at most about 18 frames, fewer on a slow machine.
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < end) {
            world_.step_frame(kFrame);
            std::this_thread::sleep_for(std::chrono::duration<double>(kFrame));
        }
    }

    // Closes the device so the file is complete, then reads it.
    Heard listen() {
        // Leaves the null backend active, so a test that wants to play again has to call
        // use_openal() first, which starts the file afresh.
        audio_.use_null_backend();
        Heard heard;
        std::string why;
        EXPECT_TRUE(read_heard(wave_output(), heard, &why)) << why;
        EXPECT_EQ(heard.channels, 2);
        return heard;
    }

    test::TestWorld world_;
    AudioSystem& audio_;
};

constexpr double kAudible = 0.02;
constexpr double kSilent = 0.001;

TEST_F(OpenAlTest, PlayedClipIsHeardAndGlobalVolumeZeroSilencesIt) {
    EXPECT_EQ(audio_.backend_name(), "openal");
    world_.set_audio_volume(1);
    AudioSource& src = make_source();
    src.play();
    run_for(0.4);
    EXPECT_TRUE(src.is_playing());
    world_.set_audio_volume(0);
    run_for(0.4);  // the tail of the file is written under volume 0
    const Heard heard = listen();
    // Counts values of both channels, so this asks for about a quarter of a second of stereo. The
    // 0.8 s played should give around 70560.
    ASSERT_GT(heard.samples.size(), 44100u / 2);
    const std::size_t half = heard.samples.size() / 2;
    Heard first{2, {heard.samples.begin(), heard.samples.begin() + static_cast<long>(half)}};
    // Only the last sixth of the file is judged, about 0.13 s of 0.8, well after the volume change
    // in the middle, so a little delay in applying it does no harm.
    Heard tail{2, {heard.samples.end() - static_cast<long>(half / 3), heard.samples.end()}};
    EXPECT_GT(first.rms(), kAudible);
    EXPECT_LT(tail.rms(), kSilent);
}

TEST_F(OpenAlTest, WhatTheMixHearsFollowsTheSource) {
    struct Case {
        const char* what;
        void (*setup)(AudioSource&, World&);
        bool audible;
    };
    const Case cases[] = {
        {"2-D at full volume", [](AudioSource&, World&) {}, true},
        {"global volume 0", [](AudioSource&, World& w) { w.set_audio_volume(0); }, false},
        {"source volume 0", [](AudioSource& s, World&) { s.volume = 0; }, false},
        {"pitch 0 holds it silent", [](AudioSource& s, World&) { s.pitch = 0; }, false},
        {"negative pitch plays",
         [](AudioSource& s, World&) {
             // play() is called again so that the voice starts with the negative pitch already
             // set.
             s.pitch = -1;
             s.play();
         },
         true},
        {"paused", [](AudioSource& s, World&) { s.pause(); }, false},
        {"3-D linear inside min distance",
         [](AudioSource& s, World&) {
             // At distance 3, inside the minimum of 5, the source should keep its full level.
             s.spatial_blend = 1, s.rolloff = Rolloff::linear, s.min_distance = 5, s.max_distance = 10;
             s.object().transform().set_position({0, 0, 3});
         },
         true},
        {"3-D linear beyond max distance",
         [](AudioSource& s, World&) {
             // Distance 20 is twice the maximum, where linear rolloff has reached zero.
             s.spatial_blend = 1, s.rolloff = Rolloff::linear, s.min_distance = 1, s.max_distance = 10;
             s.object().transform().set_position({0, 0, 20});
         },
         false},
        {"3-D logarithmic far away is still heard",
         [](AudioSource& s, World&) {
             // The rolloff is left at its default here, and unlike the linear case it must still
             // leave sound at four times the minimum distance.
             s.spatial_blend = 1, s.min_distance = 1, s.max_distance = 500;
             s.object().transform().set_position({0, 0, 4});
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // SetUp opened the device for the first case; listen() closes it after each, so later
        // cases open it again and get a new file.
        if (audio_.backend_name() != "openal") {
            ASSERT_TRUE(audio_.use_openal());
        }
        // Undoes the case that sets the global volume to 0, which would otherwise silence all
        // cases after it.
        world_.set_audio_volume(1);
        AudioSource& src = make_source();
        src.play();
        // Runs after play() but before any frame, so pause() acts on a source that is already
        // playing.
        c.setup(src, world_);
        run_for(0.3);
        // A silent source must still be playing or paused. Otherwise a voice that had simply ended
        // would pass for one that was muted.
        EXPECT_NE(src.state(), AudioSource::State::stopped);
        const double level = listen().rms();
        if (c.audible) {
            EXPECT_GT(level, kAudible);
        } else {
            EXPECT_LT(level, kSilent);
        }
        world_.destroy(&src.object());
        world_.step_frame(kFrame);
    }
}

TEST_F(OpenAlTest, StereoPanAndThreeDPositionPickTheSide) {
    struct Case {
        const char* what;
        float pan;
        float blend;
        Vec3 at;
        // Turning by 180 puts +X on the left, so the source at (3, 0, 1) moves to channel 0.
        // Turned by 90 the camera looks down +X, and a source straight along +Z is then on its
        // left.
        float camera_yaw;  // degrees
        int louder;        // channel
    };
    // Unturned, the camera looks down +Z, so +X is on its right.
    const Case cases[] = {
        {"pan left", -1, 0, {}, 0, 0},
        {"pan right", 1, 0, {}, 0, 1},
        {"pan ignores the camera", 1, 0, {}, 180, 1},
        {"3-D on the left", 0, 1, {-3, 0, 1}, 0, 0},
        {"3-D on the right", 0, 1, {3, 0, 1}, 0, 1},
        {"3-D behind a turned camera", 0, 1, {3, 0, 1}, 180, 0},
        {"3-D with the camera turned right", 0, 1, {0, 0, 3}, 90, 0},
    };
    SceneObject* cam = world_.find("Main Camera");
    ASSERT_NE(cam, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (audio_.backend_name() != "openal") {
            ASSERT_TRUE(audio_.use_openal());
        }
        // Set for every case, so a turn made by one does not carry into the next.
        cam->transform().set_euler({0, c.camera_yaw, 0});
        AudioSource& src = make_source(c.at);
        src.stereo_pan = c.pan;
        src.spatial_blend = c.blend;
        src.play();
        run_for(0.3);
        const Heard heard = listen();
        const double near_side = heard.rms(c.louder);
        const double far_side = heard.rms(1 - c.louder);
        EXPECT_GT(near_side, kAudible);
        // The far side need not be silent, only clearly quieter, since a positioned source may
        // reach both channels.
        EXPECT_GT(near_side, far_side * 1.5);
        world_.destroy(&src.object());
        world_.step_frame(kFrame);
    }
}

TEST_F(OpenAlTest, VoicesTakeAndGiveBackDeviceSources) {
    // This pointer stays good only while the OpenAL backend is in use, so the test never calls
    // listen(), which would replace it.
    const auto* openal = dynamic_cast<const OpenAlBackend*>(&audio_.backend());
    ASSERT_NE(openal, nullptr);
    SoundRecipe blip;
    blip.parts.push_back(SoundPart{});
    blip.parts.back().duration = 0.05f;
    audio_.clips().add("blip", synthesize(blip));

    AudioSource& src = make_source();
    // Looped so that the main voice outlasts the wait for the one-shots, which can take as long as
    // the two-second tone itself.
    src.loop = true;
    src.play();
    src.play_one_shot({"blip"});
    src.play_one_shot({"blip"}, 0.5f);
    world_.step_frame(kFrame);
    // One looping voice and two one-shots, each holding a device source of its own.
    EXPECT_EQ(openal->active_voices(), 3u);
    src.play();  // a restart is a new voice, not an extra one
    world_.step_frame(kFrame);
    EXPECT_EQ(openal->active_voices(), 3u);
    // The one-shots end on the device's clock; a busy machine may lag behind the wall clock.
    for (int i = 0; i < 20 && openal->active_voices() > 1; ++i) run_for(0.1);
    EXPECT_EQ(openal->active_voices(), 1u);
    src.stop();
    world_.step_frame(kFrame);
    EXPECT_EQ(openal->active_voices(), 0u);
    // The clock follows the device, which runs in real time.
    const double before = audio_.audio_time();
    run_for(0.3);
    // Asks for a third of the time that passed, which leaves room for a device that starts late or
    // updates in blocks.
    EXPECT_GT(audio_.audio_time() - before, 0.1);
}

}  // namespace
}  // namespace mf
