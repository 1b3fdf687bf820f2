/*
 * Reads a WAV file held in memory into mono float samples. ReadWav checks the RIFF header and
 * walks the chunks in order; the format chunk goes through ReadFormat, which accepts only 16-bit
 * PCM and 32-bit float, and the first data chunk is averaged across channels with Sample and
 * returned at once. Every failure goes through Fail, which leaves a message in `error`, and all
 * fields are read little-endian by U16 and U32.
 */
#include "support/wav_reader.h"

#include <cstdint>
#include <cstring>

namespace {

constexpr std::uint16_t kFormatPcm = 1;
constexpr std::uint16_t kFormatFloat = 3;
// An extensible chunk has its real tag read from its sub-format (see ReadFormat).
constexpr std::uint16_t kFormatExtensible = 0xFFFE;
// The extensible form names its format by a GUID whose first two bytes are the plain format's tag
// and whose other fourteen are these.
constexpr unsigned char kSubFormatTail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                              0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

std::uint16_t U16(const unsigned char* at)
{
    return static_cast<std::uint16_t>(at[0] | (at[1] << 8));
}

std::uint32_t U32(const unsigned char* at)
{
    return static_cast<std::uint32_t>(at[0]) | (static_cast<std::uint32_t>(at[1]) << 8) |
           (static_cast<std::uint32_t>(at[2]) << 16) | (static_cast<std::uint32_t>(at[3]) << 24);
}

// Returns false so that a caller can write `return Fail(...)`.
bool Fail(std::string& error, const std::string& why)
{
    error = why;
    return false;
}

struct Format {
    std::uint16_t tag = 0;
    int channels = 0;
    int rate = 0;
    int blockAlign = 0;
    int bits = 0;
};

// Offsets in the chunk body: tag 0, channels 2, rate 4, block alignment 12, bits 14; the byte rate
// at 8 is not read.
bool ReadFormat(const unsigned char* at, std::uint32_t size, Format& format, std::string& error)
{
    if (size < 16)
        return Fail(error, "format chunk of " + std::to_string(size) + " bytes (16 at least)");
    format.tag = U16(at);
    format.channels = U16(at + 2);
    const std::uint32_t rate = U32(at + 4);
    format.blockAlign = U16(at + 12);
    format.bits = U16(at + 14);
    if (format.tag == kFormatExtensible) {
        // The extension size at 16 must be 22 or more, and the sub-format's leading tag sits at
        // 24.
        if (size < 40 || U16(at + 16) < 22)
            return Fail(error, "extensible format chunk of " + std::to_string(size) + " bytes (40 at least)");
        if (std::memcmp(at + 26, kSubFormatTail, sizeof kSubFormatTail) != 0)
            return Fail(error, "extensible format with an unknown sub-format");
        format.tag = U16(at + 24);
    }
    if (format.channels < 1 || format.channels > 8)
        return Fail(error, std::to_string(format.channels) + " channels");
    // The rate is checked while still unsigned, so the cast below cannot overflow.
    if (rate < 1000 || rate > 384000)
        return Fail(error, "sample rate " + std::to_string(rate));
    format.rate = static_cast<int>(rate);
    const bool pcm16 = format.tag == kFormatPcm && format.bits == 16;
    const bool float32 = format.tag == kFormatFloat && format.bits == 32;
    if (!pcm16 && !float32)
        return Fail(error, "format " + std::to_string(format.tag) + " with " + std::to_string(format.bits) +
                               " bits a sample (16-bit PCM and 32-bit float are read)");
    // Frames hold every channel's sample: stereo 16-bit needs a block alignment of 4.
    if (format.blockAlign != format.channels * format.bits / 8)
        return Fail(error, "frames of " + std::to_string(format.blockAlign) + " bytes for " +
                               std::to_string(format.channels) + " channels of " + std::to_string(format.bits) +
                               " bits");
    return true;
}

float Sample(const unsigned char* at, int bits)
{
    // Dividing by 32768 maps -32768 to -1.0 and 32767 to just under 1.
    if (bits == 16)
        return static_cast<float>(static_cast<std::int16_t>(U16(at))) / 32768.0f;
    const std::uint32_t word = U32(at);
    float value = 0.0f;
    // The word assembled little-endian is copied bit for bit into a float.
    std::memcpy(&value, &word, sizeof value);
    return value;
}

}  // namespace

bool ReadWav(const std::string& bytes, WavSound& sound, std::string& error)
{
    // Cleared first, so a failed read leaves no fields of an earlier sound.
    sound = WavSound();
    const auto* file = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t length = bytes.size();
    if (length < 12 || std::memcmp(file, "RIFF", 4) != 0 || std::memcmp(file + 8, "WAVE", 4) != 0)
        return Fail(error, "no RIFF header of form WAVE");
    const std::uint32_t riffSize = U32(file + 4);
    // The RIFF size counts from byte 8 and must hold at least the form 'WAVE' and fit in the file;
    // length is 12 or more here, so length - 8 cannot wrap.
    if (riffSize < 4 || riffSize > length - 8)
        return Fail(error,
                    "RIFF size " + std::to_string(riffSize) + " in a file of " + std::to_string(length) + " bytes");
    const std::size_t end = 8 + static_cast<std::size_t>(riffSize);
    Format format;
    bool haveFormat = false;
    std::size_t at = 12;
    while (at < end) {
        if (end - at < 8)
            return Fail(error, "a chunk header cut off at byte " + std::to_string(at));
        const std::uint32_t size = U32(file + at + 4);
        const std::size_t body = at + 8;
        // Compared against the room left rather than adding to body, so a huge size cannot wrap.
        if (size > end - body)
            return Fail(error, "chunk '" + bytes.substr(at, 4) + "' at byte " + std::to_string(at) + " holds " +
                                   std::to_string(size) + " bytes, past the RIFF's end");
        if (std::memcmp(file + at, "fmt ", 4) == 0) {
            if (!ReadFormat(file + body, size, format, error))
                return false;
            haveFormat = true;
        } else if (std::memcmp(file + at, "data", 4) == 0) {
            if (!haveFormat)
                return Fail(error, "sample data before the format chunk");
            // blockAlign is nonzero here since ReadFormat required at least one channel of 16 or
            // 32 bits.
            if (size % static_cast<std::uint32_t>(format.blockAlign) != 0)
                return Fail(error, "sample data of " + std::to_string(size) + " bytes in frames of " +
                                       std::to_string(format.blockAlign));
            sound.channels = format.channels;
            sound.sampleRate = format.rate;
            sound.frameBytes = format.blockAlign;
            // The byte offset of the first frame within `bytes`.
            sound.dataOffset = body;
            const std::size_t frames = size / static_cast<std::uint32_t>(format.blockAlign);
            const int sampleBytes = format.bits / 8;
            sound.mono.resize(frames);
            for (std::size_t frame = 0; frame < frames; ++frame) {
                const unsigned char* first = file + body + frame * static_cast<std::size_t>(format.blockAlign);
                float sum = 0.0f;
                for (int channel = 0; channel < format.channels; ++channel)
                    sum += Sample(first + channel * sampleBytes, format.bits);
                // Channels are averaged, not summed: a stereo frame of 0.5 and -0.5 gives 0.
                sound.mono[frame] = sum / static_cast<float>(format.channels);
            }
            // Only the first data chunk is read; chunks after it are not looked at.
            return true;
        }
        // Chunks are padded to an even length.
        at = body + size + (size & 1u);
    }
    // Reached when the chunks end without a data chunk; the message says which chunk was missing.
    return Fail(error, haveFormat ? "no sample data chunk" : "no format chunk");
}
