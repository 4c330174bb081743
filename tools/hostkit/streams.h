#pragma once
#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>
#include <vector>

#include "framework/clap/clap.h"

namespace hostkit {

constexpr size_t kUnlimited = std::numeric_limits<size_t>::max();

// A host's output stream into memory. It accepts at most max_per_call bytes per write, and once
// fail_after bytes have been accepted every further write returns fail_result (0 or negative).
class OStream {
public:
    explicit OStream(size_t maxPerCall = kUnlimited, size_t failAfter = kUnlimited, int64_t failResult = -1);
    OStream(const OStream&) = delete;
    OStream& operator=(const OStream&) = delete;

    const clap_ostream_t* Clap() const { return &stream; }
    const std::vector<uint8_t>& Bytes() const { return bytes; }
    size_t Calls() const { return calls; }

private:
    int64_t Write(const void* data, uint64_t size);

    size_t maxPerCall, failAfter;
    int64_t failResult;
    std::vector<uint8_t> bytes;
    size_t calls = 0;
    clap_ostream_t stream{};
};

// A host's input stream from memory, handing out at most max_per_call bytes per read and 0 at the
// end. fail_at_call makes that read (0-based) and every later one return a result of choice.
class IStream {
public:
    explicit IStream(std::vector<uint8_t> bytes, size_t maxPerCall = kUnlimited);
    IStream(const IStream&) = delete;
    IStream& operator=(const IStream&) = delete;

    IStream& FailAtCall(size_t call, int64_t result = -1);
    const clap_istream_t* Clap() const { return &stream; }
    size_t Calls() const { return calls; }
    size_t Delivered() const { return pos; }

private:
    int64_t Read(void* data, uint64_t size);

    std::vector<uint8_t> bytes;
    size_t maxPerCall;
    size_t pos = 0;
    size_t calls = 0;
    size_t failAt = kUnlimited;
    int64_t failResult = -1;
    clap_istream_t stream{};
};

// Little-endian IEEE 754 doubles, the layout of plain numeric state chunks.
std::vector<uint8_t> PackDoublesLe(std::span<const double> values);
std::vector<double> UnpackDoublesLe(std::span<const uint8_t> bytes);

}  // namespace hostkit
