#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace orvane_host {

// Peak and RMS of a whole file over all its channels, relative to full scale 1.0.
class LevelMeter {
public:
    void Add(const double* samples, size_t n);
    double Peak() const { return peak; }
    double Rms() const;
    double PeakDbfs() const;
    double RmsDbfs() const;

private:
    double peak = 0.0;
    long double sumSquares = 0.0L;  // long double: hours of audio would lose the quiet parts in double
    uint64_t count = 0;
};

// "-6.02 dBFS", or "-inf dBFS" for silence.
std::string FormatDbfs(double db);
// "peak -6.02 dBFS, RMS -9.03 dBFS"
std::string DescribeLevels(const LevelMeter& meter);

}  // namespace orvane_host
