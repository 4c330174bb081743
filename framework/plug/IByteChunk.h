#pragma once
#include <cstdint>
#include <cstring>
#include <new>
#include <vector>

namespace iplug {

// A growable byte buffer for state chunks. Numbers are stored little-endian whatever the machine.
class IByteChunk {
public:
    int Size() const { return static_cast<int>(bytes.size()); }
    const uint8_t* GetData() const { return bytes.data(); }

    // Returns false when the buffer cannot grow.
    bool PutBytes(const void* data, std::size_t size) {
        try {
            const auto* src = static_cast<const uint8_t*>(data);
            bytes.insert(bytes.end(), src, src + size);
            return true;
        } catch (const std::bad_alloc&) {
            return false;
        }
    }

    bool PutDouble(double value) {
        uint64_t bits;
        std::memcpy(&bits, &value, sizeof bits);
        uint8_t raw[8];
        for (int i = 0; i < 8; ++i) raw[i] = static_cast<uint8_t>(bits >> (8 * i));
        return PutBytes(raw, sizeof raw);
    }

    // Reads the double at pos; returns the position after it, or -1 if the buffer ends first.
    int GetDouble(double* value, int pos) const {
        if (pos < 0 || static_cast<std::size_t>(pos) + 8 > bytes.size()) return -1;
        uint64_t bits = 0;
        for (int i = 0; i < 8; ++i) bits |= static_cast<uint64_t>(bytes[pos + i]) << (8 * i);
        std::memcpy(value, &bits, sizeof bits);
        return pos + 8;
    }

private:
    std::vector<uint8_t> bytes;
};

}  // namespace iplug
