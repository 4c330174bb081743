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

    int sample_rate() const { return info_.samplerate; }
    int channels() const { return info_.channels; }
    int64_t frames() const { return info_.frames; }
    int format() const { return info_.format; }
    // Reads up to `frames` frames; returns how many it read (0 at the end). Throws on a read error.
    size_t read(double* interleaved, size_t frames);

private:
    std::string path_;
    SF_INFO info_{};
    SNDFILE* file_ = nullptr;
};

// The sample format a rendered file gets: the input's own for 16/24/32-bit PCM and float or double,
// 32-bit float for anything else (8-bit, companded, compressed).
int output_subtype(int input_format);

// Writes a WAV (RF64 when it would outgrow the 4 GiB WAV limit) into a PendingFile. Samples beyond
// full scale are clipped when the format is integer PCM.
class WavWriter {
public:
    WavWriter(PendingFile& file, int sample_rate, int channels, int subtype, int64_t expected_frames);
    ~WavWriter();
    WavWriter(const WavWriter&) = delete;
    WavWriter& operator=(const WavWriter&) = delete;

    void write(const double* interleaved, size_t frames);
    // Finishes the file; call before committing it.
    void close();

private:
    std::string target_;
    SNDFILE* file_ = nullptr;
};

}  // namespace orvane_host
