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
        const uint64_t w = mWrite.load(std::memory_order_relaxed);
        if (w - mRead.load(std::memory_order_acquire) >= Capacity) return false;
        mItems[w & (Capacity - 1)] = item;
        mWrite.store(w + 1, std::memory_order_release);
        return true;
    }

    bool Pop(T& item) {
        const uint64_t r = mRead.load(std::memory_order_relaxed);
        if (r == mWrite.load(std::memory_order_acquire)) return false;
        item = mItems[r & (Capacity - 1)];
        mRead.store(r + 1, std::memory_order_release);
        return true;
    }

    // Peeks without consuming, so a consumer can stop when its output is full and keep the item.
    bool Front(T& item) const {
        const uint64_t r = mRead.load(std::memory_order_relaxed);
        if (r == mWrite.load(std::memory_order_acquire)) return false;
        item = mItems[r & (Capacity - 1)];
        return true;
    }

    bool Empty() const { return mRead.load(std::memory_order_acquire) == mWrite.load(std::memory_order_acquire); }

private:
    std::array<T, Capacity> mItems{};
    alignas(64) std::atomic<uint64_t> mWrite{0};
    alignas(64) std::atomic<uint64_t> mRead{0};
};

}  // namespace iplug
