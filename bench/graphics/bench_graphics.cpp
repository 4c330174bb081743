// Redraw cost of the editor's controls, drawn by their own classes from the embedded artwork:
//  - FullFrame: every control of the editor drawn once (panel, four buttons, the history view with
//    a full four-second history, the needle, nine knobs, delta, grip), at draw scales 1, 0.65 and
//    1.5, and 1 on a doubled screen. Goal at scale 1: 4 ms.
//  - NeedleAndHistoryFrame: one display frame of a running editor in which only the needle and the
//    history changed: the history moves by two records, the needle gets a new target, and the
//    surface redraws their two rectangles. Goals: 0.4 ms at scale 1, 0.8 ms on a doubled screen.
//  - FirstFrameWithEmptyCaches: the first frame of a new editor (resampling and glyph caches empty).
#include "plugin/Parameters.h"
#include "tools/control-scene/ControlScene.h"

#include <benchmark/benchmark.h>

#include <cstring>

using iplug::igraphics::IGraphics;
using orvane_scene::ControlScene;

namespace {

void Prepare(ControlScene& s) {
    s.FillHistory(400, 48000 * 60, 0.0);
    s.StepNeedle(6.0, true, 1.0);
}

void BM_FullFrame(benchmark::State& state) {
    ControlScene s(static_cast<float>(state.range(0)) / 100.f, static_cast<float>(state.range(1)));
    Prepare(s);
    s.Graphics().DrawAll();  // fills the resampling and glyph caches, as the editor's first frame does
    for (auto _ : state) {
        s.Graphics().DrawAll();
        benchmark::DoNotOptimize(s.Graphics().GetCanvas().pixels);
    }
    state.counters["px"] = static_cast<double>(s.Graphics().PixelWidth()) * s.Graphics().PixelHeight();
}
BENCHMARK(BM_FullFrame)->Args({100, 1})->Args({65, 1})->Args({150, 1})->Args({100, 2})->Unit(benchmark::kMillisecond);

void BM_NeedleAndHistoryFrame(benchmark::State& state) {
    ControlScene s(static_cast<float>(state.range(0)) / 100.f, static_cast<float>(state.range(1)));
    Prepare(s);
    IGraphics& g = s.Graphics();
    g.DrawAll();
    uint64_t newest = 48000 * 60;
    double phase = 0.0;
    int tick = 0;
    for (auto _ : state) {
        // What an idle tick does: two new records, a redraw request for the view, a needle update.
        newest += 960;
        phase += 2.0;
        s.FillHistory(400, newest, phase);
        s.historyView->SetDirty(false);
        s.StepNeedle(4.0 + (tick++ % 7), true, 0.02);
        g.Draw();
        benchmark::DoNotOptimize(g.GetCanvas().pixels);
    }
}
BENCHMARK(BM_NeedleAndHistoryFrame)
    ->Args({100, 1})
    ->Args({65, 1})
    ->Args({150, 1})
    ->Args({100, 2})
    ->Unit(benchmark::kMillisecond);

void BM_FirstFrameWithEmptyCaches(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        ControlScene s(1.f);
        Prepare(s);
        state.ResumeTiming();
        s.Graphics().DrawAll();
        benchmark::DoNotOptimize(s.Graphics().GetCanvas().pixels);
    }
}
BENCHMARK(BM_FirstFrameWithEmptyCaches)->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
