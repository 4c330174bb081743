/*
 * Wraps libsndfile for reading audio files and for writing WAV into a pending file. Failures
 * become hostkit::Error with the path in the message. The writer borrows the pending file's
 * descriptor, and its Close must be called before the commit, since the destructor drops any
 * error.
 */
#include "wav_io.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "hostkit/error.h"

namespace orvane_host {

using hostkit::Error;

WavReader::WavReader(const std::string& path) : path(path) {
    // Checked first to give the system's reason for a missing path and a clear message for a
    // directory.
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) throw Error("cannot open '" + path + "': " + std::strerror(errno));
    if (S_ISDIR(st.st_mode)) throw Error("cannot open '" + path + "': it is a directory");
    file = sf_open(path.c_str(), SFM_READ, &info);
    if (!file) throw Error("cannot read '" + path + "' as audio: " + sf_strerror(nullptr));
}

WavReader::~WavReader() {
    if (file) sf_close(file);
}

size_t WavReader::Read(double* interleaved, size_t frames) {
    const sf_count_t n = sf_readf_double(file, interleaved, static_cast<sf_count_t>(frames));
    // A short or zero count is normal at the end of a file, so the error state is what tells a
    // damaged file from a finished one.
    if (n < 0 || sf_error(file) != SF_ERR_NO_ERROR) throw Error("cannot read '" + path + "': " + sf_strerror(file));
    return static_cast<size_t>(n);
}

int OutputSubtype(int inputFormat) {
    switch (inputFormat & SF_FORMAT_SUBMASK) {
        case SF_FORMAT_PCM_16:
        case SF_FORMAT_PCM_24:
        case SF_FORMAT_PCM_32:
        case SF_FORMAT_FLOAT:
        case SF_FORMAT_DOUBLE:
            return inputFormat & SF_FORMAT_SUBMASK;
        default:
            // Other encodings, such as 8-bit or compressed ones, are written as float so that the
            // result loses nothing to a coarse format.
            return SF_FORMAT_FLOAT;
    }
}

namespace {

int BytesPerSample(int subtype) {
    switch (subtype) {
        case SF_FORMAT_PCM_16:
            return 2;
        case SF_FORMAT_PCM_24:
            return 3;
        case SF_FORMAT_DOUBLE:
            return 8;
        default:
            // Covers 32-bit PCM and float.
            return 4;
    }
}

}  // namespace

WavWriter::WavWriter(PendingFile& pending, int sampleRate, int channels, int subtype, int64_t expectedFrames)
    : target(pending.Target()) {
    const double dataBytes = double(expectedFrames) * channels * BytesPerSample(subtype);
    SF_INFO info{};
    info.samplerate = sampleRate;
    info.channels = channels;
    // Plain WAV stores sizes in 32 bits, so RF64 takes over a little below that limit, leaving
    // room for headers. Stereo float at 48 kHz needs 384000 bytes per second and switches after
    // about 2.9 hours.
    info.format = (dataBytes > 4.0e9 ? SF_FORMAT_RF64 : SF_FORMAT_WAV) | subtype;
    if (!sf_format_check(&info)) throw Error("cannot write '" + target + "': unsupported WAV format");
    // The PendingFile keeps owning the descriptor, also when libsndfile fails to take it.
    file = sf_open_fd(pending.Fd(), SFM_WRITE, &info, SF_FALSE);
    if (!file) throw Error("cannot write '" + target + "': " + sf_strerror(nullptr));
    const int pcm = subtype == SF_FORMAT_PCM_16 || subtype == SF_FORMAT_PCM_24 || subtype == SF_FORMAT_PCM_32;
    // Without clipping, samples beyond full scale could wrap round to the opposite sign in integer
    // formats.
    if (pcm) sf_command(file, SFC_SET_CLIPPING, nullptr, SF_TRUE);
}

WavWriter::~WavWriter() {
    if (file) sf_close(file);
}

void WavWriter::Write(const double* interleaved, size_t frames) {
    const sf_count_t n = sf_writef_double(file, interleaved, static_cast<sf_count_t>(frames));
    if (n != static_cast<sf_count_t>(frames)) throw Error("cannot write '" + target + "': " + sf_strerror(file));
}

void WavWriter::Close() {
    if (!file) return;
    const int err = sf_close(file);
    // Cleared before the throw, so the destructor does not close the handle a second time.
    file = nullptr;
    if (err != 0) throw Error("cannot write '" + target + "': " + sf_error_number(err));
}

}  // namespace orvane_host
