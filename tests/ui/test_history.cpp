// Envelope history view: traces at their scales and positions by sample index, old segments skipped.
#include "control_fixture.h"

using namespace orvane_test;

namespace {

const IColor kGainReductionColour(255, 159, 189, 172);
const IColor kBackground(255, 10, 16, 13);

// Records every 10 ms at 48 kHz, the newest at sample 10 000 000, with constant levels.
void Fill(orvane::MeterHistory& h, int n, double input, double output, double gr, uint64_t period = 480) {
    h.count = n;
    for (int i = 0; i < n; ++i) {
        orvane::MeterSnapshot& s = h.records[i];
        s = {};
        s.sampleIndex = 10000000 - static_cast<uint64_t>(n - 1 - i) * period;
        s.sampleRate = 48000.0;
        s.inputPeak = input;
        s.outputPeak = output;
        s.gainReductionDb = gr;
    }
}

struct HistoryFixture : EditorFixture {
    explicit HistoryFixture(float scale = 1.f) : EditorFixture(scale) {
        view = Attach(new HistoryView(IRECT(56, 137, 970, 368), &history), 100);
    }
    orvane::MeterHistory history;
    HistoryView* view;
};

TEST(HistoryView, ScalesMapLevelsAndGainReduction) {
    const double levels[][2] = {{1.0, 209}, {4.0, 209}, {0.125, 243.5 + 0.065}, {0.0, 278}, {1e-20, 278}};
    for (const auto& l : levels) EXPECT_NEAR(HistoryView::LevelY(l[0]), l[1], 0.1) << l[0];
    const double grs[][2] = {{0, 308}, {12, 320.5}, {24, 333}, {40, 333}, {-3, 308}};
    for (const auto& g : grs) EXPECT_NEAR(HistoryView::GainReductionY(g[0]), g[1], 1e-4) << g[0];
    EXPECT_FLOAT_EQ(HistoryView::XFor(48000 * 4, 48000 * 4, 48000), 936.f);
    EXPECT_FLOAT_EQ(HistoryView::XFor(48000 * 4, 0, 48000), 125.f);
    EXPECT_FLOAT_EQ(HistoryView::XFor(96000, 48000, 48000), 936.f - 202.75f);
}

TEST(HistoryView, TracesLieOnTheirScalesAtEveryDrawScale) {
    const struct {
        double input, output, gr;
    } cases[] = {{1.0, 0.125, 12},
                 {0.0, 2.0, 30},
                 {0.25118864315095801, 0.25118864315095801, 0}};  // the last at -12 dBFS, y = 232
    for (float scale : {0.65f, 1.f, 1.5f})
        for (const auto& c : cases) {
            HistoryFixture f(scale);
            Fill(f.history, 400, c.input, c.output, c.gr);
            f.Render();
            const float yIn = HistoryView::LevelY(c.input), yOut = HistoryView::LevelY(c.output);
            const float yGr = HistoryView::GainReductionY(c.gr);
            // Mid-segment, away from the joints of consecutive segments.
            const float xProbe = 936.f - 116.5f * 2.0275f;
            // Where input and output coincide, the thinner output lies on top, the input beside it.
            // An over lies on the 0 dBFS line in the warning colour.
            EXPECT_TRUE(ColourNear(*f.g, xProbe, yOut, c.output > 1.0 ? kWarning : kAmber)) << "scale " << scale;
            // (The input's visible band is one unit wide: a whole pixel row only from scale 1 up.)
            if (scale >= 1.f) {
                EXPECT_TRUE(ColourNear(*f.g, xProbe, yIn + 1.5f, kCream, 45, 0)) << "scale " << scale;
            }
            EXPECT_TRUE(ColourNear(*f.g, xProbe, yGr, kGainReductionColour)) << "scale " << scale;
            // Nothing of the traces away from their lines.
            EXPECT_FALSE(ColourNear(*f.g, xProbe, yOut + 6.f, kAmber)) << "scale " << scale;
            EXPECT_FALSE(ColourNear(*f.g, xProbe, yGr - 6.f, kGainReductionColour)) << "scale " << scale;
        }
}

TEST(HistoryView, OversAreMarkedOnTheTopLineOnlyWhereTheyAre) {
    for (float scale : {0.65f, 1.f, 2.f}) {
        HistoryFixture f(scale);
        // The first two seconds at exactly 0 dBFS, the last two 6 dB over.
        Fill(f.history, 400, 1.0, 1.0, 0);
        for (int i = 200; i < 400; ++i) f.history.records[i].inputPeak = f.history.records[i].outputPeak = 2.0;
        f.Render();
        EXPECT_TRUE(ColourNear(*f.g, 800, HistoryView::kOverY, kWarning)) << "scale " << scale;
        EXPECT_TRUE(ColourNear(*f.g, 300, HistoryView::kOverY, kAmber)) << "scale " << scale;
        EXPECT_FALSE(ColourNear(*f.g, 800, HistoryView::kOverY + 6.f, kWarning)) << "the scale is unchanged";
    }
}

TEST(HistoryView, NewestRecordIsAtNowAndRecordsArePlacedBySampleIndex) {
    HistoryFixture f;
    // Two records 2 s apart: one segment from x = 530.5 to 936.
    Fill(f.history, 2, 1.0, 1e-9, 0, 96000);
    f.Render();
    EXPECT_TRUE(PixelIs(*f.g, 540, 209.5f, kCream));
    EXPECT_TRUE(PixelIs(*f.g, 930, 209.5f, kCream));
    EXPECT_TRUE(PixelIs(*f.g, 520, 210.5f, kBackground, 10));
}

TEST(HistoryView, SegmentsStartingMoreThanFourSecondsAgoAreSkippedWhole) {
    HistoryFixture f;
    // 40 records every 150 ms: the oldest lie 5.85 s back. The segment from 4.05 s to 3.9 s ago
    // would cross the left edge of the plot; it is not drawn at all.
    Fill(f.history, 40, 1.0, 1e-9, 0, 7200);
    f.Render();
    const float xCrossing = HistoryView::XFor(10000000, 10000000 - 26 * 7200, 48000);  // 3.9 s back
    ASSERT_GT(xCrossing, 125.f);
    ASSERT_LT(xCrossing, 150.f);
    EXPECT_TRUE(PixelIs(*f.g, xCrossing + 3.f, 210.5f, kCream));
    EXPECT_TRUE(PixelIs(*f.g, xCrossing - 3.f, 210.5f, kBackground, 10));
    EXPECT_TRUE(PixelIs(*f.g, 118, 210.5f, kBackground, 10));
}

TEST(HistoryView, FewerThanTwoRecordsOrBadRatesDrawNoTrace) {
    for (int n : {0, 1}) {
        HistoryFixture f;
        Fill(f.history, n, 1.0, 1.0, 24);
        f.Render();
        EXPECT_TRUE(PixelIs(*f.g, 700, 213, kBackground, 10)) << n;
        EXPECT_TRUE(PixelIs(*f.g, 700, 333, kBackground, 10)) << n;
    }
    HistoryFixture bad;
    Fill(bad.history, 400, 1.0, 1.0, 24);
    for (int i = 0; i < 399; ++i) bad.history.records[i].sampleRate = (i % 2) ? 0.0 : NAN;
    bad.history.count = 500;  // more than the block holds: read as full
    bad.Render();
    EXPECT_TRUE(bad.view->GetIgnoreMouse());
    EXPECT_EQ(bad.g->GetMouseControl(500, 250), nullptr);
}

}  // namespace
