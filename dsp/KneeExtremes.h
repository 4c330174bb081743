#pragma once
// The extremes of a span's knee edges and magnitudes, from which the knee bounds are drawn.

#include <cstring>

#include "dsp/Lanewise.h"

namespace orvane {

// v where it is lower than lowest or not a number, else lowest; and the same for higher.
template <class T>
ORVANE_LANEWISE T LowerOrNan(T v, Like<T> lowest) {
    return (v < lowest) | (v != v) ? v : lowest;
}
template <class T>
ORVANE_LANEWISE T HigherOrNan(T v, Like<T> highest) {
    return (v > highest) | (v != v) ? v : highest;
}

ORVANE_LANEWISE V4 LoadFour(const double* p) {
    V4 v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// The lowest knee edge and the largest magnitude (|threshold| + |knee|) of frames 0..count-1, four
// frames side by side. A value that is not a number stays one; which of two equal zeros or of two NaNs
// is kept does not change the bounds drawn from them.
ORVANE_LANEWISE void KneeExtremes(const double* threshold, const double* knee, int count, double& edgeDb,
                                  double& magnitudeDb) {
    auto edgeOf = [](auto t, auto k) { return t - k / 2; };
    auto magnitudeOf = [](auto t, auto k) { return Abs(t) + Abs(k); };
    double edge = edgeOf(threshold[0], knee[0]);
    double magnitude = magnitudeOf(threshold[0], knee[0]);
    int f = 1;
    if (count >= 5) {
        V4 edges = Splat<V4>(edge), magnitudes = Splat<V4>(magnitude);
        for (; f + 4 <= count; f += 4) {
            const V4 t = LoadFour(threshold + f), k = LoadFour(knee + f);
            edges = LowerOrNan(edgeOf(t, k), edges);
            magnitudes = HigherOrNan(magnitudeOf(t, k), magnitudes);
        }
        for (int j = 0; j < 4; ++j) {
            edge = LowerOrNan(edges[j], edge);
            magnitude = HigherOrNan(magnitudes[j], magnitude);
        }
    }
    for (; f < count; ++f) {
        edge = LowerOrNan(edgeOf(threshold[f], knee[f]), edge);
        magnitude = HigherOrNan(magnitudeOf(threshold[f], knee[f]), magnitude);
    }
    edgeDb = edge;
    magnitudeDb = magnitude;
}

}  // namespace orvane
