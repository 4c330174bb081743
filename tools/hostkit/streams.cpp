#include "hostkit/streams.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace hostkit {

OStream::OStream(size_t max_per_call, size_t fail_after, int64_t fail_result)
    : maxPerCall_(max_per_call), failAfter_(fail_after), failResult_(fail_result) {
    stream_.ctx = this;
    stream_.write = [](const clap_ostream_t* s, const void* data, uint64_t size) {
        return static_cast<OStream*>(s->ctx)->write(data, size);
    };
}

int64_t OStream::write(const void* data, uint64_t size) {
    ++calls_;
    if (bytes_.size() >= failAfter_) return failResult_;
    size_t n = static_cast<size_t>(std::min<uint64_t>(size, maxPerCall_));
    n = std::min(n, failAfter_ - bytes_.size());
    const auto* p = static_cast<const uint8_t*>(data);
    bytes_.insert(bytes_.end(), p, p + n);
    return static_cast<int64_t>(n);
}

IStream::IStream(std::vector<uint8_t> bytes, size_t max_per_call)
    : bytes_(std::move(bytes)), maxPerCall_(max_per_call) {
    stream_.ctx = this;
    stream_.read = [](const clap_istream_t* s, void* data, uint64_t size) {
        return static_cast<IStream*>(s->ctx)->read(data, size);
    };
}

IStream& IStream::fail_at_call(size_t call, int64_t result) {
    failAt_ = call;
    failResult_ = result;
    return *this;
}

int64_t IStream::read(void* data, uint64_t size) {
    const size_t call = calls_++;
    if (call >= failAt_) return failResult_;
    const size_t n = static_cast<size_t>(std::min<uint64_t>({size, maxPerCall_, bytes_.size() - pos_}));
    if (n > 0) std::memcpy(data, bytes_.data() + pos_, n);
    pos_ += n;
    return static_cast<int64_t>(n);
}

std::vector<uint8_t> pack_doubles_le(std::span<const double> values) {
    static_assert(std::endian::native == std::endian::little, "state helpers assume a little-endian machine");
    std::vector<uint8_t> out(values.size() * sizeof(double));
    if (!values.empty()) std::memcpy(out.data(), values.data(), out.size());
    return out;
}

std::vector<double> unpack_doubles_le(std::span<const uint8_t> bytes) {
    std::vector<double> out(bytes.size() / sizeof(double));
    if (!out.empty()) std::memcpy(out.data(), bytes.data(), out.size() * sizeof(double));
    return out;
}

}  // namespace hostkit
