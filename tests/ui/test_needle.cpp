// Gain-reduction needle: its ballistics on its own clock, and where the needle points.
#include "control_fixture.h"

using namespace orvane_test;

namespace {

constexpr int64_t kSecond = 1000000000;
const IColor kNeedleRed(255, 165, 44, 28);

struct NeedleFixture : EditorFixture {
    explicit NeedleFixture(float scale = 1.f) : EditorFixture(scale) {
        // Member initialisers run before this body, so the clock already reads 5 s when the needle
        // is built.
        needle = Attach(new GRNeedle(IRECT(990, 137, 1344, 368), [this] { return clockNs; }), 102);
    }
    /// Advances the needle's clock by dt seconds and runs one idle update.
    void Step(double target, bool newData, double dt, bool empty = false, uint64_t epoch = 0, uint64_t stamp = 0) {
        // The clock moves before the update because the needle takes its time from it; a negative
        // dt turns it back.
        clockNs += static_cast<int64_t>(dt * static_cast<double>(kSecond));
        needle->UpdateNeedle(target, newData, empty, epoch, stamp);
    }

    int64_t clockNs = 5 * kSecond;
    GRNeedle* needle;
};

TEST(GRNeedle, BallisticsRiseFallAndSinkWithoutData) {
    // The steps share one needle, so each starts from the reading before it. The fourth crosses
    // the 0.25 s limit: 0.10 s have already passed without data, so 0.15 s still follow the
    // target, 6 - 0.3529 * e^(-0.15/0.12) = 5.8989, and the other 0.15 s sink, 5.8989 *
    // e^(-0.15/0.3) = 3.5779.
    const struct {
        double target;
        bool newData;
        double dt;
        double expected;
    } steps[] = {
        {6, true, 0.12, 3.792723352971346},  // rising, 0.12 s: 63 % of the way
        {6, true, 0.12, 5.187988300580324},
        {6, false, 0.10, 5.647101170145421},   // no new data: keeps following for 0.25 s ...
        {6, false, 0.30, 3.5778593369729226},  // ... then sinks toward 0 with 0.3 s
        {6, false, 0.50, 0.6757703391387601},
        {2, true, 0.30, 1.8913006101104792},  // new data: rising again
        {0, true, 0.30, 0.695770611534651},   // falling, 0.3 s
        {0, false, 5.0, 0.0},                 // below 0.001 dB snaps to 0
    };
    NeedleFixture f;
    for (const auto& s : steps) {
        f.Step(s.target, s.newData, s.dt);
        EXPECT_NEAR(f.needle->GetDisplayDb(), s.expected, 1e-9) << "target " << s.target << " dt " << s.dt;
    }
}

TEST(GRNeedle, SettlesOnASteadyTargetAndClampsOddTargets) {
    const struct {
        double target;
        double settled;
    } cases[] = {{6, 6}, {150, 120}, {-4, 0}, {NAN, 0}, {INFINITY, 0}, {-INFINITY, 0}};
    for (const auto& c : cases) {
        NeedleFixture f;
        f.Step(3, true, 1.0);
        // 200 steps of 0.02 s make 4 s. Falling from 3 with 0.3 s, that leaves about 5e-6, more
        // than the tolerance, so the cases that settle at 0 also need the snap below 0.001 dB.
        for (int i = 0; i < 200; ++i) f.Step(c.target, true, 0.02);
        EXPECT_NEAR(f.needle->GetDisplayDb(), c.settled, 1e-6) << c.target;
    }
}

TEST(GRNeedle, DropsToZeroAtOnceOnAnEmptyHistoryANewEpochOrANewStamp) {
    // Each case changes one argument from the first step's (false, 0, 0), so the three triggers
    // are tested apart.
    const struct {
        bool empty;
        uint64_t epoch, stamp;
    } cases[] = {{true, 0, 0}, {false, 1, 0}, {false, 0, 7}};
    for (const auto& c : cases) {
        NeedleFixture f;
        f.Step(10, true, 1.0);
        ASSERT_GT(f.needle->GetDisplayDb(), 9.9);
        f.Step(10, true, 0.02, c.empty, c.epoch, c.stamp);
        EXPECT_EQ(f.needle->GetDisplayDb(), 0.0);
        // The next tick measures its interval from this one.
        f.Step(10, true, 0.12, false, c.epoch, c.stamp);
        // Over 0.12 s the needle reaches 6.32; had the drop not recorded the time, the interval
        // would be 0.14 s and the reading 6.89.
        EXPECT_NEAR(f.needle->GetDisplayDb(), 10 * (1 - std::exp(-1.0)), 1e-9);
    }
}

TEST(GRNeedle, LongPauseSinksOrLandsOnNewDataAndABackwardClockCountsAsNoTime) {
    NeedleFixture f;
    f.Step(12, true, 1.0);
    f.Step(12, false, 8.0);
    EXPECT_EQ(f.needle->GetDisplayDb(), 0.0);
    f.Step(12, true, 8.0);
    EXPECT_NEAR(f.needle->GetDisplayDb(), 12.0, 1e-9);
    f.Step(0, true, -3.0);
    EXPECT_NEAR(f.needle->GetDisplayDb(), 12.0, 1e-9);
}

TEST(GRNeedle, AngleFollowsTheSquareRootScale) {
    // The angle is 60 - 120 * sqrt(dB / 20) degrees, with the level held to 0..20: 5 dB gives 60 -
    // 120 * 0.5 = 0, upright.
    const double angles[][2] = {{0, 60},       {1, 33.167},   {2, 22.053}, {3, 13.524}, {5, 0},
                                {10, -24.853}, {15, -43.923}, {20, -60},   {50, -60},   {-1, 60}};
    for (const auto& a : angles) EXPECT_NEAR(GRNeedle::AngleFor(a[0]), a[1], 1e-3) << a[0];
}

TEST(GRNeedle, NeedlePointsAtZeroFiveAndTwentyDecibels) {
    const double levels[] = {0, 5, 20};
    for (float scale : {0.65f, 1.f, 1.5f})
        for (double db : levels) {
            NeedleFixture f(scale);
            f.Step(db, true, 10.0);
            f.Render();
            for (double other : levels) {
                // Angles run clockwise from upright and y grows downward, hence sine for x and
                // minus cosine for y.
                const double a = GRNeedle::AngleFor(other) * 3.14159265358979 / 180.0;
                const float x = 1167.f + 85.f * static_cast<float>(std::sin(a));
                const float y = 324.f - 85.f * static_cast<float>(std::cos(a));
                // Red must show at the level's own probe and be absent at the other two.
                EXPECT_EQ(other == db, ColourNear(*f.g, x, y, kNeedleRed, 30))
                    << db << " dB, probe " << other << " dB, scale " << scale;
            }
            // The dial face around it.
            EXPECT_TRUE(PixelIs(*f.g, 1010, 300, IColor(255, 216, 199, 159), 2));
        }
}

}  // namespace
