#pragma once
// The coefficients of the last planned frame, each kept with the bits of the inputs it was computed
// from. A coefficient is a pure function of those inputs, so it is recomputed only when one of their
// bits changes: while the controls rest, a frame needs none of the seven exponentials, the slope's
// division or the output gain's power. Comparing bits (not values) keeps -0 / +0 and NaN payloads
// apart, so a cached value is always the one the formula gives.

#include <bit>
#include <cmath>
#include <cstdint>

#include "dsp/Coefficients.h"
#include "dsp/Exponentials.h"
#include "dsp/OutputStage.h"
#include "dsp/StaticCurve.h"

namespace orvane {

struct CoefficientCache {
    // Inputs as bits; valid is false until the first update.
    bool valid = false;
    uint64_t fsBits = 0, highPassHzBits = 0, releaseMsBits = 0, attackMsBits = 0, ratioBits = 0, outputDbBits = 0;

    double highPass = 0, rms = 0, release = 0, attack = 0, slowRelease = 0, slow = 0, gate = 0;
    double slope = 0, outputGain = 0;

    // Detector values below which a level is certainly at or below the knee's lower edge (overshoot <=
    // -knee / 2), where the static curve gives exactly 0 whatever the level: such a level needs no
    // logarithm. The bounds lie 1e-6 dB (plus a relative 1e-9) under the edge, far more than the
    // rounding of the level, the bound and the overshoot can reach; 0 (no level is below) where the
    // edge is not a finite number or the detector's floor is not below it.
    bool kneeValid = false;
    uint64_t thresholdBits = 0, kneeBits = 0;
    double peakBelowKnee = 0, rmsBelowKnee = 0;

    static uint64_t Bits(double v) { return std::bit_cast<uint64_t>(v); }

    void UpdateKneeBounds(double thresholdDb, double kneeDb) {
        if (kneeValid && Bits(thresholdDb) == thresholdBits && Bits(kneeDb) == kneeBits) return;
        kneeValid = true;
        thresholdBits = Bits(thresholdDb);
        kneeBits = Bits(kneeDb);
        KneeBounds(thresholdDb - kneeDb / 2, std::fabs(thresholdDb) + std::fabs(kneeDb), peakBelowKnee, rmsBelowKnee);
    }

    // The bounds under a knee edge of edgeDb, with the margin for values of magnitude up to
    // magnitudeDb (|threshold| + |knee|). An edge or magnitude that is not a number gives 0.
    static void KneeBounds(double edgeDb, double magnitudeDb, double& peakBound, double& rmsBound) {
        const double marginDb = 1e-6 + 1e-9 * magnitudeDb;
        const double peak = PowerOfTen((edgeDb - marginDb) / 20);
        const double rms = PowerOfTen((edgeDb - marginDb) / 10);
        peakBound = peak > 1e-15 ? peak : 0.0;
        rmsBound = rms > 1e-30 ? rms : 0.0;
    }

    // Brings every coefficient up to date with these inputs.
    void Update(double fs, double highPassHz, double releaseMs, double attackMs, double ratio, double outputDb) {
        const bool rate = !valid || Bits(fs) != fsBits;
        if (rate) {
            fsBits = Bits(fs);
            rms = RmsCoefficient(fs);
            slow = LevelMatchSlowCoefficient(fs);
            gate = LevelMatchGateCoefficient(fs);
        }
        if (rate || Bits(highPassHz) != highPassHzBits) {
            highPassHzBits = Bits(highPassHz);
            highPass = HighPassCoefficient(fs, highPassHz);
        }
        if (rate || Bits(releaseMs) != releaseMsBits) {
            releaseMsBits = Bits(releaseMs);
            release = ReleaseCoefficient(fs, releaseMs);
            slowRelease = SlowReleaseCoefficient(fs, releaseMs);
        }
        if (rate || Bits(attackMs) != attackMsBits) {
            attackMsBits = Bits(attackMs);
            attack = AttackCoefficient(fs, attackMs);
        }
        if (!valid || Bits(ratio) != ratioBits) {
            ratioBits = Bits(ratio);
            slope = CurveSlope(ratio);
        }
        if (!valid || Bits(outputDb) != outputDbBits) {
            outputDbBits = Bits(outputDb);
            outputGain = OutputGain(outputDb);
        }
        valid = true;
    }
};

}  // namespace orvane
