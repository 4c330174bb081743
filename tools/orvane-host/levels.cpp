/*
 * Accumulates peak and energy over blocks of samples and turns them into dBFS text; Add may be
 * called any number of times before the figures are read.
 */
#include "levels.h"

#include <cmath>
#include <cstdio>

namespace orvane_host {

void LevelMeter::Add(const double* samples, size_t n) {
    for (size_t i = 0; i < n; ++i) {
        // A NaN or infinity counts as silence, so one such sample cannot spoil the whole sum, yet
        // it still counts towards the mean.
        const double v = std::isfinite(samples[i]) ? std::fabs(samples[i]) : 0.0;
        if (v > peak) peak = v;
        sumSquares += static_cast<long double>(v) * v;
    }
    count += n;
}

double LevelMeter::Rms() const {
    return count ? static_cast<double>(std::sqrt(sumSquares / count)) : 0.0;
}

static double ToDb(double linear) {
    return linear > 0.0 ? 20.0 * std::log10(linear) : -INFINITY;
}

double LevelMeter::PeakDbfs() const {
    return ToDb(peak);
}
double LevelMeter::RmsDbfs() const {
    return ToDb(Rms());
}

std::string FormatDbfs(double db) {
    if (!std::isfinite(db)) return "-inf dBFS";
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.2f dBFS", db == 0.0 ? 0.0 : db);
    return buf;
}

std::string DescribeLevels(const LevelMeter& meter) {
    return "peak " + FormatDbfs(meter.PeakDbfs()) + ", RMS " + FormatDbfs(meter.RmsDbfs());
}

}  // namespace orvane_host
