#pragma once
#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

namespace iplug {

// Fixed-capacity single-producer single-consumer queue; neither side waits or allocates.
template <typename T, std::size_t Capacity>
class SpscQueue {
    static_assert((Capacity & (Capacity - 1)) == 0, "capacity must be a power of two");

public:
    bool Push(const T& item) {
        const uint64_t w = write.load(std::memory_order_relaxed);
        if (w - read.load(std::memory_order_acquire) >= Capacity) return false;
        items[w & (Capacity - 1)] = item;
        write.store(w + 1, std::memory_order_release);
        return true;
    }

    // Peeks without consuming, so a consumer can stop when its output is full and keep the item.
    bool Front(T& item) const {
        const uint64_t r = read.load(std::memory_order_relaxed);
        if (r == write.load(std::memory_order_acquire)) return false;
        item = items[r & (Capacity - 1)];
        return true;
    }

    bool Pop(T& item) {
        if (!Front(item)) return false;
        read.store(read.load(std::memory_order_relaxed) + 1, std::memory_order_release);
        return true;
    }

private:
    std::array<T, Capacity> items{};
    alignas(64) std::atomic<uint64_t> write{0};
    alignas(64) std::atomic<uint64_t> read{0};
};

}  // namespace iplug
