#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace orvane_host {

// Peak and RMS of a whole file over all its channels, relative to full scale 1.0.
class LevelMeter {
public:
    void add(const double* samples, size_t count);
    double peak() const { return peak_; }
    double rms() const;
    double peak_dbfs() const;
    double rms_dbfs() const;

private:
    double peak_ = 0.0;
    long double sumSquares_ = 0.0L;  // long double: hours of audio would lose the quiet parts in double
    uint64_t count_ = 0;
};

// "-6.02 dBFS", or "-inf dBFS" for silence.
std::string format_dbfs(double db);
// "peak -6.02 dBFS, RMS -9.03 dBFS"
std::string describe_levels(const LevelMeter& meter);

}  // namespace orvane_host
