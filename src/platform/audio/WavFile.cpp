// Reading and writing RIFF WAV files of 16-bit PCM.
#include "platform/audio/WavFile.h"

#include <fmt/format.h>

#include <cstring>
#include <fstream>
#include <iterator>

namespace bw::sound {

namespace {

// WAV numbers are little-endian. The top byte is widened to unsigned first, because shifting a
// byte of 0x80 or more by 24 would not fit a signed int.
std::uint32_t le32(const unsigned char* p) { return p[0] | p[1] << 8 | p[2] << 16 | std::uint32_t(p[3]) << 24; }
std::uint16_t le16(const unsigned char* p) { return std::uint16_t(p[0] | p[1] << 8); }

void put32(unsigned char* p, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(v >> (8 * i));
}
void put16(unsigned char* p, std::uint16_t v)
{
    p[0] = static_cast<unsigned char>(v);
    p[1] = static_cast<unsigned char>(v >> 8);
}

// The 44-byte header of a PCM file with `dataBytes` of samples.
void header(unsigned char* h, int rate, int channels, std::uint32_t dataBytes)
{
    std::memcpy(h, "RIFF", 4);
    // The RIFF size leaves out its own 8 leading bytes: 44 - 8 = 36, plus the samples.
    put32(h + 4, 36 + dataBytes);
    std::memcpy(h + 8, "WAVEfmt ", 8);
    put32(h + 16, 16);
    put16(h + 20, 1);
    put16(h + 22, static_cast<std::uint16_t>(channels));
    put32(h + 24, static_cast<std::uint32_t>(rate));
    // Bytes per second, then bytes per frame below: 48000 Hz stereo gives 192000 and 4.
    put32(h + 28, static_cast<std::uint32_t>(rate * channels * 2));
    put16(h + 32, static_cast<std::uint16_t>(channels * 2));
    put16(h + 34, 16);
    std::memcpy(h + 36, "data", 4);
    put32(h + 40, dataBytes);
}

}  // namespace

// Walks the chunks from byte 12 and returns at the first data chunk, so whatever follows it is not
// looked at. Unknown chunks are skipped; every failure throws AudioError naming the file.
PcmClip readWav(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    if (!in) throw AudioError(fmt::format("{}: cannot be read", file.string()));
    const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto fail = [&](const char* why) { return AudioError(fmt::format("{}: {}", file.string(), why)); };
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 || std::memcmp(bytes.data() + 8, "WAVE", 4) != 0)
        throw fail("not a WAV file");
    PcmClip clip;
    bool haveFormat = false;
    std::size_t at = 12;
    while (at + 8 <= bytes.size()) {
        const unsigned char* chunk = bytes.data() + at;
        const std::uint32_t size = le32(chunk + 4);
        // Compared by subtraction, which cannot wrap because the loop condition guarantees at + 8
        // <= bytes.size().
        if (size > bytes.size() - at - 8) throw fail("a chunk runs past the end of the file");
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            // Longer format chunks are accepted; only the first 16 bytes count.
            if (size < 16) throw fail("its format chunk is too short");
            const int format = le16(chunk + 8), bits = le16(chunk + 22);
            clip.channels = le16(chunk + 10);
            clip.rate = static_cast<int>(le32(chunk + 12));
            if (format != 1 || bits != 16) throw fail("not 16-bit PCM");
            if (clip.channels < 1 || clip.channels > 2) throw fail("not mono or stereo");
            if (clip.rate < 8000 || clip.rate > 192000) throw fail("a sample rate outside 8000 to 192000 Hz");
            haveFormat = true;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            if (!haveFormat) throw fail("its samples come before their format");
            // An odd last byte is dropped: a size of 5 yields 2 samples.
            clip.samples.resize(size / 2);
            for (std::size_t i = 0; i < clip.samples.size(); ++i)
                clip.samples[i] = static_cast<std::int16_t>(le16(chunk + 8 + 2 * i));
            if (clip.samples.empty()) throw fail("holds no samples");
            return clip;
        }
        // Chunks are padded to even length, and the pad byte is not in the size: a chunk of 5
        // bytes advances by 8 + 5 + 1 = 14.
        at += 8 + size + (size & 1);
    }
    throw fail(haveFormat ? "holds no samples" : "has no format chunk");
}

WavWriter::WavWriter(const std::filesystem::path& file, int rate, int channels) : file_(file), channels_(channels)
{
    out_ = std::fopen(file.c_str(), "wb");
    if (out_ == nullptr) throw AudioError(fmt::format("{}: cannot be written: {}", file.string(), std::strerror(errno)));
    unsigned char h[44];
    // The sizes are unknown yet, so the header goes out for zero samples and close() patches it.
    header(h, rate, channels, 0);
    failed_ = std::fwrite(h, 1, sizeof h, out_) != sizeof h;
    // The rate is kept in the header already written; close() rewrites only the sizes.
}

// Closes the handle without patching the sizes, so a writer dropped without close() leaves a
// header that claims no samples.
WavWriter::~WavWriter()
{
    if (out_ != nullptr) std::fclose(out_);
}

void WavWriter::write(const std::int16_t* frames, std::size_t count)
{
    // A failed write is remembered rather than thrown; later writes do nothing and close() reports
    // it.
    if (out_ == nullptr || failed_) return;
    // `count` is in frames: 800 stereo frames are 1600 samples and 3200 bytes.
    std::vector<unsigned char> bytes(count * channels_ * 2);
    for (std::size_t i = 0; i < count * channels_; ++i) put16(bytes.data() + 2 * i, static_cast<std::uint16_t>(frames[i]));
    failed_ = std::fwrite(bytes.data(), 1, bytes.size(), out_) != bytes.size();
    frames_ += count;
}

void WavWriter::close()
{
    if (out_ == nullptr) return;
    const std::uint64_t dataBytes = frames_ * channels_ * 2;
    // Both header sizes are 32-bit, and the larger one is dataBytes + 36.
    if (dataBytes > 0xffffffffull - 36) failed_ = true;
    unsigned char size[4];
    put32(size, static_cast<std::uint32_t>(36 + dataBytes));
    // Offset 4 holds the RIFF size and offset 40 the data size, as header() laid them out. After a
    // failure the remaining steps are skipped.
    failed_ = failed_ || std::fseek(out_, 4, SEEK_SET) != 0 || std::fwrite(size, 1, 4, out_) != 4;
    put32(size, static_cast<std::uint32_t>(dataBytes));
    failed_ = failed_ || std::fseek(out_, 40, SEEK_SET) != 0 || std::fwrite(size, 1, 4, out_) != 4;
    // fclose stands first so that it runs even after a failure; it can also be what reveals one,
    // when the last buffered bytes are flushed.
    failed_ = std::fclose(out_) != 0 || failed_;
    // Cleared before the throw so that the destructor does not close the file again, and a second
    // close() returns at once.
    out_ = nullptr;
    if (failed_) throw AudioError(fmt::format("{}: the mix could not be written whole", file_.string()));
}

}  // namespace bw::sound
