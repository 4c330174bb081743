#include "dsp/VectorKernels.h"

namespace orvane {
namespace {

// Read once at load time, so that the audio thread only reads a constant.
const bool kAvailable = [] {
#ifdef ORVANE_FOUR_LANES
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
#else
    return false;
#endif
}();

}  // namespace

bool VectorKernelsAvailable() {
    return kAvailable;
}

}  // namespace orvane
