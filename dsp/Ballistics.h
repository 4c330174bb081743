#pragma once
// Envelope ballistics: attack/release followers of the raw gain reductions,
// the CLEAN and GLUE characters and the crossfade between them.

#include "dsp/Lanewise.h"

namespace orvane {

// Follower rule shared by the three followers: attack when the input is
// strictly above the state, release otherwise (equal values release):
// y = coeff * y + (1 - coeff) * v. Both steps are taken and one is kept, so
// that the comparison is not on the recursion's chain of dependent operations.
template <class T>
ORVANE_LANEWISE T FollowEnvelope(T y, Like<T> v, Like<T> attackCoeff, Like<T> releaseCoeff) {
    const T attacked = attackCoeff * y + (1.0 - attackCoeff) * v;
    const T released = releaseCoeff * y + (1.0 - releaseCoeff) * v;
    return v > y ? attacked : released;
}

// GLUE: the set-release follower and the slow (4x) follower, mixed 70 to 30.
template <class T>
ORVANE_LANEWISE T GlueReduction(T envGlue, Like<T> envGlueSlow) {
    return 0.7 * envGlue + 0.3 * envGlueSlow;
}

// Crossfade by the smoothed mode m: 0 is CLEAN exactly, 1 is GLUE exactly.
template <class T>
ORVANE_LANEWISE T BlendModes(T cleanReduction, Like<T> glueReduction, Like<T> mode) {
    return cleanReduction + (glueReduction - cleanReduction) * mode;
}

}  // namespace orvane
