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
    explicit OStream(size_t max_per_call = kUnlimited, size_t fail_after = kUnlimited, int64_t fail_result = -1);
    OStream(const OStream&) = delete;
    OStream& operator=(const OStream&) = delete;

    const clap_ostream_t* clap() const { return &stream_; }
    const std::vector<uint8_t>& bytes() const { return bytes_; }
    size_t calls() const { return calls_; }

private:
    int64_t write(const void* data, uint64_t size);

    size_t maxPerCall_, failAfter_;
    int64_t failResult_;
    std::vector<uint8_t> bytes_;
    size_t calls_ = 0;
    clap_ostream_t stream_{};
};

// A host's input stream from memory, handing out at most max_per_call bytes per read and 0 at the
// end. fail_at_call makes that read (0-based) and every later one return a result of choice.
class IStream {
public:
    explicit IStream(std::vector<uint8_t> bytes, size_t max_per_call = kUnlimited);
    IStream(const IStream&) = delete;
    IStream& operator=(const IStream&) = delete;

    IStream& fail_at_call(size_t call, int64_t result = -1);
    const clap_istream_t* clap() const { return &stream_; }
    size_t calls() const { return calls_; }
    size_t delivered() const { return pos_; }

private:
    int64_t read(void* data, uint64_t size);

    std::vector<uint8_t> bytes_;
    size_t maxPerCall_;
    size_t pos_ = 0;
    size_t calls_ = 0;
    size_t failAt_ = kUnlimited;
    int64_t failResult_ = -1;
    clap_istream_t stream_{};
};

// Little-endian IEEE 754 doubles, the layout of plain numeric state chunks.
std::vector<uint8_t> pack_doubles_le(std::span<const double> values);
std::vector<double> unpack_doubles_le(std::span<const uint8_t> bytes);

}  // namespace hostkit
