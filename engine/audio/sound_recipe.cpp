/*
 * Turns a JSON description of a sound into 16-bit mono samples, in two separate stages. Parsing
 * checks types and ranges, rejects unknown keys and stops at the first problem, reporting the path
 * of the field. Synthesis renders the parts one after another, adding each into a shared float
 * buffer, and only then applies the overall gain, clamps and converts. Within a part, a sample
 * goes from the oscillator or noise through the low-pass and high-pass filters, then the envelope
 * and tremolo. Synthesis relies on the ranges that parsing enforces, such as a positive sample
 * rate.
 */
#include "engine/audio/sound_recipe.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <utility>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/core/error.hpp"

namespace mf {

namespace {

using nlohmann::json;

constexpr float kTwoPi = 2 * std::numbers::pi_v<float>;
constexpr float kMaxLength = 60;  // seconds; anything longer is a typo

// ---- Reading ----------------------------------------------------------------

// Reads the fields of one JSON object, refusing unknown keys so a typo is
// reported instead of silently changing the sound.
class FieldReader {
public:
    // Keeps a reference to the object, so the JSON document must outlive the reader.
    FieldReader(const json& obj, std::string where, std::string* error)
        : obj_(obj), where_(std::move(where)), error_(error) {}

    bool number(const char* key, float& out, float lo, float hi) {
        // Noted before the lookup, so that no_unknown_fields accepts the key. An absent key is a
        // success and leaves out at the default it came in with.
        seen_.push_back(key);
        const auto it = obj_.find(key);
        if (it == obj_.end()) return true;
        if (!it->is_number() || !std::isfinite(it->get<double>()) || it->get<double>() < lo || it->get<double>() > hi)
            return fail(key, fmt::format("expected a number from {} to {}", lo, hi));
        out = it->get<float>();
        return true;
    }

    bool integer(const char* key, std::int64_t& out, std::int64_t lo, std::int64_t hi) {
        seen_.push_back(key);
        const auto it = obj_.find(key);
        if (it == obj_.end()) return true;
        // A number written with a decimal point, such as 8000.0, is refused here even though its
        // value is whole.
        if (!it->is_number_integer() || it->get<std::int64_t>() < lo || it->get<std::int64_t>() > hi)
            return fail(key, fmt::format("expected a whole number from {} to {}", lo, hi));
        out = it->get<std::int64_t>();
        return true;
    }

    bool wave(const char* key, Wave& out) {
        static constexpr std::array<std::pair<const char*, Wave>, 6> names{{
            {"sine", Wave::sine}, {"square", Wave::square}, {"saw", Wave::saw},
            {"triangle", Wave::triangle}, {"white", Wave::white_noise}, {"pink", Wave::pink_noise},
        }};
        seen_.push_back(key);
        const auto it = obj_.find(key);
        // Unlike the numeric fields, the wave has no default: a part without one is an error.
        if (it == obj_.end()) return fail(key, "missing (sine, square, saw, triangle, white or pink)");
        if (it->is_string())
            for (const auto& [name, w] : names)
                if (it->get<std::string>() == name) {
                    out = w;
                    return true;
                }
        return fail(key, "expected sine, square, saw, triangle, white or pink");
    }

    const json* child(const char* key) {
        seen_.push_back(key);
        const auto it = obj_.find(key);
        return it == obj_.end() ? nullptr : &*it;
    }

    // Call after every field was read.
    bool no_unknown_fields() {
        // Compares against the keys asked for so far, so calling it before the last read would
        // reject a valid field.
        for (const auto& [key, value] : obj_.items())
            if (std::find(seen_.begin(), seen_.end(), key) == seen_.end()) return fail(key.c_str(), "unknown field");
        return true;
    }

    bool fail(const char* key, std::string_view what) {
        // Builds messages such as "name.parts[2].freq: expected a number from 1 to 20000". It
        // returns false so that callers can report and leave in one statement.
        set_error(error_, fmt::format("{}.{}: {}", where_, key, what));
        return false;
    }

