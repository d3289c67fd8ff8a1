#pragma once
// 16-bit PCM WAV files: reading a clip, and writing a mix as it is made.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <vector>

namespace bw::sound {

// A sound file or the sound table cannot be used; the message names the file.
class AudioError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct PcmClip {
    int rate = 0;
    int channels = 0;
    std::vector<std::int16_t> samples;  // interleaved
    double seconds() const { return channels > 0 && rate > 0 ? double(samples.size()) / channels / rate : 0; }
};

// Reads a mono or stereo 16-bit PCM WAV file; throws AudioError naming the file and the fault.
PcmClip readWav(const std::filesystem::path& file);

// Writes interleaved 16-bit frames; the header's sizes are filled in by close().
class WavWriter {
public:
    // Throws AudioError when the file cannot be made.
    WavWriter(const std::filesystem::path& file, int rate, int channels);
    ~WavWriter();
    WavWriter(const WavWriter&) = delete;
    WavWriter& operator=(const WavWriter&) = delete;

    void write(const std::int16_t* frames, std::size_t count);
    // Throws AudioError when the file could not be written whole.
    void close();
    std::uint64_t frames() const { return frames_; }

private:
    std::filesystem::path file_;
    std::FILE* out_ = nullptr;
    int channels_;
    std::uint64_t frames_ = 0;
    bool failed_ = false;
};

}  // namespace bw::sound
