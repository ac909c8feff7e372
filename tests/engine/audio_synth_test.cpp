/*
 * Runs JSON sound recipes through parsing and synthesis and measures the 16-bit samples that come
 * out, then checks the WAV code and the clip registry that stores the results. The synthesis tests
 * judge sound by numbers: RMS over a window for loudness, squared sample steps for brightness,
 * sign changes for pitch. The registry tests write small files to a temporary folder, load them
 * and look clips up by name. A load can report failure and still keep the entries that were good,
 * so those tests check the return value, the error text and the surviving clips separately.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/audio/audio_clips.hpp"
#include "engine/audio/sound_recipe.hpp"
#include "engine/audio/wav.hpp"
#include "engine/base/log.hpp"
#include "support/temp_dir.hpp"

namespace mf {
namespace {

namespace fs = std::filesystem;

// A failed parse is reported with its error text but does not stop the test, because EXPECT_TRUE
// is non-fatal; the caller then goes on with whatever the parser left in the recipe.
SoundRecipe recipe_from(const std::string& text) {
    SoundRecipe r;
    std::string error;
    EXPECT_TRUE(parse_recipe(nlohmann::json::parse(text), "test", r, &error)) << error;
    return r;
}

// Root mean square of samples in [from, to), scaled so that full scale is about 1: a constant 1000
// gives 1000 / 32768, about 0.03. Indices count samples rather than frames, which is the same
// thing for the mono clips measured here.
double rms(const ClipData& clip, std::size_t from, std::size_t to) {
    double sum = 0;
    // Clamping lets callers pass an end that rounding pushed past the clip. A range that ends up
    // empty returns 0, the same as silence.
    to = std::min(to, clip.samples.size());
    if (to <= from) return 0;
    for (std::size_t i = from; i < to; ++i) sum += static_cast<double>(clip.samples[i]) * clip.samples[i];
    return std::sqrt(sum / static_cast<double>(to - from)) / 32768.0;
}

// Energy of the first difference: a crude but monotonic high-frequency measure.
double edge_energy(const ClipData& clip) {
    double sum = 0;
    // Starts at 1 because each step looks back one sample. The result is a sum and not a mean
    // (samples 0, 3, 1 give 9 + 4 = 13), so compare only clips of equal length.
    for (std::size_t i = 1; i < clip.samples.size(); ++i) {
        const double d = static_cast<double>(clip.samples[i]) - clip.samples[i - 1];
        sum += d * d;
    }
    return sum;
}

// --- Synthesis ---------------------------------------------------------------

TEST(SoundSynth, SameRecipeGivesTheSameSamplesAndTheSeedChangesNoise) {
    const char* text = R"({"seed": 5, "parts": [
        {"wave": "white", "duration": 0.2, "lowpass": 3000},
        {"wave": "pink", "delay": 0.05, "duration": 0.2},
        {"wave": "saw", "freq": 200, "freq_end": 90, "duration": 0.3, "vibrato_rate": 6, "vibrato_depth": 1}]})";
    const ClipData a = synthesize(recipe_from(text));
    const ClipData b = synthesize(recipe_from(text));
    EXPECT_EQ(a.samples, b.samples);

    SoundRecipe reseeded = recipe_from(text);
    // Everything but the seed stays equal, so a difference in the samples can only come from the
    // seed.
    reseeded.seed = 6;
    EXPECT_NE(synthesize(reseeded).samples, a.samples);
}

TEST(SoundSynth, LengthComesFromTheLatestPartOrTheRecipe) {
    struct Case {
        const char* text;
        int rate;
        float seconds;
    };
    // The second case ends at 0.3 + 0.4 = 0.7 s, later than its first part's 0.2 s. The third asks
    // for 2 s outright, longer than its only part. Cases that give no sample_rate expect 22050.
    const Case cases[] = {
        {R"({"parts": [{"wave": "sine", "duration": 0.5}]})", 22050, 0.5f},
        {R"({"parts": [{"wave": "sine", "duration": 0.2}, {"wave": "square", "delay": 0.3, "duration": 0.4}]})", 22050, 0.7f},
        {R"({"sample_rate": 16000, "length": 2, "parts": [{"wave": "sine", "duration": 0.2}]})", 16000, 2.f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const ClipData clip = synthesize(recipe_from(c.text));
        EXPECT_EQ(clip.channels, 1);
        EXPECT_EQ(clip.sample_rate, c.rate);
        // Rounded rather than truncated, since the float product can fall just under a whole
        // number and lose a frame: 0.7 s at 22050 must give 15435.
        EXPECT_EQ(clip.frames(), static_cast<std::size_t>(std::lround(c.seconds * static_cast<float>(c.rate))));
        EXPECT_NEAR(clip.length(), c.seconds, 1e-4);
    }
}

TEST(SoundSynth, EnvelopeShapesEveryWaveAndIsSilentAfterTheRelease) {
    for (const char* wave : {"sine", "square", "saw", "triangle", "white", "pink"}) {
        SCOPED_TRACE(wave);
        // 0.4 s part in a 1 s clip; a delayed second part shows delays place sound late.
        const ClipData clip = synthesize(recipe_from(std::string(R"({"length": 1, "parts": [{"wave": ")") + wave +
                                                     R"(", "freq": 300, "duration": 0.4,
            "envelope": {"attack": 0.05, "decay": 0.05, "sustain": 0.5, "release": 0.1}}]})"));
        // Turns seconds into a sample index; about 8820 for 0.4 s at 22050.
        const auto at = [&](float s) { return static_cast<std::size_t>(s * static_cast<float>(clip.sample_rate)); };
        // The windows follow the envelope: the first fifth of the attack, the turn from attack to
        // decay at 0.05 s, the level stretch between the end of decay at 0.1 s and the start of
        // release at 0.3 s, and the last 0.02 s of the release.
        const double attack = rms(clip, 0, at(0.01f));
        const double peak = rms(clip, at(0.04f), at(0.06f));
        const double sustain = rms(clip, at(0.15f), at(0.28f));
        const double release_tail = rms(clip, at(0.38f), at(0.4f));
        EXPECT_GT(peak, 0.05);
        EXPECT_LT(attack, peak * 0.5);
        // The bounds around the sustain level of 0.5 are wide because the same limits must hold
        // for noise, whose level varies from window to window, as well as for steady tones.
        EXPECT_LT(sustain, peak * 0.8);
        EXPECT_GT(sustain, peak * 0.25);
        EXPECT_LT(release_tail, sustain * 0.3);
        // Compared with exactly zero: no sample after the part may carry a residue. The extra 1
        // steps over the boundary sample, as the index was truncated.
        EXPECT_EQ(rms(clip, at(0.4f) + 1, clip.samples.size()), 0.0);
    }
}

TEST(SoundSynth, DelayedPartStartsLate) {
    const ClipData clip = synthesize(recipe_from(R"({"parts": [{"wave": "square", "delay": 0.25, "duration": 0.1}]})"));
    // Integer division gives 5512 at 22050, just short of the 5512.5 samples of delay, so the
    // silent window cannot touch the part's first sample.
    const auto quarter = static_cast<std::size_t>(clip.sample_rate / 4);
    EXPECT_EQ(rms(clip, 0, quarter), 0.0);
    EXPECT_GT(rms(clip, quarter, clip.samples.size()), 0.1);
}

TEST(SoundSynth, LowPassTakesHighsOutAndHighPassTakesLowsOut) {
    const ClipData raw = synthesize(recipe_from(R"({"parts": [{"wave": "white", "duration": 0.5}]})"));
    const ClipData low = synthesize(recipe_from(R"({"parts": [{"wave": "white", "duration": 0.5, "lowpass": 500}]})"));
    // Both clips last 0.5 s, which makes the two sums comparable.
    EXPECT_LT(edge_energy(low), edge_energy(raw) * 0.1);

    // A 100 Hz tone: a high-pass at 2 kHz leaves little of it, a low-pass at 2 kHz most.
    const ClipData hp = synthesize(recipe_from(R"({"parts": [{"wave": "sine", "freq": 100, "duration": 0.5, "highpass": 2000}]})"));
    const ClipData lp = synthesize(recipe_from(R"({"parts": [{"wave": "sine", "freq": 100, "duration": 0.5, "lowpass": 2000}]})"));
    const std::size_t skip = 2000;  // past the filters' start-up
    EXPECT_LT(rms(hp, skip, hp.samples.size()), rms(lp, skip, lp.samples.size()) * 0.15);
}

TEST(SoundSynth, PitchSweepRaisesTheZeroCrossingRate) {
    // Attack and release are zero so that no fade weakens the tone in the first and last tenth,
    // where crossings are counted.
    const ClipData clip = synthesize(recipe_from(R"({"parts": [
        {"wave": "sine", "freq": 100, "freq_end": 1600, "duration": 1, "envelope": {"attack": 0, "release": 0}}]})"));
    const auto crossings = [&](std::size_t from, std::size_t to) {
        int n = 0;
        // Adds 1 when two neighbours differ in sign; a sample of 0 counts as positive.
        for (std::size_t i = from + 1; i < to; ++i) n += (clip.samples[i - 1] < 0) != (clip.samples[i] < 0);
        return n;
    };
    // Rounds down, so 10 * tenth never runs past the last sample.
    const std::size_t tenth = clip.samples.size() / 10;
    // The sweep covers a factor of 16, but each tenth averages its own stretch of it. Were the
    // sweep linear, the averages would be 175 Hz and 1525 Hz, a ratio of about 8.7, hence the
    // limit of 8.
    EXPECT_GT(crossings(9 * tenth, 10 * tenth), 8 * crossings(0, tenth));
}

// --- Validation --------------------------------------------------------------

TEST(SoundRecipes, ProblemsNameTheFileAndTheField) {
    struct Case {
        const char* body;
        const char* field;
    };
    // Covers missing, mistyped and out-of-range values as well as misspelt keys such as "atack",
    // which must be reported instead of ignored. Part indices in the expected paths count from 0.
    const Case cases[] = {
        {R"({"parts": []})", "sounds.bad.parts"},
        {R"({"parts": [{"duration": 0.1}]})", "sounds.bad.parts[0].wave"},
        {R"({"parts": [{"wave": "kazoo"}]})", "sounds.bad.parts[0].wave"},
        {R"({"parts": [{"wave": "sine"}, {"wave": "sine", "freq": -3}]})", "sounds.bad.parts[1].freq"},
        {R"({"parts": [{"wave": "sine", "duration": "long"}]})", "sounds.bad.parts[0].duration"},
        {R"({"parts": [{"wave": "sine", "envelope": {"sustain": 2}}]})", "sounds.bad.parts[0].envelope.sustain"},
        {R"({"parts": [{"wave": "sine", "envelope": {"atack": 0.1}}]})", "sounds.bad.parts[0].envelope.atack"},
        {R"({"parts": [{"wave": "sine", "lowpas": 100}]})", "sounds.bad.parts[0].lowpas"},
        {R"({"sample_rate": 22050.5, "parts": [{"wave": "sine"}]})", "sounds.bad.sample_rate"},
        {R"({"gain": 9, "parts": [{"wave": "sine"}]})", "sounds.bad.gain"},
    };
    test::TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        const fs::path file = dir.write("broken.json", std::string(R"({"sounds": {"good": {"parts": [{"wave": "sine"}]}, "bad": )") +
                                                           c.body + "}}");
        // A fresh registry for each case, so a "good" clip left by an earlier pass cannot satisfy
        // the check below.
        AudioClips clips;
        std::string error;
        EXPECT_FALSE(clips.load_recipes(file, &error));
        EXPECT_NE(error.find(file.string()), std::string::npos) << error;
        // The colon pins the end of the path. Without it "sounds.bad.parts" would also match an
        // error about "sounds.bad.parts[0].wave".
        EXPECT_NE(error.find(std::string(c.field) + ":"), std::string::npos) << error;
        // One bad recipe does not take the rest of the file with it.
        EXPECT_TRUE(clips.contains("good"));
        EXPECT_FALSE(clips.contains("bad"));
    }
}

// --- Clips and files ---------------------------------------------------------

TEST(SoundClips, WavRoundTripKeepsSamplesAndFormat) {
    for (const int channels : {1, 2}) {
        SCOPED_TRACE(channels);
        ClipData clip;
        clip.sample_rate = 32000;
        clip.channels = channels;
        // Scatters values over the 16-bit range, both signs included: i = 0 gives -32768, i = 1
        // gives -24849, and i = 9 wraps to -27033.
        for (int i = 0; i < 999 * channels; ++i) clip.samples.push_back(static_cast<std::int16_t>((i * 7919) % 65536 - 32768));
        const auto bytes = encode_wav(clip);
        ClipData back;
        std::string error;
        ASSERT_TRUE(parse_wav(bytes, back, &error)) << error;
        EXPECT_EQ(back.sample_rate, clip.sample_rate);
        EXPECT_EQ(back.channels, clip.channels);
        EXPECT_EQ(back.samples, clip.samples);
    }
}

TEST(SoundClips, WavParserRefusesWhatItCannotRead) {
    ClipData clip;
    clip.samples = {1, 2, 3, 4};
    auto eight_bit = encode_wav(clip);
    // The field is a little-endian 16-bit number whose high byte is already 0, so changing the low
    // byte alone turns 16 into 8.
    eight_bit[34] = std::byte{8};  // bits per sample
    // Longer than a plain 44-byte WAV header, so it has to be refused for its content and not for
    // being short.
    const std::vector<std::byte> junk(64, std::byte{0x41});
    for (const auto& bytes : {eight_bit, junk}) {
        ClipData out;
        std::string error;
        EXPECT_FALSE(parse_wav(bytes, out, &error));
        EXPECT_FALSE(error.empty());
    }
}

TEST(SoundClips, FolderLoadsTablesRecipesAndFilesWithSamplesWinning) {
    test::TempDir dir;
    // "beep" also gets a recipe in more.json and must end up with the recipe's 0.25 s, not 9 s.
    // "bare" has only a length, so it is known but has no samples.
    dir.write("clips.json", R"({"clips": {"beep": 9.0, "bare": 0.5}})");
    dir.write("more.json", R"({"sounds": {"beep": {"parts": [{"wave": "sine", "duration": 0.25}]}}})");
    ClipData tone;
    tone.sample_rate = 8000;
    // 4000 samples at 8000 a second make the 0.5 s expected of "hum" below.
    tone.samples.assign(4000, 1000);
    const auto bytes = encode_wav(tone);
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // the folder is loaded.
    std::ofstream(dir.path() / "hum.wav", std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                                  static_cast<std::streamsize>(bytes.size()));
    dir.write("broken.ogg", "not vorbis");

    AudioClips clips;
    std::string error;
    // One unreadable file makes the whole call return false, yet the checks below need the other
    // entries to be there.
    EXPECT_FALSE(clips.load_folder(dir.path(), &error));
    EXPECT_NE(error.find("broken.ogg"), std::string::npos) << error;

    EXPECT_NEAR(clips.info("beep").length, 0.25f, 1e-3);
    EXPECT_NE(clips.data("beep"), nullptr);
    EXPECT_FLOAT_EQ(clips.info("bare").length, 0.5f);
    EXPECT_EQ(clips.data("bare"), nullptr);
    EXPECT_FLOAT_EQ(clips.info("hum").length, 0.5f);
    // Every voice of a clip shares one decoded copy.
    EXPECT_EQ(clips.info("hum").data, clips.data("hum"));
    // A bare length replaces the samples.
    clips.add("hum", 2.f);
    EXPECT_EQ(clips.data("hum"), nullptr);
}

TEST(SoundClips, GameSoundsAllLoad) {
    const fs::path dir = fs::path(MF_CONTENT_DIR) / "sounds";
    AudioClips clips;
    std::string error;
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(clips.load_folder(dir, &error)) << error;
    const auto ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    // The load time is only recorded in the test report; no limit is set on it.
    RecordProperty("load_ms", std::to_string(ms));
    const char* names[] = {
        "gunshot_pistol", "gunshot_rifle", "gunshot_sniper", "gunshot_shotgun", "gunshot_smg",
        "impact_stone", "impact_metal", "impact_wood", "impact_dirt", "impact_flesh", "impact_glass", "impact_water",
        "footstep_stone", "footstep_metal", "footstep_wood", "footstep_dirt", "footstep_water",
        "zombie_groan", "zombie_attack", "explosion", "ui_click", "reload_mag_out", "reload_mag_in", "reload_bolt",
        "pickup_chime", "music_bed",
    };
    for (const char* name : names) {
        SCOPED_TRACE(name);
        const auto data = clips.data(name);
        // Fatal, because the next line dereferences the pointer.
        ASSERT_NE(data, nullptr);
        // 0.005 of full scale is about 164 sample units, enough to catch a recipe that loads but
        // comes out nearly silent.
        EXPECT_GT(rms(*data, 0, data->samples.size()), 0.005);
    }
    EXPECT_GE(clips.info("music_bed").length, 8.f);
}

}  // namespace
}  // namespace mf
