/*
 * Turns WAV bytes into 16-bit samples and back, all in memory. parse_wav walks the chunk list, has
 * read_format decide whether the sample layout can be converted, and finishes at the first data
 * chunk. The format has to come before that chunk, because without it the data bytes have no
 * meaning. encode_wav writes a 44-byte header and then the samples. Integers are built and split
 * byte by byte, lowest first, so the host's byte order plays no part in them.
 */
#include "engine/audio/wav.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string_view>

#include "engine/core/error.hpp"

namespace mf {

namespace {

constexpr std::uint16_t kFormatPcm = 1;
constexpr std::uint16_t kFormatFloat = 3;
constexpr std::uint16_t kFormatExtensible = 0xFFFE;

// Does no range check, so the caller must know that four bytes exist from `at` on. The bytes 44 AC
// 00 00 (hex) give 0xAC44, a rate of 44100.
std::uint32_t read_u32(std::span<const std::byte> b, std::size_t at) {
    return static_cast<std::uint32_t>(b[at]) | static_cast<std::uint32_t>(b[at + 1]) << 8 |
           static_cast<std::uint32_t>(b[at + 2]) << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}

std::uint16_t read_u16(std::span<const std::byte> b, std::size_t at) {
    return static_cast<std::uint16_t>(static_cast<unsigned>(b[at]) | static_cast<unsigned>(b[at + 1]) << 8);
}

// The size test runs first so that memcmp stays inside the buffer. `tag` needs four characters,
// hence the blank that ends "fmt ".
bool tag_is(std::span<const std::byte> b, std::size_t at, std::string_view tag) {
    return at + 4 <= b.size() && std::memcmp(b.data() + at, tag.data(), 4) == 0;
}

struct Format {
    std::uint16_t tag = 0;
    int channels = 0;
    int rate = 0;
    int bits = 0;
};

// Accepts just the two layouts parse_wav can convert. f may be partly filled when this returns
// false, so use it only after true.
bool read_format(std::span<const std::byte> chunk, Format& f, std::string* error) {
    if (chunk.size() < 16) {
        set_error(error, "fmt chunk too short");
        return false;
    }
    f.tag = read_u16(chunk, 0);
    f.channels = read_u16(chunk, 2);
    f.rate = static_cast<int>(read_u32(chunk, 4));
    // Bytes 8 to 13 (byte rate and block size) are skipped, since parse_wav needs only the bit
    // depth and channel count.
    f.bits = read_u16(chunk, 14);
    if (f.tag == kFormatExtensible) {
        // The first two bytes of the sub-format GUID carry the real format tag.
        if (chunk.size() < 26) {
            set_error(error, "extensible fmt chunk too short");
            return false;
        }
        f.tag = read_u16(chunk, 24);
    }
    const bool pcm16 = f.tag == kFormatPcm && f.bits == 16;
    const bool float32 = f.tag == kFormatFloat && f.bits == 32;
    if (!pcm16 && !float32) {
        set_error(error, "unsupported sample format (16-bit PCM or 32-bit float only)");
        return false;
    }
    // A rate too large for int turns negative in the cast above and is refused here. Requiring one
    // channel also keeps the modulo in parse_wav from dividing by zero.
    if (f.channels < 1 || f.channels > 8 || f.rate <= 0) {
        set_error(error, "bad channel count or sample rate");
        return false;
    }
    return true;
}

void append_u32(std::vector<std::byte>& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::byte>((v >> (8 * i)) & 0xFF));
}
void append_u16(std::vector<std::byte>& out, std::uint16_t v) {
    out.push_back(static_cast<std::byte>(v & 0xFF));
    out.push_back(static_cast<std::byte>(v >> 8));
}
void append_tag(std::vector<std::byte>& out, std::string_view tag) {
    for (const char c : tag) out.push_back(static_cast<std::byte>(c));
}

}  // namespace

