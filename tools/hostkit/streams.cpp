/*
 * Implements in-memory CLAP streams that can be throttled or made to fail, plus conversion between
 * doubles and raw bytes. Each stream's C callback finds its C++ object through ctx and forwards to
 * Write or Read, which count the call before deciding its result.
 */
#include "hostkit/streams.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace hostkit {

OStream::OStream(size_t maxPerCall, size_t failAfter, int64_t failResult)
    : maxPerCall(maxPerCall), failAfter(failAfter), failResult(failResult) {
    // The stream holds this object's own address, so the object must stay where it was built.
    stream.ctx = this;
    stream.write = [](const clap_ostream_t* s, const void* data, uint64_t size) {
        return static_cast<OStream*>(s->ctx)->Write(data, size);
    };
}

int64_t OStream::Write(const void* data, uint64_t size) {
    ++calls;
    if (bytes.size() >= failAfter) return failResult;
    size_t n = static_cast<size_t>(std::min<uint64_t>(size, maxPerCall));
    // With maxPerCall 4 and failAfter 10, large writes return 4, 4 and 2, then failResult.
    n = std::min(n, failAfter - bytes.size());
    const auto* p = static_cast<const uint8_t*>(data);
    bytes.insert(bytes.end(), p, p + n);
    return static_cast<int64_t>(n);
}

IStream::IStream(std::vector<uint8_t> bytes, size_t maxPerCall) : bytes(std::move(bytes)), maxPerCall(maxPerCall) {
    stream.ctx = this;
    stream.read = [](const clap_istream_t* s, void* data, uint64_t size) {
        return static_cast<IStream*>(s->ctx)->Read(data, size);
    };
}

IStream& IStream::FailAtCall(size_t call, int64_t result) {
    failAt = call;
    failResult = result;
    return *this;
}

int64_t IStream::Read(void* data, uint64_t size) {
    const size_t call = calls++;
    if (call >= failAt) return failResult;
    // At the end of the data the last term is 0, so the read returns 0.
    const size_t n = static_cast<size_t>(std::min<uint64_t>({size, maxPerCall, bytes.size() - pos}));
    if (n > 0) std::memcpy(data, bytes.data() + pos, n);
    pos += n;
    return static_cast<int64_t>(n);
}

std::vector<uint8_t> PackDoublesLe(std::span<const double> values) {
    static_assert(std::endian::native == std::endian::little, "state helpers assume a little-endian machine");
    std::vector<uint8_t> out(values.size() * sizeof(double));
    if (!values.empty()) std::memcpy(out.data(), values.data(), out.size());
    return out;
}

std::vector<double> UnpackDoublesLe(std::span<const uint8_t> bytes) {
    // Integer division drops an incomplete last value: 20 bytes give two doubles.
    std::vector<double> out(bytes.size() / sizeof(double));
    if (!out.empty()) std::memcpy(out.data(), bytes.data(), out.size() * sizeof(double));
    return out;
}

}  // namespace hostkit
