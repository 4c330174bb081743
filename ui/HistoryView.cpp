/*
 * Plots meter records as line segments, with x taken from the distance in samples and y from a
 * decibel scale. DrawStatic paints the panel, grid and captions. DrawDynamic walks the history
 * from oldest to newest, converts neighbouring records through XFor, LevelY and GainReductionY,
 * gathers the segments of each trace in member vectors and draws each vector in one call. The grid
 * lines repeat the arithmetic of the scale functions, so the two must change together.
 */
#include "ui/HistoryView.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace orvane_ui {

namespace {

const IColor kBackground(245, 10, 16, 13);
const IColor kGrid(255, 49, 58, 48);
const IColor kGainReduction(255, 159, 189, 172);

}  // namespace

HistoryView::HistoryView(const IRECT& bounds, const orvane::MeterHistory* history)
    : IControl(bounds, iplug::igraphics::kNoParameter), history(history) {
    SetIgnoreMouse(true);
}

// Four seconds span the plot's 811 units: at 48 kHz a record 48000 samples old is 1 s back, at 936
// - 0.25 * 811 = 733.25. sampleIndex must not exceed newestIndex, or the unsigned difference
// wraps.
float HistoryView::XFor(uint64_t newestIndex, uint64_t sampleIndex, double sampleRate) {
    const double seconds = static_cast<double>(newestIndex - sampleIndex) / sampleRate;
    return kPlotRight - static_cast<float>(seconds * 0.25) * 811.f;
}

// The floor of 1e-12 keeps the logarithm finite for silence. A peak of 0.5 is about -6 dB and
// lands near 220.5; -36 dB and below sit on 278.
float HistoryView::LevelY(double peak) {
    const double db = std::clamp(20.0 * std::log10(std::max(peak, 1e-12)), -36.0, 0.0);
    return static_cast<float>(209.0 - (db / 36.0) * 69.0);
}

float HistoryView::GainReductionY(double db) {
    // std::clamp would let NaN through, so it is caught first. 12 dB gives 308 + 12.5 = 320.5.
    const double gr = std::isnan(db) ? 0.0 : std::clamp(db, 0.0, 24.0);
    return static_cast<float>(308.0 + (gr / 24.0) * 25.0);
}

void HistoryView::Draw(IGraphics& g) {
    DrawStatic(g);
    DrawDynamic(g);
}

void HistoryView::DrawStatic(IGraphics& g) {
    g.FillRoundRect(kBackground, rect, 14.f);
    DrawShadowedText(g, "ENVELOPE HISTORY", IRECT(81, 149, 495, 182), 22.f, kCream, EAlign::Near);
    DrawShadowedText(g, "INPUT", IRECT(550, 149, 670, 182), 22.f, kCream, EAlign::Center);
    DrawShadowedText(g, "OUTPUT", IRECT(670, 149, 825, 182), 22.f, kAmber, EAlign::Center);
    DrawShadowedText(g, "GR", IRECT(825, 149, 945, 182), 22.f, kGainReduction, EAlign::Center);
    for (int d : {0, -18, -36}) {
        const float y = 209.f - (static_cast<float>(d) / 36.f) * 69.f;
        g.DrawLine(kGrid, kPlotLeft, y, kPlotRight, y, 1.f);
        char label[20];
        std::snprintf(label, sizeof label, "%d", d);
        DrawShadowedText(g, label, IRECT(70, y - 10.f, 113, y + 10.f), 18.f, kCream, EAlign::Center);
    }
    DrawShadowedText(g, "dBFS", LevelUnitRect(), 17.f, kCream, EAlign::Center);
    g.DrawLine(kMuted, kPlotLeft, 308.f, kPlotRight, 308.f, 1.f);
    // Under the plot, between the time marks: the gain-reduction trace can reach every row of its band.
    DrawShadowedText(g, "GR 0 / 24 dB", GainReductionCaptionRect(), 16.f, kCream, EAlign::Center);
    g.DrawText(ThemeText(18.f, kMuted, EAlign::Near), "-4 s", IRECT(125, 339, 205, 362));
    g.DrawText(ThemeText(18.f, kMuted, EAlign::Far), "NOW", IRECT(856, 339, 936, 362));
}

void HistoryView::DrawDynamic(IGraphics& g) {
    if (!history) return;
    // Clamping keeps the indices into records below kCapacity whatever count holds.
    auto count = [this] { return std::clamp<int32_t>(history->count, 0, orvane::MeterHistory::kCapacity); };
    if (count() < 2) return;
    const uint64_t newest = history->records[count() - 1].sampleIndex;
    // Each trace is filled at once from its segments; the overs' stretches on the top line likewise.
    for (auto* t : {&input, &output, &gainReduction, &inputOver, &outputOver}) t->clear();
    const auto add = [](std::vector<float>& t, float x0, float y0, float x1, float y1) {
        t.insert(t.end(), {x0, y0, x1, y1});
    };
    // A record's heights serve the segment that ends at it and the one that starts at it.
    float inA = 0.f, outA = 0.f, grA = 0.f;
    bool haveA = false;
    for (int i = 1; i < count(); ++i) {
        const orvane::MeterSnapshot& a = history->records[i - 1];
        const orvane::MeterSnapshot& b = history->records[i];
        const float x0 = XFor(newest, a.sampleIndex, a.sampleRate);
        const float x1 = XFor(newest, b.sampleIndex, b.sampleRate);
        // Also skips positions that are not numbers (a record without a valid rate).
        if (!(x0 >= kPlotLeft) || !std::isfinite(x1)) {
            // A segment that starts left of the plot is dropped whole, not cut at the edge. The
            // next one starts at b, whose heights have not been worked out yet, so it must compute
            // them itself.
            haveA = false;
            continue;
        }
        if (!haveA) {
            inA = LevelY(a.inputPeak);
            outA = LevelY(a.outputPeak);
            grA = GainReductionY(a.gainReductionDb);
        }
        const float inB = LevelY(b.inputPeak), outB = LevelY(b.outputPeak);
        const float grB = GainReductionY(b.gainReductionDb);
        add(input, x0, inA, x1, inB);
        add(output, x0, outA, x1, outB);
        add(gainReduction, x0, grA, x1, grB);
        // Over 0 dBFS the level scale ends: the stretch on its top line turns the warning colour.
        if (a.inputPeak > 1.0 || b.inputPeak > 1.0) add(inputOver, x0, kOverY, x1, kOverY);
        if (a.outputPeak > 1.0 || b.outputPeak > 1.0) add(outputOver, x0, kOverY, x1, kOverY);
        inA = inB;
        outA = outB;
        grA = grB;
        haveA = true;
    }
    // Each segment takes four floats: x0, y0, x1, y1.
    const auto lines = [](const std::vector<float>& t) { return static_cast<int>(t.size() / 4); };
    // The output trace is thinner and drawn over the input, so where the two coincide the input
    // still shows at its edges. The overs come last to cover the traces on the top line.
    g.DrawLines(kCream, input.data(), lines(input), 4.f);
    g.DrawLines(kAmber, output.data(), lines(output), 2.f);
    g.DrawLines(kGainReduction, gainReduction.data(), lines(gainReduction), 2.f);
    g.DrawLines(kWarning, inputOver.data(), lines(inputOver), 4.f);
    g.DrawLines(kWarning, outputOver.data(), lines(outputOver), 2.f);
}

}  // namespace orvane_ui
