/*
 * Frame takes one sample frame through fixed stages: smooth the controls, derive the decay
 * coefficients, follow the reduction per channel, link the channels, track dry and wet power, then
 * mix the output. Whatever lasts between calls sits in the struct, so frames must be fed in order.
 * The Math parameter supplies only the exponential, logarithm and power of ten; the two variants
 * share all other arithmetic. Grouping matters as much as the formulas, since reordering
 * floating-point operations can change the last bit.
 */
#pragma once
// A second, monolithic transcription of the compressor's per-frame arithmetic,
// written as one straight-line function without the core's stage helpers. With
// the core's own kernels (OwnMath) the core must match it bit for bit; it guards
// every refactoring or optimisation of the core against changing a single output
// bit. With the C library's functions (LibraryMath) it is the core as first
// written, which the core must stay close to.

#include <cmath>

#include "dsp/CommonLogarithms.h"
#include "dsp/Exponentials.h"

namespace orvane_test {

struct OwnMath {
    static double Exp(double x) { return orvane::Exponential(x); }
    static double Log10(double x) { return orvane::CommonLogarithm(x); }
    static double PowerOfTen(double v) { return orvane::PowerOfTen(v); }
};

struct LibraryMath {
    static double Exp(double x) { return std::exp(x); }
    static double Log10(double x) { return std::log10(x); }
    static double PowerOfTen(double v) { return std::pow(10.0, v); }
};

// Per-channel memory: the low-pass value, mean square and held peak of the detector, then the
// envelope of the peak reduction (ec) and two of the mean-square reduction, es releasing more
// slowly than eg.
struct RefChannel {
    double lp = 0, ms = 0, pk = 0, ec = 0, eg = 0, es = 0;
};

template <class Math>
struct RefModelWith {
    RefChannel ch[2];
    // Targets and smoothed values start equal, so a new model begins settled. Both arrays share
    // the index order unpacked in Frame.
    double tgt[13] = {-18, 2, 30, 150, 6, 80, 1, 1, 0, 0, 1, 0, 0};
    double sm[13] = {-18, 2, 30, 150, 6, 80, 1, 1, 0, 0, 1, 0, 0};
    double fs = 48000, sc = 0.001, rs = 0.004;
    double dryP = 0, wetP = 0, gateP = 0, mdb = 0;

    // Reduction in dB for a level o dB over the threshold, with slope S and knee width K. For S =
    // 0.5 and K = 6, o = 0 gives 0.5 * 9 / 12 = 0.375, and at o = 3 the knee formula gives 1.5,
    // meeting the straight line S * o. K = 0 skips the knee and its division.
    static double Curve(double o, double S, double K) {
        if (K > 0 && -K / 2 < o && o < K / 2) return S * ((o + K / 2) * (o + K / 2)) / (2 * K);
        if (o <= -K / 2) return 0;
        return S * o > 0 ? S * o : 0;
    }

