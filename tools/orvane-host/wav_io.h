#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include <sndfile.h>

#include "files.h"

namespace orvane_host {

// Reads any file libsndfile understands (WAV in practice), as interleaved doubles at full scale 1.0.
class WavReader {
public:
    explicit WavReader(const std::string& path);  // throws hostkit::Error naming the file
    ~WavReader();
    WavReader(const WavReader&) = delete;
    WavReader& operator=(const WavReader&) = delete;

    int SampleRate() const { return info.samplerate; }
    int Channels() const { return info.channels; }
    int64_t Frames() const { return info.frames; }
    int Format() const { return info.format; }
    // Reads up to `frames` frames; returns how many it read (0 at the end). Throws on a read error.
    size_t Read(double* interleaved, size_t frames);

private:
    std::string path;
    SF_INFO info{};
    SNDFILE* file = nullptr;
};

// The sample format a rendered file gets: the input's own for 16/24/32-bit PCM and float or double,
// 32-bit float for anything else (8-bit, companded, compressed).
int OutputSubtype(int inputFormat);

// Writes a WAV (RF64 when it would outgrow the 4 GiB WAV limit) into a PendingFile. Samples beyond
// full scale are clipped when the format is integer PCM.
class WavWriter {
public:
    WavWriter(PendingFile& pending, int sampleRate, int channels, int subtype, int64_t expectedFrames);
    ~WavWriter();
    WavWriter(const WavWriter&) = delete;
    WavWriter& operator=(const WavWriter&) = delete;

    void Write(const double* interleaved, size_t frames);
    // Finishes the file; call before committing it.
    void Close();

private:
    std::string target;
    SNDFILE* file = nullptr;
};

}  // namespace orvane_host
