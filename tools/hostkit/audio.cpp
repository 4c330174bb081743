/*
 * Owns the sample buffers for a process call and presents them as CLAP audio buffers. The
 * constructor fills the storage of one sample size, then the per-channel pointer arrays, then the
 * two CLAP structures that point at those arrays. Because these are raw pointers, the vectors must
 * not be resized afterwards. Input is written to the storage directly, while output is reached
 * through the output pointers, which also works in place.
 */
#include "hostkit/audio.h"

#include <algorithm>
#include <stdexcept>

namespace hostkit {

AudioIO::AudioIO(uint32_t channels, uint32_t capacity, ESampleSize size, bool inPlace)
    : channels(channels), capacity(capacity), size(size), inPlace(inPlace) {
    // Only the chosen size gets storage, and the other data pointer stays null. In place, the
    // output storage stays empty and both pointer arrays name the input vectors.
    if (size == ESampleSize::F32) {
        in32.assign(channels, std::vector<float>(capacity, 0.0f));
        if (!inPlace) out32.assign(channels, std::vector<float>(capacity, 0.0f));
        for (uint32_t c = 0; c < channels; ++c) {
            inPtr32.push_back(in32[c].data());
            outPtr32.push_back(inPlace ? in32[c].data() : out32[c].data());
        }
        // Taken after the loop, because push_back may move the pointer array while it grows.
        in.data32 = inPtr32.data();
        out.data32 = outPtr32.data();
    } else {
        in64.assign(channels, std::vector<double>(capacity, 0.0));
        if (!inPlace) out64.assign(channels, std::vector<double>(capacity, 0.0));
        for (uint32_t c = 0; c < channels; ++c) {
            inPtr64.push_back(in64[c].data());
            outPtr64.push_back(inPlace ? in64[c].data() : out64[c].data());
        }
        in.data64 = inPtr64.data();
        out.data64 = outPtr64.data();
    }
    in.channel_count = out.channel_count = channels;
}

void AudioIO::SetInput(uint32_t ch, std::span<const double> samples) {
    // Checked before anything is written. A span shorter than the capacity leaves the later
    // samples as they were.
    if (ch >= channels || samples.size() > capacity) throw std::out_of_range("AudioIO::set_input");
    if (size == ESampleSize::F32)
        std::transform(samples.begin(), samples.end(), in32[ch].begin(), [](double v) { return float(v); });
    else
        std::copy(samples.begin(), samples.end(), in64[ch].begin());
}

void AudioIO::FillInput(double value) {
    // The storage of the unused sample size is empty, so one of these two loops does nothing.
    for (auto& ch : in32) std::fill(ch.begin(), ch.end(), float(value));
    for (auto& ch : in64) std::fill(ch.begin(), ch.end(), value);
}

std::vector<double> AudioIO::Output(uint32_t ch, uint32_t frames) const {
    if (ch >= channels || frames > capacity) throw std::out_of_range("AudioIO::output");
    if (size == ESampleSize::F32) {
        const float* p = outPtr32[ch];
        return std::vector<double>(p, p + frames);
    }
    const double* p = outPtr64[ch];
    return std::vector<double>(p, p + frames);
}

void AudioIO::PoisonOutput() {
    // In place, this overwrites the input too, so poison first and set the input afterwards.
    for (uint32_t c = 0; c < channels; ++c) {
        if (size == ESampleSize::F32)
            std::fill(outPtr32[c], outPtr32[c] + capacity, 1234.5f);
        else
            std::fill(outPtr64[c], outPtr64[c] + capacity, 1234.5);
    }
}

}  // namespace hostkit
