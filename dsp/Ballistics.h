#pragma once
// Envelope ballistics: attack/release followers of the raw gain reductions,
// the CLEAN and GLUE characters and the crossfade between them.

namespace orvane {

// Follower rule shared by the three followers: attack when the input is
// strictly above the state, release otherwise (equal values release):
// y = coeff * y + (1 - coeff) * v.
inline double FollowEnvelope(double y, double v, double attackCoeff, double releaseCoeff) {
    const double coeff = v > y ? attackCoeff : releaseCoeff;
    return coeff * y + (1 - coeff) * v;
}

// GLUE: the set-release follower and the slow (4x) follower, mixed 70 to 30.
inline double GlueReduction(double envGlue, double envGlueSlow) {
    return 0.7 * envGlue + 0.3 * envGlueSlow;
}

// Crossfade by the smoothed mode m: 0 is CLEAN exactly, 1 is GLUE exactly.
inline double BlendModes(double cleanReduction, double glueReduction, double mode) {
    return cleanReduction + (glueReduction - cleanReduction) * mode;
}

}  // namespace orvane