// `out` is first written once a data chunk follows an accepted format, and nothing fails after
// that, so a failed parse leaves it as it was.
bool parse_wav(std::span<const std::byte> bytes, ClipData& out, std::string* error) {
    if (bytes.size() < 12 || !tag_is(bytes, 0, "RIFF") || !tag_is(bytes, 8, "WAVE")) {
        set_error(error, "not a RIFF/WAVE file");
        return false;
    }
    Format format;
    bool have_format = false;
    std::size_t at = 12;
    while (at + 8 <= bytes.size()) {
        const std::size_t size = read_u32(bytes, at + 4);
        // The loop condition guarantees body <= bytes.size(), so the subtraction below can't wrap
        // around.
        const std::size_t body = at + 8;
        // A writer that was cut off leaves a size past the end; take what is there.
        const std::size_t avail = std::min(size, bytes.size() - body);
        const auto chunk = bytes.subspan(body, avail);
        if (tag_is(bytes, at, "fmt ")) {
            if (!read_format(chunk, format, error)) return false;
            have_format = true;
        } else if (tag_is(bytes, at, "data")) {
            if (!have_format) {
                set_error(error, "data chunk before the fmt chunk");
                return false;
            }
            out.sample_rate = format.rate;
            out.channels = format.channels;
            out.samples.clear();
            if (format.bits == 16) {
                // Rounds down: 7 available bytes give 3 samples and the odd byte is dropped.
                out.samples.resize(avail / 2);
                for (std::size_t i = 0; i < out.samples.size(); ++i)
                    out.samples[i] = static_cast<std::int16_t>(read_u16(chunk, 2 * i));
            } else {
                out.samples.resize(avail / 4);
                for (std::size_t i = 0; i < out.samples.size(); ++i) {
                    const std::uint32_t bits = read_u32(chunk, 4 * i);
                    float v = 0;
                    std::memcpy(&v, &bits, sizeof v);
                    // NaN and infinities become silence. Clamping before scaling keeps the result
                    // in 16-bit range: 1.0 gives 32767, -1.0 gives -32767 and 3.0 is held at
                    // 32767.
                    const float clamped = std::isfinite(v) ? std::clamp(v, -1.f, 1.f) : 0.f;
                    out.samples[i] = static_cast<std::int16_t>(std::lround(clamped * 32767.f));
                }
            }
            // Drops an incomplete last frame, so 7 stereo samples become 6 and every channel has
            // the same count.
            out.samples.resize(out.samples.size() - out.samples.size() % static_cast<std::size_t>(out.channels));
            return true;
        }
        // Steps by the declared size, not by avail: a 5-byte chunk moves on by 6, and a chunk that
        // claims more than is left ends the loop.
        at = body + size + (size & 1);  // chunks are padded to even sizes
    }
    set_error(error, have_format ? "no data chunk" : "no fmt chunk");
    return false;
}

std::vector<std::byte> encode_wav(const ClipData& clip) {
    const auto data_bytes = static_cast<std::uint32_t>(clip.samples.size() * 2);
    const auto channels = static_cast<std::uint16_t>(clip.channels);
    const auto rate = static_cast<std::uint32_t>(clip.sample_rate);
    std::vector<std::byte> out;
    out.reserve(44 + data_bytes);
    append_tag(out, "RIFF");
    // Counts what follows this field: the 44-byte header less its first 8 bytes, plus the data.
    // 100 samples give 36 + 200 = 236.
    append_u32(out, 36 + data_bytes);
    append_tag(out, "WAVE");
    append_tag(out, "fmt ");
    append_u32(out, 16);
    append_u16(out, kFormatPcm);
    append_u16(out, channels);
    append_u32(out, rate);
    // Bytes per second at two bytes a sample: 22050 Hz mono gives 44100.
    append_u32(out, rate * channels * 2);
    append_u16(out, static_cast<std::uint16_t>(channels * 2));
    append_u16(out, 16);
    append_tag(out, "data");
    append_u32(out, data_bytes);
    for (const std::int16_t s : clip.samples) append_u16(out, static_cast<std::uint16_t>(s));
    return out;
}

}  // namespace mf
