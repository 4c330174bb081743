// The kernels against MPFR's correctly rounded results: within one ulp on random inputs over the
// ranges the compressor feeds them and over their whole ranges, and the C standard's answers (by way
// of MPFR's, which follow it) for every special input.

#include <gtest/gtest.h>
#include <mpfr.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

#include "dsp/CommonLogarithms.h"
#include "dsp/Exponentials.h"
#include "kernel_accuracy.h"
#include "kernel_samples.h"

namespace {

using orvane_test::EKernel;

// Ties a kernel under test to the tag that picks its reference function and its input generator,
// so a row whose tag and function disagree compares two different functions.
struct Case {
    const char* name;
    EKernel kernel;
    double (*ours)(double);
};

const Case kCases[] = {
    {"PowerOfTen", EKernel::PowerOfTen, orvane::PowerOfTen},
    {"Exponential", EKernel::Exponential, orvane::Exponential},
    {"CommonLogarithm", EKernel::CommonLogarithm, orvane::CommonLogarithm},
};

// Evaluates each input twice, once with the kernel and once with the reference, and measures the
// distance in units in the last place, so one tolerance serves results of any magnitude.
void ExpectWithinOneUlp(const Case& c, const std::vector<double>& inputs) {
    orvane_test::CorrectlyRounded reference;
    int failures = 0;
    for (double x : inputs) {
        const double got = c.ours(x);
        const double want = reference(c.kernel, x);
        // The count goes up only when the distance exceeds one ulp, because && skips the increment
        // otherwise. The first five misses are printed with exact hexfloat digits; later ones are
        // only counted.
        if (orvane_test::UlpsApart(got, want) > 1 && failures++ < 5)
            ADD_FAILURE() << c.name << "(" << std::hexfloat << x << ") = " << got << ", correctly rounded " << want;
    }
    EXPECT_EQ(failures, 0) << c.name;
}

TEST(KernelAccuracy, RandomInputsWithinOneUlp) {
    for (const Case& c : kCases) ExpectWithinOneUlp(c, orvane_test::RandomInputs(c.kernel, 400'000, 20261221));
}

TEST(KernelAccuracy, EdgeInputsWithinOneUlp) {
    for (const Case& c : kCases) ExpectWithinOneUlp(c, orvane_test::EdgeInputs(c.kernel));
}

// Where the C standard gives an exact answer, the kernels give it exactly.
TEST(KernelAccuracy, SpecialInputsAnsweredAsTheCStandardAnswers) {
    using orvane_test::kInf;
    using orvane_test::kNaN;
    struct Special {
        double (*kernel)(double);
        double x, want;
    };
    // The finite limits lie just outside the double range: e^710 is about 2.2e308, above the
    // largest double (about 1.8e308), and e^-746 is below half the smallest subnormal, so it
    // rounds to zero. At 5e-324 the exponential differs from 1 by far less than half an ulp.
    const Special specials[] = {
        {orvane::PowerOfTen, 0.0, 1.0},          {orvane::PowerOfTen, -0.0, 1.0},
        {orvane::PowerOfTen, kInf, kInf},        {orvane::PowerOfTen, -kInf, 0.0},
        {orvane::PowerOfTen, 400.0, kInf},       {orvane::PowerOfTen, -400.0, 0.0},
        {orvane::PowerOfTen, 1.0, 10.0},         {orvane::PowerOfTen, 22.0, 1e22},
        {orvane::PowerOfTen, -1.0, 0.1},         {orvane::Exponential, 0.0, 1.0},
        {orvane::Exponential, -0.0, 1.0},        {orvane::Exponential, kInf, kInf},
        {orvane::Exponential, -kInf, 0.0},       {orvane::Exponential, 710.0, kInf},
        {orvane::Exponential, -746.0, 0.0},      {orvane::Exponential, 5e-324, 1.0},
        {orvane::Exponential, -5e-324, 1.0},     {orvane::CommonLogarithm, 1.0, 0.0},
        {orvane::CommonLogarithm, 0.0, -kInf},   {orvane::CommonLogarithm, -0.0, -kInf},
        {orvane::CommonLogarithm, kInf, kInf},   {orvane::CommonLogarithm, 10.0, 1.0},
        {orvane::CommonLogarithm, 1e-30, -30.0}, {orvane::CommonLogarithm, 5e-324, -0x1.434e6420f4374p+8},
    };
    for (const Special& s : specials) {
        const double got = s.kernel(s.x);
        // Comparing bits tells 0.0 from -0.0, which == would not, so the logarithm of 1 must be
        // positive zero.
        EXPECT_EQ(std::bit_cast<uint64_t>(got), std::bit_cast<uint64_t>(s.want)) << s.x << " -> " << got;
    }
    // NaNs can differ in sign and payload, so these are tested with isnan and kept out of the
    // bitwise table.
    for (double x : {-1.0, -5e-324, -kInf, kNaN}) EXPECT_TRUE(std::isnan(orvane::CommonLogarithm(x))) << x;
    EXPECT_TRUE(std::isnan(orvane::PowerOfTen(kNaN)));
    EXPECT_TRUE(std::isnan(orvane::Exponential(kNaN)));
    EXPECT_FALSE(std::signbit(orvane::PowerOfTen(-kInf)));
    EXPECT_FALSE(std::signbit(orvane::Exponential(-kInf)));
}

}  // namespace