    const std::string& where() const { return where_; }

private:
    const json& obj_;
    std::string where_;
    std::string* error_;
    std::vector<std::string> seen_;
};

bool parse_envelope(const json& doc, const std::string& where, Envelope& env, std::string* error) {
    if (!doc.is_object()) {
        set_error(error, where + ": expected an object");
        return false;
    }
    FieldReader r(doc, where, error);
    return r.number("attack", env.attack, 0, kMaxLength) && r.number("decay", env.decay, 0, kMaxLength) &&
           r.number("sustain", env.sustain, 0, 1) && r.number("release", env.release, 0, kMaxLength) &&
           r.no_unknown_fields();
}

bool parse_part(const json& doc, const std::string& where, SoundPart& p, std::string* error) {
    if (!doc.is_object()) {
        set_error(error, where + ": expected an object");
        return false;
    }
    FieldReader r(doc, where, error);
    // The chain stops at the first bad field, so only that one is reported. For freq_end,
    // lowpass_end and highpass_end, 0 means no sweep; for lowpass and highpass it switches the
    // filter off.
    const bool fields = r.wave("wave", p.wave) && r.number("freq", p.freq, 1, 20000) &&
                        r.number("freq_end", p.freq_end, 0, 20000) && r.number("duty", p.duty, 0.01f, 0.99f) &&
                        r.number("gain", p.gain, 0, 4) && r.number("delay", p.delay, 0, kMaxLength) &&
                        r.number("duration", p.duration, 0.001f, kMaxLength) &&
                        r.number("lowpass", p.lowpass, 0, 20000) && r.number("lowpass_end", p.lowpass_end, 0, 20000) &&
                        r.number("highpass", p.highpass, 0, 20000) &&
                        r.number("highpass_end", p.highpass_end, 0, 20000) &&
                        r.number("tremolo_rate", p.tremolo_rate, 0, 100) &&
                        r.number("tremolo_depth", p.tremolo_depth, 0, 1) &&
                        r.number("vibrato_rate", p.vibrato_rate, 0, 100) &&
                        r.number("vibrato_depth", p.vibrato_depth, 0, 24);
    if (!fields) return false;
    if (const json* env = r.child("envelope"); env && !parse_envelope(*env, where + ".envelope", p.envelope, error))
        return false;
    return r.no_unknown_fields();
}

// ---- Synthesis --------------------------------------------------------------

// splitmix64: tiny, seedable and the same on every platform.
class Noise {
public:
    explicit Noise(std::uint64_t seed) : state_(seed) {}
    float white() {
        state_ += 0x9E3779B97F4A7C15ull;
        std::uint64_t z = state_;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        z ^= z >> 31;
        // The top 24 bits divided by 2^23 cover 0 up to just under 2, so the result lies in [-1,
        // 1). A float holds 24 bits exactly, so nothing rounds up to 1.
        return static_cast<float>(z >> 40) / static_cast<float>(1 << 23) - 1.f;
    }
    // Paul Kellet's economy filter: white noise tilted to -3 dB per octave.
    float pink() {
        const float w = white();
        // Three leaky sums with different decay rates, each driven by the same white sample; the
        // slowest, b0_, carries the lowest frequencies.
        b0_ = 0.99765f * b0_ + w * 0.0990460f;
        b1_ = 0.96300f * b1_ + w * 0.2965164f;
        b2_ = 0.57000f * b2_ + w * 1.0526913f;
        return (b0_ + b1_ + b2_ + w * 0.1848f) * 0.2f;
    }

private:
    std::uint64_t state_;
    float b0_ = 0, b1_ = 0, b2_ = 0;
};

// Table sine: the music bed alone is a million samples, and std::sin on
// every one of them is most of the load time in a debug build.
class SineTable {
public:
    static constexpr int size = 4096;
    SineTable() {
        // Runs to size inclusive: at() reads entry i + 1, and for the last step, i = 4095, that is
        // entry 4096.
        for (int i = 0; i <= size; ++i) table_[i] = std::sin(kTwoPi * static_cast<float>(i) / size);
    }
    float at(float phase) const {  // phase in [0, 1)
        // Interpolates linearly between neighbours: phase 0.3 gives x = 1228.8, so entry 1228 plus
        // 0.8 of the way to entry 1229.
        const float x = phase * size;
        const int i = static_cast<int>(x);
        const float f = x - static_cast<float>(i);
        return table_[i] + (table_[i + 1] - table_[i]) * f;
    }

private:
    std::array<float, size + 1> table_{};
};

const SineTable& sine_table() {
    // Built on first use and shared by later renders.
    static const SineTable table;
    return table;
}

float wrap01(float x) { return x - std::floor(x); }

float envelope_level(const Envelope& e, float t, float duration) {
    const auto held = [&](float u) {
        // A zero attack or decay never reaches its division, because the comparison before it is
        // then false.
        if (u < e.attack) return u / e.attack;
        if (u < e.attack + e.decay) return 1.f - (1.f - e.sustain) * (u - e.attack) / e.decay;
        return e.sustain;
    };
    if (t >= duration) return 0;
    const float release_at = std::max(duration - e.release, 0.f);
    if (t < release_at || e.release <= 0) return held(t);
    // Fades from the level reached when the release begins. With duration 1, release 0.2 and a
    // sustain of 0.5 already reached, release_at is 0.8 and t = 0.9 gives 0.5 * (1 - 0.1 / 0.2) =
    // 0.25.
    return held(release_at) * (1.f - (t - release_at) / (duration - release_at));
}

float one_pole_coefficient(double cutoff, float rate) {
    // Fraction of the distance to the input that the filter covers per sample: 1000 Hz at a rate
    // of 22050 gives about 0.25. A higher cutoff moves it towards 1, which lets the input straight
    // through.
    return 1.f - static_cast<float>(std::exp(-static_cast<double>(kTwoPi) * cutoff / rate));
}

// An exponential glide from `from` to `to` over `steps` samples, one multiply
// a sample; `to` = 0 holds `from`.
class Glide {
public:
    // The ratio is the steps-th root of to / from: 440 to 880 over 4 steps multiplies by about
    // 1.189 each time. A zero at either end, or no steps, gives a ratio of 1, so nothing moves.
    Glide(float from, float to, std::size_t steps)
        : value_(from), ratio_(to > 0 && from > 0 && steps > 0 ? std::pow(double{to} / from, 1.0 / static_cast<double>(steps)) : 1.0) {}
    double value() const { return value_; }
    bool moving() const { return ratio_ != 1.0; }
    void step() { value_ *= ratio_; }

private:
    double value_;
    double ratio_;
};

// Slow-moving controls (filter sweeps, vibrato) are refreshed every few
// samples: far below what anyone hears, and it keeps load times short.
constexpr std::size_t kControlEvery = 16;

void render_part(const SoundPart& p, int rate, std::uint64_t seed, std::vector<float>& mix) {
    const auto start = static_cast<std::size_t>(std::lround(p.delay * static_cast<float>(rate)));
    const auto count = static_cast<std::size_t>(std::lround(p.duration * static_cast<float>(rate)));
    const float fr = static_cast<float>(rate);
    Glide freq(p.freq, p.freq_end, count);
    Glide lowpass(p.lowpass, p.lowpass > 0 ? p.lowpass_end : 0, count);
    Glide highpass(p.highpass, p.highpass > 0 ? p.highpass_end : 0, count);
    // A coefficient of 1 makes the low-pass follow its input, so an unfiltered part can run
    // through the same code.
    float lp_a = p.lowpass > 0 ? one_pole_coefficient(p.lowpass, fr) : 1.f;
    float hp_a = p.highpass > 0 ? one_pole_coefficient(p.highpass, fr) : 0.f;
    float vibrato = 1;
    Noise noise(seed);
    const SineTable& sine = sine_table();
    float phase = 0, lp = 0, hp_state = 0, tremolo_phase = 0;
    const float tremolo_step = p.tremolo_rate / fr;
    const float dt = 1.f / fr;

    // The second test cuts off a part that runs past the end of the mix, as happens when the
    // recipe sets a length shorter than its parts.
    for (std::size_t i = 0; i < count && start + i < mix.size(); ++i) {
        const float t = static_cast<float>(i) * dt;
        if (i % kControlEvery == 0) {
            if (lowpass.moving()) lp_a = one_pole_coefficient(lowpass.value(), fr);
            if (highpass.moving()) hp_a = one_pole_coefficient(highpass.value(), fr);
            // Depth is in semitones, so 12 swings the frequency between half and double.
            if (p.vibrato_depth > 0) vibrato = std::exp2(p.vibrato_depth / 12.f * sine.at(wrap01(p.vibrato_rate * t)));
        }
        // Stepped on each sample although the value is read only every 16th, because the ratio was
        // worked out per sample.
        lowpass.step();
        highpass.step();

        float x = 0;
        switch (p.wave) {
            case Wave::sine: x = sine.at(phase); break;
            case Wave::square: x = phase < p.duty ? 1.f : -1.f; break;
            case Wave::saw: x = 2 * phase - 1; break;
            // Starts at 1, falls to -1 at phase 0.5 and climbs back.
            case Wave::triangle: x = 4 * std::fabs(phase - 0.5f) - 1; break;
            case Wave::white_noise: x = noise.white(); break;
            case Wave::pink_noise: x = noise.pink(); break;
        }
        phase += static_cast<float>(freq.value()) * vibrato / fr;
        // One step can span several cycles, as with 20000 Hz raised two octaves at a rate of 8000,
        // which advances by 10; subtracting 1 would not bring that back into the range the sine
        // table needs.
        if (phase >= 1) phase = wrap01(phase);
        freq.step();

        lp += lp_a * (x - lp);
        x = lp;
        if (p.highpass > 0) {
            // hp_state tracks the slow part of the signal, and subtracting it leaves the high
            // frequencies.
            hp_state += hp_a * (x - hp_state);
            x -= hp_state;
        }

        float level = envelope_level(p.envelope, t, p.duration) * p.gain;
        if (p.tremolo_depth > 0) {
            // Swings between full level and 1 - depth: depth 0.5 starts at 0.75, peaks at 1 and
            // dips to 0.5.
            level *= 1.f - p.tremolo_depth * 0.5f * (1.f - sine.at(tremolo_phase));
            tremolo_phase += tremolo_step;
            if (tremolo_phase >= 1) tremolo_phase -= 1;
        }
        mix[start + i] += x * level;
    }
}

}  // namespace

float SoundRecipe::total_length() const {
    // An explicit length wins over the parts: a shorter one cuts them, a longer one leaves silence
    // at the end. Otherwise the sound lasts until the latest part ends.
    if (length > 0) return length;
    float end = 0;
    for (const SoundPart& p : parts) end = std::max(end, p.delay + p.duration);
    return end;
}

bool parse_recipe(const json& doc, std::string_view where, SoundRecipe& out, std::string* error) {
    if (!doc.is_object()) {
        set_error(error, fmt::format("{}: expected an object", where));
        return false;
    }
    FieldReader r(doc, std::string(where), error);
    // Starts from the values already in out, so absent keys keep them. On failure out may be
    // partly overwritten, so use it only when this returns true.
    std::int64_t rate = out.sample_rate;
    std::int64_t seed = out.seed;
    if (!r.integer("sample_rate", rate, 8000, 48000) || !r.integer("seed", seed, 0, 0xFFFFFFFFll) ||
        !r.number("gain", out.gain, 0, 4) || !r.number("length", out.length, 0, kMaxLength))
        return false;
    out.sample_rate = static_cast<int>(rate);
    out.seed = static_cast<std::uint32_t>(seed);
    const json* parts = r.child("parts");
    if (!parts || !parts->is_array() || parts->empty()) return r.fail("parts", "expected a non-empty array of parts");
    out.parts.clear();
    for (std::size_t i = 0; i < parts->size(); ++i) {
        SoundPart part;
        if (!parse_part((*parts)[i], fmt::format("{}.parts[{}]", where, i), part, error)) return false;
        out.parts.push_back(part);
    }
    return r.no_unknown_fields();
}

ClipData synthesize(const SoundRecipe& recipe) {
    ClipData clip;
    clip.sample_rate = recipe.sample_rate;
    clip.channels = 1;
    const auto frames = static_cast<std::size_t>(std::lround(recipe.total_length() * static_cast<float>(recipe.sample_rate)));
    // Holds at least one sample, so even a length that rounds to no frames gives a clip that is
    // not empty.
    std::vector<float> mix(std::max<std::size_t>(frames, 1), 0.f);
    for (std::size_t i = 0; i < recipe.parts.size(); ++i)
        render_part(recipe.parts[i], recipe.sample_rate, std::uint64_t{recipe.seed} * 1000003u + i, mix);
    clip.samples.resize(mix.size());
    for (std::size_t i = 0; i < mix.size(); ++i) {
        const float v = std::clamp(mix[i] * recipe.gain, -1.f, 1.f) * 32767.f;
        // The cast truncates towards zero, so half a unit is added away from zero first to round
        // to nearest. Full scale becomes 32767 or -32767, within the 16-bit range.
        clip.samples[i] = static_cast<std::int16_t>(v + (v < 0 ? -0.5f : 0.5f));
    }
    return clip;
}

}  // namespace mf
