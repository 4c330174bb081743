#pragma once
// What lets each stage's formula be written once for a double and for vectors of doubles (the
// compiler's generic vector types, two or four lanes): a value of every lane, the magnitude, and
// std::max / std::min with their NaN and signed-zero behaviour. Lane by lane, a vector gives the
// double's bits. The helpers and the stages take and return vectors but are always inlined, so the
// calling convention the compiler warns about (-Wpsabi) never applies.

#include <cmath>
#include <type_traits>

namespace orvane {

typedef double V4 __attribute__((vector_size(32)));
typedef double V2 __attribute__((vector_size(16)));
typedef long long M4 __attribute__((vector_size(32)));
typedef long long M2 __attribute__((vector_size(16)));

#define ORVANE_LANEWISE inline __attribute__((always_inline))

// The stages' other arguments take the type of their first: Stage(1.0, 0, 1) is a double's stage.
template <class T>
using Like = std::type_identity_t<T>;

template <class T>
ORVANE_LANEWISE T Splat(double v) {
    if constexpr (std::is_same_v<T, double>)
        return v;
    else if constexpr (std::is_same_v<T, V2>)
        return V2{v, v};
    else
        return V4{v, v, v, v};
}

constexpr long long kMagnitudeBits = 0x7fffffffffffffffll;  // all bits but the sign

template <class T>
ORVANE_LANEWISE T Abs(T v) {
    if constexpr (std::is_same_v<T, double>)
        return std::fabs(v);
    else if constexpr (std::is_same_v<T, V2>)
        return (V2)((M2)v & M2{kMagnitudeBits, kMagnitudeBits});
    else
        return (V4)((M4)v & M4{kMagnitudeBits, kMagnitudeBits, kMagnitudeBits, kMagnitudeBits});
}

// std::max(a, b): b where a < b, else a. std::min(a, b): b where b < a, else a.
template <class T>
ORVANE_LANEWISE T Max(T a, T b) {
    return a < b ? b : a;
}
template <class T>
ORVANE_LANEWISE T Min(T a, T b) {
    return b < a ? b : a;
}

}  // namespace orvane
