#pragma once
#if defined(__x86_64__) || defined(_M_X64) || defined(__i386__)
#include <xmmintrin.h>
#define IPLUG_HAS_MXCSR 1
#endif

namespace iplug {

// Sets flush-to-zero and denormals-are-zero for the current scope and restores the caller's mode:
// subnormal numbers in recursive filters would otherwise cost hundreds of cycles each.
class ScopedFlushToZero {
public:
#ifdef IPLUG_HAS_MXCSR
    ScopedFlushToZero() : saved(_mm_getcsr()) {
        _mm_setcsr(saved | 0x8040u);
    }
    ~ScopedFlushToZero() {
        _mm_setcsr(saved);
    }

private:
    unsigned int saved;
#elif defined(__aarch64__)
    // FPCR.FZ: subnormal inputs and results are taken as zero, as with FTZ and DAZ on x86-64, so that
    // the audio is the same bits on both.
    ScopedFlushToZero() {
        asm volatile("mrs %0, fpcr" : "=r"(mSaved));
        asm volatile("msr fpcr, %0" : : "r"(mSaved | (1ull << 24)));
    }
    ~ScopedFlushToZero() {
        asm volatile("msr fpcr, %0" : : "r"(mSaved));
    }

private:
    unsigned long long mSaved;
#else
    ScopedFlushToZero() = default;
#endif
public:
    ScopedFlushToZero(const ScopedFlushToZero&) = delete;
    ScopedFlushToZero& operator=(const ScopedFlushToZero&) = delete;
};

}  // namespace iplug
