#include "dsp/VectorKernels.h"

namespace orvane {
namespace {

// Read once at load time, so that the audio thread only reads a constant.
const bool kAvailable = [] {
#ifdef ORVANE_VECTOR_KERNELS
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
#else
    return false;
#endif
}();

}  // namespace

bool VectorKernelsAvailable() {
    return kAvailable;
}

}  // namespace orvane