    // Returns {inputPeak, outputPeak, gainReductionDb}.
    void Frame(const double* in, double* out, int count, double meters[3]) {
        int n = count;
        if (n < 1) n = 1;
        if (n > 2) n = 2;
        for (int i = 0; i < 13; ++i) {
            // A and D move linearly by at most rs a frame, so 0 to 1 takes 250 frames at 0.004;
            // the others approach exponentially.
            if (i == 10 || i == 12) {
                double d = tgt[i] - sm[i];
                // Only NaN differs from itself; such a target leaves the control where it is.
                if (d != d) continue;
                if (d < -rs) d = -rs;
                if (d > rs) d = rs;
                sm[i] += d;
            } else if (std::isfinite(tgt[i])) {
                sm[i] += (tgt[i] - sm[i]) * sc;
                // Snapping ends the approach, so the control lands exactly on its target.
                if (std::fabs(sm[i] - tgt[i]) < 1e-10) sm[i] = tgt[i];
            }
        }
        const double T = sm[0], R = sm[1], att = sm[2], rel = sm[3], K = sm[4], fc = sm[5];
        const double L = sm[6], M = sm[7], outDb = sm[8], m = sm[9], A = sm[10], lm = sm[11], D = sm[12];
        const double a = Math::Exp(-6.283185307179586 * fc / fs);
        const double e = Math::Exp(-1 / (fs * 0.01));
        const double r = Math::Exp(-1 / (fs * rel * 0.001));
        // Times in milliseconds become decay per frame: 30 ms at 48 kHz is 1440 frames, after
        // which 1/e of a step remains. The factor 0.004 in cs makes that release four times as
        // long as cr.
        const double ca = Math::Exp(-1 / (fs * att * 0.001));
        const double cr = Math::Exp(-1 / (fs * rel * 0.001));
        const double cs = Math::Exp(-1 / (fs * rel * 0.004));
        const double f = Math::Exp(-1 / (fs * 3.0));
        const double q = Math::Exp(-1 / (fs * 0.05));
        double inPk = 0, outPk = 0, gr = 0;
        double x[2] = {0, 0}, G[2] = {0, 0};
        for (int c = 0; c < n; ++c) {
            RefChannel& s = ch[c];
            x[c] = in[c];
            // A NaN or infinity would otherwise stay in the recursive state for good.
            if (!std::isfinite(x[c])) x[c] = 0;
            if (std::fabs(x[c]) > inPk) inPk = std::fabs(x[c]);
            double xd = x[c];
            // The clamp applies to the detector alone, keeping its squares finite; x[c] itself
            // stays unclamped for the audio path.
            if (xd < -1e12) xd = -1e12;
            if (xd > 1e12) xd = 1e12;
            s.lp = a * s.lp + (1 - a) * xd;
            const double h = xd - s.lp;
            s.ms = e * s.ms + (1 - e) * h * h;
            s.pk = r * s.pk > std::fabs(h) ? r * s.pk : std::fabs(h);
            // Both floors come to -300 dB, so silence never reaches the logarithm as zero.
            const double rmsDb = 10 * Math::Log10(s.ms > 1e-30 ? s.ms : 1e-30);
            const double pkDb = 20 * Math::Log10(s.pk > 1e-15 ? s.pk : 1e-15);
            const double S = 1 - 1 / R;
            const double pRed = Curve(pkDb - T, S, K);
            const double rRed = Curve(rmsDb - T, S, K);
            // A rising reduction uses the attack coefficient, a falling or equal one the release.
            double c1 = pRed > s.ec ? ca : cr;
            s.ec = c1 * s.ec + (1 - c1) * pRed;
            double c2 = rRed > s.eg ? ca : cr;
            s.eg = c2 * s.eg + (1 - c2) * rRed;
            double c3 = rRed > s.es ? ca : cs;
            s.es = c3 * s.es + (1 - c3) * rRed;
            const double glue = 0.7 * s.eg + 0.3 * s.es;
            G[c] = s.ec + (glue - s.ec) * m;
        }
        const double Gmax = (n == 2 && G[1] > G[0]) ? G[1] : G[0];
        double w[2] = {0, 0};
        double drySum = 0, wetSum = 0;
        for (int c = 0; c < n; ++c) {
            // L moves each channel towards the stronger reduction: with 6 and 2 dB, L = 0.5 raises
            // the 2 to 4.
            const double Gl = G[c] + (Gmax - G[c]) * L;
            if (Gl > gr) gr = Gl;
            w[c] = x[c] * Math::PowerOfTen(-Gl / 20.0);
            double ax = std::fabs(x[c]);
            if (ax > 1e12) ax = 1e12;
            double aw = std::fabs(w[c]);
            if (aw > 1e12) aw = 1e12;
            drySum += ax * ax / n;
            wetSum += aw * aw / n;
        }
        dryP = f * dryP + (1 - f) * drySum;
        wetP = f * wetP + (1 - f) * wetSum;
        gateP = q * gateP + (1 - q) * drySum;
        double t = 0;
        // Below these levels the target stays 0, so the correction fades out instead of chasing a
        // ratio of near-silent signals; the test on wetP also protects the division.
        if (gateP > 1e-10 && dryP > 1e-10 && wetP > 1e-12) {
            t = 10 * Math::Log10(dryP / wetP);
            if (t < -12) t = -12;
            if (t > 12) t = 12;
        }
        mdb = f * mdb + (1 - f) * t;
        const double gm = Math::PowerOfTen(mdb * lm / 20.0);
        const double go = Math::PowerOfTen(outDb / 20.0);
        for (int c = 0; c < n; ++c) {
            double y;
            // Exactly zero returns the cleaned input bit for bit, while the state above keeps
            // running.
            if (A == 0) {
                y = x[c];
            } else {
                const double mixed = x[c] + M * (gm * w[c] - x[c]);
                const double processed = go * mixed;
                // The difference signal is the part the reduction removed, taken before gm and go
                // apply.
                const double dl = x[c] - w[c];
                const double aud = processed + D * (dl - processed);
                y = x[c] + A * (aud - x[c]);
            }
            if (!std::isfinite(y)) y = 0;
            out[c] = y;
            if (std::fabs(y) > outPk) outPk = std::fabs(y);
        }
        meters[0] = inPk;
        meters[1] = outPk;
        meters[2] = gr;
    }
};

using RefModel = RefModelWith<OwnMath>;
using LibraryRefModel = RefModelWith<LibraryMath>;

}  // namespace orvane_test
