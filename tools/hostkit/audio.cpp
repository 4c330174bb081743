#include "hostkit/audio.h"

#include <algorithm>
#include <stdexcept>

namespace hostkit {

AudioIO::AudioIO(uint32_t channels, uint32_t capacity, SampleSize size, bool in_place)
    : channels_(channels), capacity_(capacity), size_(size), inPlace_(in_place) {
    if (size == SampleSize::F32) {
        in32_.assign(channels, std::vector<float>(capacity, 0.0f));
        if (!in_place) out32_.assign(channels, std::vector<float>(capacity, 0.0f));
        for (uint32_t c = 0; c < channels; ++c) {
            inPtr32_.push_back(in32_[c].data());
            outPtr32_.push_back(in_place ? in32_[c].data() : out32_[c].data());
        }
        in_.data32 = inPtr32_.data();
        out_.data32 = outPtr32_.data();
    } else {
        in64_.assign(channels, std::vector<double>(capacity, 0.0));
        if (!in_place) out64_.assign(channels, std::vector<double>(capacity, 0.0));
        for (uint32_t c = 0; c < channels; ++c) {
            inPtr64_.push_back(in64_[c].data());
            outPtr64_.push_back(in_place ? in64_[c].data() : out64_[c].data());
        }
        in_.data64 = inPtr64_.data();
        out_.data64 = outPtr64_.data();
    }
    in_.channel_count = out_.channel_count = channels;
}

void AudioIO::set_input(uint32_t ch, std::span<const double> samples) {
    if (ch >= channels_ || samples.size() > capacity_) throw std::out_of_range("AudioIO::set_input");
    if (size_ == SampleSize::F32)
        std::transform(samples.begin(), samples.end(), in32_[ch].begin(), [](double v) { return float(v); });
    else
        std::copy(samples.begin(), samples.end(), in64_[ch].begin());
}

void AudioIO::fill_input(double value) {
    for (auto& ch : in32_) std::fill(ch.begin(), ch.end(), float(value));
    for (auto& ch : in64_) std::fill(ch.begin(), ch.end(), value);
}

std::vector<double> AudioIO::output(uint32_t ch, uint32_t frames) const {
    if (ch >= channels_ || frames > capacity_) throw std::out_of_range("AudioIO::output");
    if (size_ == SampleSize::F32) {
        const float* p = outPtr32_[ch];
        return std::vector<double>(p, p + frames);
    }
    const double* p = outPtr64_[ch];
    return std::vector<double>(p, p + frames);
}

void AudioIO::poison_output() {
    for (uint32_t c = 0; c < channels_; ++c) {
        if (size_ == SampleSize::F32)
            std::fill(outPtr32_[c], outPtr32_[c] + capacity_, 1234.5f);
        else
            std::fill(outPtr64_[c], outPtr64_[c] + capacity_, 1234.5);
    }
}

}  // namespace hostkit
