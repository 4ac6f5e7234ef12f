/*
 * Judges from the first 4096 bytes of a file whether it is a RIFF/WAVE file with PCM or float
 * samples, and words the messages about sounds that stay silent. The check walks the chunks until
 * it meets the format chunk or runs out of the bytes it read.
 */
#include "SoundFiles.h"

#include <cstdint>
#include <fstream>
#include <vector>

namespace okulon {

namespace {

constexpr std::size_t HeaderBytes = 4096;
constexpr std::size_t RiffHeaderBytes = 12;
constexpr std::size_t ChunkHeaderBytes = 8;
constexpr std::uint32_t MinFormatChunkBytes = 16;
constexpr std::uint16_t PcmFormat = 1;
constexpr std::uint16_t FloatFormat = 3;

std::uint32_t Le32(const unsigned char* b)
{
    // The top byte is widened before the shift: as an int, a value from 0x80 up would reach the
    // sign bit.
    return b[0] | (b[1] << 8) | (b[2] << 16) | (std::uint32_t(b[3]) << 24);
}

bool TagAt(const std::vector<unsigned char>& h, std::size_t at, const char* tag)
{
    for (std::size_t i = 0; i < 4; ++i) {
        if (at + i >= h.size() || h[at + i] != static_cast<unsigned char>(tag[i]))
            return false;
    }
    return true;
}

} // namespace

std::filesystem::path PathFromUtf8(const std::string& path)
{
    // The u8string makes the path read the bytes as UTF-8; a plain string would be taken in the
    // ANSI code page on Windows.
    return std::filesystem::path(std::u8string(path.begin(), path.end()));
}

bool IsPcmWaveFile(const std::string& path)
{
    std::ifstream f(PathFromUtf8(path), std::ios::binary);
    if (!f)
        return false;
    std::vector<unsigned char> h(HeaderBytes);
    f.read(reinterpret_cast<char*>(h.data()), static_cast<std::streamsize>(h.size()));
    // A short file keeps just the bytes read, so the bounds checks below hold for real data.
    h.resize(static_cast<std::size_t>(f.gcount()));
    if (h.size() < RiffHeaderBytes || !TagAt(h, 0, "RIFF") || !TagAt(h, 8, "WAVE"))
        return false;
    // The chunks after the RIFF header: the format chunk must be one of them.
    std::size_t at = RiffHeaderBytes;
    while (at + ChunkHeaderBytes <= h.size()) {
        const std::uint32_t size = Le32(h.data() + at + 4);
        if (TagAt(h, at, "fmt ")) {
            // The loop vouches for the 8 header bytes only; the format code needs two more, at
            // offsets 8 and 9.
            if (size < MinFormatChunkBytes || at + 10 > h.size())
                return false;
            const std::uint16_t format = static_cast<std::uint16_t>(h[at + 8] | (h[at + 9] << 8));
            return format == PcmFormat || format == FloatFormat;
        }
        if (size > h.size())
            return false;
        // Chunks are padded to an even length: one of 5 bytes at offset 12 puts the next at 12 + 8
        // + 5 + 1 = 26.
        at += ChunkHeaderBytes + size + (size & 1);
    }
    return false;
}

std::string SoundFileMissingText(const std::string& path)
{
    return "The sound file \"" + path + "\" is missing: the calibration goes on without its sound.";
}

std::string SoundFileUnplayableText(const std::string& path)
{
    return "The sound file \"" + path +
           "\" cannot be played (not a WAV file it can read): the calibration goes on without its sound.";
}

std::string NoAudioOutputText()
{
    return "No audio output was found: the calibration goes on without its sound.";
}

} // namespace okulon
