#include "wav_io.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "hostkit/error.h"

namespace orvane_host {

using hostkit::Error;

WavReader::WavReader(const std::string& path) : path_(path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) throw Error("cannot open '" + path + "': " + std::strerror(errno));
    if (S_ISDIR(st.st_mode)) throw Error("cannot open '" + path + "': it is a directory");
    file_ = sf_open(path.c_str(), SFM_READ, &info_);
    if (!file_) throw Error("cannot read '" + path + "' as audio: " + sf_strerror(nullptr));
}

WavReader::~WavReader() {
    if (file_) sf_close(file_);
}

size_t WavReader::read(double* interleaved, size_t frames) {
    const sf_count_t n = sf_readf_double(file_, interleaved, static_cast<sf_count_t>(frames));
    if (n < 0 || sf_error(file_) != SF_ERR_NO_ERROR) throw Error("cannot read '" + path_ + "': " + sf_strerror(file_));
    return static_cast<size_t>(n);
}

int output_subtype(int input_format) {
    switch (input_format & SF_FORMAT_SUBMASK) {
        case SF_FORMAT_PCM_16:
        case SF_FORMAT_PCM_24:
        case SF_FORMAT_PCM_32:
        case SF_FORMAT_FLOAT:
        case SF_FORMAT_DOUBLE:
            return input_format & SF_FORMAT_SUBMASK;
        default:
            return SF_FORMAT_FLOAT;
    }
}

namespace {

int bytes_per_sample(int subtype) {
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

WavWriter::WavWriter(PendingFile& file, int sample_rate, int channels, int subtype, int64_t expected_frames)
    : target_(file.target()) {
    const double data_bytes = double(expected_frames) * channels * bytes_per_sample(subtype);
    SF_INFO info{};
    info.samplerate = sample_rate;
    info.channels = channels;
    info.format = (data_bytes > 4.0e9 ? SF_FORMAT_RF64 : SF_FORMAT_WAV) | subtype;
    if (!sf_format_check(&info)) throw Error("cannot write '" + target_ + "': unsupported WAV format");
    // The PendingFile keeps owning the descriptor, also when libsndfile fails to take it.
    file_ = sf_open_fd(file.fd(), SFM_WRITE, &info, SF_FALSE);
    if (!file_) throw Error("cannot write '" + target_ + "': " + sf_strerror(nullptr));
    const int pcm = subtype == SF_FORMAT_PCM_16 || subtype == SF_FORMAT_PCM_24 || subtype == SF_FORMAT_PCM_32;
    if (pcm) sf_command(file_, SFC_SET_CLIPPING, nullptr, SF_TRUE);
}

WavWriter::~WavWriter() {
    if (file_) sf_close(file_);
}

void WavWriter::write(const double* interleaved, size_t frames) {
    const sf_count_t n = sf_writef_double(file_, interleaved, static_cast<sf_count_t>(frames));
    if (n != static_cast<sf_count_t>(frames)) throw Error("cannot write '" + target_ + "': " + sf_strerror(file_));
}

void WavWriter::close() {
    if (!file_) return;
    const int err = sf_close(file_);
    file_ = nullptr;
    if (err != 0) throw Error("cannot write '" + target_ + "': " + sf_error_number(err));
}

}  // namespace orvane_host
