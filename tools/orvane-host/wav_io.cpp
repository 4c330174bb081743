#include "wav_io.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "hostkit/error.h"

namespace orvane_host {

using hostkit::Error;

WavReader::WavReader(const std::string& path) : path(path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) throw Error("cannot open '" + path + "': " + std::strerror(errno));
    if (S_ISDIR(st.st_mode)) throw Error("cannot open '" + path + "': it is a directory");
    this->file = sf_open(path.c_str(), SFM_READ, &this->info);
    if (!this->file) throw Error("cannot read '" + path + "' as audio: " + sf_strerror(nullptr));
}

WavReader::~WavReader() {
    if (this->file) sf_close(this->file);
}

size_t WavReader::Read(double* interleaved, size_t frames) {
    const sf_count_t n = sf_readf_double(this->file, interleaved, static_cast<sf_count_t>(frames));
    if (n < 0 || sf_error(this->file) != SF_ERR_NO_ERROR)
        throw Error("cannot read '" + this->path + "': " + sf_strerror(this->file));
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
            return 4;
    }
}

}  // namespace

WavWriter::WavWriter(PendingFile& file, int sampleRate, int channels, int subtype, int64_t expectedFrames)
    : target(file.Target()) {
    const double dataBytes = double(expectedFrames) * channels * BytesPerSample(subtype);
    SF_INFO info{};
    info.samplerate = sampleRate;
    info.channels = channels;
    info.format = (dataBytes > 4.0e9 ? SF_FORMAT_RF64 : SF_FORMAT_WAV) | subtype;
    if (!sf_format_check(&info)) throw Error("cannot write '" + this->target + "': unsupported WAV format");
    // The PendingFile keeps owning the descriptor, also when libsndfile fails to take it.
    this->file = sf_open_fd(file.Fd(), SFM_WRITE, &info, SF_FALSE);
    if (!this->file) throw Error("cannot write '" + this->target + "': " + sf_strerror(nullptr));
    const int pcm = subtype == SF_FORMAT_PCM_16 || subtype == SF_FORMAT_PCM_24 || subtype == SF_FORMAT_PCM_32;
    if (pcm) sf_command(this->file, SFC_SET_CLIPPING, nullptr, SF_TRUE);
}

WavWriter::~WavWriter() {
    if (this->file) sf_close(this->file);
}

void WavWriter::Write(const double* interleaved, size_t frames) {
    const sf_count_t n = sf_writef_double(this->file, interleaved, static_cast<sf_count_t>(frames));
    if (n != static_cast<sf_count_t>(frames))
        throw Error("cannot write '" + this->target + "': " + sf_strerror(this->file));
}

void WavWriter::Close() {
    if (!this->file) return;
    const int err = sf_close(this->file);
    this->file = nullptr;
    if (err != 0) throw Error("cannot write '" + this->target + "': " + sf_error_number(err));
}

}  // namespace orvane_host
