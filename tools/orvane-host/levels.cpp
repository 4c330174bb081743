#include "levels.h"

#include <cmath>
#include <cstdio>

namespace orvane_host {

void LevelMeter::add(const double* samples, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        const double v = std::isfinite(samples[i]) ? std::fabs(samples[i]) : 0.0;
        if (v > peak_) peak_ = v;
        sumSquares_ += static_cast<long double>(v) * v;
    }
    count_ += count;
}

double LevelMeter::rms() const {
    return count_ ? static_cast<double>(std::sqrt(sumSquares_ / count_)) : 0.0;
}

static double to_db(double linear) {
    return linear > 0.0 ? 20.0 * std::log10(linear) : -INFINITY;
}

double LevelMeter::peak_dbfs() const {
    return to_db(peak_);
}
double LevelMeter::rms_dbfs() const {
    return to_db(rms());
}

std::string format_dbfs(double db) {
    if (!std::isfinite(db)) return "-inf dBFS";
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.2f dBFS", db == 0.0 ? 0.0 : db);
    return buf;
}

std::string describe_levels(const LevelMeter& meter) {
    return "peak " + format_dbfs(meter.peak_dbfs()) + ", RMS " + format_dbfs(meter.rms_dbfs());
}

}  // namespace orvane_host
