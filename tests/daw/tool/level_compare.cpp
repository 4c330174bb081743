/*
 * Loads sound files as separate float channels and measures where their signal starts, how far one
 * runs behind another and how loud a stretch is. FindLag takes a rough offset from FindSignal on
 * both recordings and refines it with Difference. RmsDbfs and ResidualOf then add that lag to a
 * reference frame to reach the matching recorded one, and frames outside the recording count as
 * silence.
 */
#include "level_compare.h"

#include <sndfile.h>

#include <cmath>
#include <limits>

bool ReadRecording(const std::string& path, Recording& out, std::string& error) {
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (!file) {
        // No handle exists after a failed open; given null, libsndfile describes that last failure
        // instead.
        error = path + ": " + sf_strerror(nullptr);
        return false;
    }
    std::vector<float> interleaved(static_cast<size_t>(info.frames) * static_cast<size_t>(info.channels));
    const sf_count_t read = sf_readf_float(file, interleaved.data(), info.frames);
    sf_close(file);
    if (read != info.frames || info.channels < 1) {
        error = path + ": short read";
        return false;
    }
    out.sampleRate = info.samplerate;
    out.channels.assign(static_cast<size_t>(info.channels), std::vector<float>(static_cast<size_t>(info.frames)));
    for (size_t i = 0; i < static_cast<size_t>(info.frames); ++i)
        for (size_t c = 0; c < out.channels.size(); ++c) out.channels[c][i] = interleaved[i * out.channels.size() + c];
    return true;
}

namespace {
// Well above the dither or denormal floor, well below the clip's first frames.
constexpr float kSignalThreshold = 1.0e-3f;

double Difference(const Recording& recorded, const Recording& reference, long lag, size_t begin, size_t end) {
    double sum = 0.0;
    for (size_t c = 0; c < reference.channels.size() && c < recorded.channels.size(); ++c)
        for (size_t i = begin; i < end; ++i) {
            const long at = static_cast<long>(i) + lag;
            const double r = at >= 0 && static_cast<size_t>(at) < recorded.Frames()
                                 ? recorded.channels[c][static_cast<size_t>(at)]
                                 : 0.0;
            const double d = r - reference.channels[c][i];
            sum += d * d;
        }
    return sum;
}
}  // namespace

long FindSignal(const Recording& r) {
    for (size_t i = 0; i < r.Frames(); ++i)
        for (const auto& ch : r.channels)
            if (std::fabs(ch[i]) > kSignalThreshold) return static_cast<long>(i);
    return -1;
}

long FindLag(const Recording& recorded, const Recording& reference) {
    const long onRecorded = FindSignal(recorded);
    const long onReference = FindSignal(reference);
    if (onRecorded < 0 || onReference < 0) return -1;
    const long guess = onRecorded - onReference;
    const size_t begin = static_cast<size_t>(onReference);
    // Compares at most half a second from the first audible frame, 24000 frames at 48000 Hz, which
    // keeps the 513 or fewer passes below affordable.
    const size_t end = std::min(reference.Frames(), begin + static_cast<size_t>(reference.sampleRate / 2));
    long best = guess;
    double bestDifference = std::numeric_limits<double>::max();
    // The threshold may be crossed a little earlier or later in the recording, so nearby lags are
    // tried, but none below zero: a guess of 100 searches 0 to 356. On a tie the smaller lag
    // stays.
    for (long lag = std::max(0L, guess - 256); lag <= guess + 256; ++lag) {
        const double d = Difference(recorded, reference, lag, begin, end);
        if (d < bestDifference) {
            bestDifference = d;
            best = lag;
        }
    }
    return best;
}

double RmsDbfs(const std::vector<float>& channel, size_t begin, size_t end, long lag) {
    double sum = 0.0;
    size_t count = 0;
    for (size_t i = begin; i < end; ++i) {
        const long at = static_cast<long>(i) + lag;
        const double x = at >= 0 && static_cast<size_t>(at) < channel.size() ? channel[static_cast<size_t>(at)] : 0.0;
        sum += x * x;
        ++count;
    }
    // An empty range and pure silence both give minus infinity, which avoids a division by zero
    // and the logarithm of zero.
    if (count == 0 || sum <= 0.0) return -std::numeric_limits<double>::infinity();
    // Ten times the logarithm of the mean square equals twenty times that of the RMS, so no root
    // is needed: a steady 0.5 has mean square 0.25, about -6.02 dBFS.
    return 10.0 * std::log10(sum / static_cast<double>(count));
}

std::vector<float> ResidualOf(const std::vector<float>& recorded, const std::vector<float>& reference, long lag) {
    std::vector<float> out(reference.size());
    for (size_t i = 0; i < reference.size(); ++i) {
        const long at = static_cast<long>(i) + lag;
        const float r = at >= 0 && static_cast<size_t>(at) < recorded.size() ? recorded[static_cast<size_t>(at)] : 0.0f;
        out[i] = r - reference[i];
    }
    return out;
}
