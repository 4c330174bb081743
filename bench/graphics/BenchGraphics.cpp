// Redraw cost of the software renderer on editor-like loads:
//  - FullFrame: the whole 1400 x 910 editor as it draws itself (background, four screws, title texts,
//    nine knobs with face, pointer, track and value arcs, caption and value, five button plates,
//    the history view with grid, labels and 3 x 399 trace segments, the needle dial): about 50
//    texts and 1300 line segments, at draw scales 0.65, 1 and 1.5 (and 1 on a doubled screen).
//  - HistoryRegion: a redraw clipped to the 914 x 231 history rectangle (background, panel, labels,
//    grid) with 400 trace segments, and with the view's full 3 x 399 segments.
#include "resources/OrvaneResources.h"
#include "ui/Theme.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <memory>

using namespace orvane_ui;

namespace {

constexpr float kPi = 3.14159265358979f;

// Everything one benchmark draws with. The bitmaps are declared after g and are therefore
// destroyed before the graphics object that loaded them.
struct Scene
{
  std::unique_ptr<IGraphics> g;
  IBitmap background, knob, atlas;
};

// Registers the embedded resources before the font and bitmaps are loaded by their resource names.
// The layout stays 1400 x 910 at any scale, so the drawing code below uses the same coordinates
// throughout.
Scene MakeScene(float drawScale, float screenScale)
{
  orvane_resources::RegisterEmbeddedResources();
  Scene s;
  s.g = std::make_unique<IGraphics>(1400, 910, 60, 1.f);
  // These limits are the smallest and largest draw scales that BM_FullFrame asks for, 65 and 150
  // percent.
  s.g->SetScaleConstraints(0.65f, 1.5f);
  s.g->SetScreenScale(screenScale);
  s.g->Resize(1400, 910, drawScale, false);
  s.g->LoadFont(kFontId, orvane_resources::kFontTTF);
  s.background = s.g->LoadBitmap(orvane_resources::kBackgroundPNG);
  s.knob = s.g->LoadBitmap(orvane_resources::kKnobFacePNG);
  s.atlas = s.g->LoadBitmap(orvane_resources::kButtonStatesPNG);
  return s;
}

// Draws one knob around (cx, cy), with every offset derived from the radius r. The position v runs
// from 0 to 1 and is independent of the value text, which is only a label.
void DrawKnob(Scene& s, float cx, float cy, float r, float v, const char* label, const char* value)
{
  IGraphics& g = *s.g;
  // Separates the two sizes DrawEditor uses, 75 and 30, and only affects the text sizes.
  const bool large = r > 50.f;
  DrawShadowedText(g, label, IRECT(cx - r - 45, cy - r - 43, cx + r + 45, cy - r - 9), large ? 24.f : 21.f, kCream,
                   EAlign::Center);
  g.DrawFittedBitmap(s.knob, IRECT(cx - 1.1f * r, cy - 1.1f * r, cx + 1.1f * r, cy + 1.1f * r));
  // Maps v to a 270 degree sweep with 0 pointing straight up: v = 0 gives -135, 0.5 gives 0 and
  // 0.8 gives 81. Since y grows downwards, a point at this angle is cx + R sin, cy - R cos.
  const float a = v * 270.f - 135.f, rad = a * kPi / 180.f;
  g.DrawLine(kCream, cx + 0.65f * (r - 7) * std::sin(rad), cy - 0.65f * (r - 7) * std::cos(rad),
             cx + 0.94f * (r - 7) * std::sin(rad), cy - 0.94f * (r - 7) * std::cos(rad), nullptr, 3.2f);
  // The arcs are layered, so their order matters: a dark 14 wide bed, the 9 wide track inside it,
  // a faint 21 wide glow up to the value, the value arc itself, and a thin highlight 2 units
  // further in. Drawing the bed later would cover the track and the value.
  g.DrawArc(IColor(255, 9, 9, 9), cx, cy, r + 13, -135, 135, nullptr, 14);
  g.DrawArc(IColor(255, 61, 49, 30), cx, cy, r + 13, -135, 135, nullptr, 9);
  g.DrawArc(kAmber.WithAlpha(22), cx, cy, r + 13, -135, a, nullptr, 21);
  g.DrawArc(kAmber, cx, cy, r + 13, -135, a, nullptr, 9);
  g.DrawArc(IColor(150, 255, 225, 150), cx, cy, r + 11, -135, a, nullptr, 1.2f);
  DrawShadowedText(g, value, IRECT(cx - r - 30, cy + r + 19, cx + r + 30, cy + r + 65), large ? 29.f : 24.f, kAmber,
                   EAlign::Center);
}

// Draws the panel, its labels and grid, then the traces. The segments argument limits the line
// count of all three traces together, not of each one.
void DrawHistory(Scene& s, int segments)
{
  IGraphics& g = *s.g;
  g.FillRoundRect(IColor(245, 10, 16, 13), IRECT(56, 137, 970, 368), 14);
  DrawShadowedText(g, "ENVELOPE HISTORY", IRECT(81, 149, 495, 182), 22, kCream, EAlign::Near);
  DrawShadowedText(g, "INPUT", IRECT(550, 149, 670, 182), 22, kCream, EAlign::Center);
  DrawShadowedText(g, "OUTPUT", IRECT(670, 149, 825, 182), 22, kAmber, EAlign::Center);
  DrawShadowedText(g, "GR", IRECT(825, 149, 945, 182), 22, IColor(255, 159, 189, 172), EAlign::Center);
  const char* labels[] = {"0", "-18", "-36"};
  for (int i = 0; i < 3; ++i)
  {
    // Grid lines fall at y = 209, 243.5 and 278 for 0, -18 and -36.
    const float y = 209.f + 34.5f * i;
    g.DrawLine(IColor(255, 49, 58, 48), 125, y, 936, y, nullptr, 1);
    DrawShadowedText(g, labels[i], IRECT(70, y - 10, 113, y + 10), 18, kCream, EAlign::Center);
  }
  DrawShadowedText(g, "dBFS", IRECT(70, 184, 129, 207), 17, kCream, EAlign::Center);
  g.DrawLine(kMuted, 125, 308, 936, 308, nullptr, 1);
  DrawShadowedText(g, "GR 0 / 24 dB", IRECT(70, 306, 180, 332), 16, kCream, EAlign::Center);
  g.DrawText(ThemeText(18, kMuted, EAlign::Near), "-4 s", IRECT(125, 339, 205, 362));
  g.DrawText(ThemeText(18, kMuted, EAlign::Far), "NOW", IRECT(856, 339, 936, 362));
  // Traces: input (4 wide), output (2) and gain reduction (2), one segment per 10 ms record.
  const int records = 400;
  // Places record i by age: 0.01 s per record, a quarter of the width per second, and 811 = 936 -
  // 125 units of plot width. Record 399 sits at 936 and record 0 at about 127, so neighbours are
  // about 2 units apart.
  auto xAt = [](int i) { return 936.f - (399 - i) * 0.01f * 0.25f * 811.f; };
  // A fixed wave instead of live data, so every redraw draws the same lines. The bracket stays
  // between 0.2 and 1, which puts y between 217 and 249 for k = 1.
  auto level = [](int i, float k) { return 209.f + 40.f * k * (0.6f + 0.4f * std::sin(i * 0.05f) * std::sin(i * 0.31f)); };
  int drawn = 0;
  // Each record adds up to three segments, and the limit is checked after each line. With 400,
  // records 1 to 133 use 399 and record 134 adds only its input line, so the traces end near x =
  // 399; with 3 x 399 they reach the right edge.
  for (int i = 1; i < records && drawn < segments; ++i)
  {
    const float x0 = xAt(i - 1), x1 = xAt(i);
    g.DrawLine(kCream, x0, level(i - 1, 1.f), x1, level(i, 1.f), nullptr, 4);
    if (++drawn >= segments) break;
    g.DrawLine(kAmber, x0, level(i - 1, 0.7f), x1, level(i, 0.7f), nullptr, 2);
    if (++drawn >= segments) break;
    // The end value uses the phase of i + 1, which is the start value of the next segment, so the
    // trace is continuous. It stays between y = 308 and 318.
    g.DrawLine(IColor(255, 159, 189, 172), x0, 308 + 10 * std::fabs(std::sin(i * 0.05f)), x1,
               308 + 10 * std::fabs(std::sin(i * 0.05f + 0.05f)), nullptr, 2);
    ++drawn;
  }
}

// Draws the dial from the outside in: nested plates, scale, ticks with numbers, needle and hub.
// The needle and its reading are constants, so each frame costs the same work.
void DrawNeedle(Scene& s)
{
  IGraphics& g = *s.g;
  const IRECT r(990, 137, 1344, 368);
  const IColor ink(255, 49, 39, 28);
  const float cx = r.MW();
  g.FillRoundRect(IColor(255, 9, 12, 10), r, 14);
  g.FillRoundRect(IColor(255, 100, 88, 66), r.GetInset(5), 11);
  g.FillRoundRect(IColor(255, 216, 199, 159), r.GetInset(9), 9);
  g.DrawRoundRect(IColor(255, 28, 27, 22), r.GetInset(11), 8, nullptr, 2);
  g.DrawText(ThemeText(19, ink, EAlign::Center), "GAIN REDUCTION", IRECT(1008, 151, 1326, 179));
  g.DrawArc(ink, cx, 324, 111, -60, 60, nullptr, 1.5f);
  for (float u : {0.f, 1.f, 2.f, 3.f, 5.f, 10.f, 15.f, 20.f})
  {
    // A square-root scale that gives small reductions more room: 0 dB lies at +60 degrees on the
    // right, 5 dB at 0 (60 - 120 x 0.5) and 20 dB at -60 on the left. These ends match the arc
    // drawn above, and the ticks run from radius 103 out to that arc at 111.
    const float th = static_cast<float>((60.0 - 120.0 * std::sqrt(u / 20.0)) * 3.14159265358979 / 180.0);
    g.DrawLine(ink, cx + 103 * std::sin(th), 324 - 103 * std::cos(th), cx + 111 * std::sin(th), 324 - 111 * std::cos(th),
               nullptr, 1.5f);
    char buf[12];
    std::snprintf(buf, sizeof(buf), "%.0f", u);
    const float nx = cx + 130 * std::sin(th), ny = 324 - 130 * std::cos(th);
    g.DrawText(ThemeText(16, ink, EAlign::Center), buf, IRECT(nx - 16, ny - 12, nx + 16, ny + 12));
  }
  g.DrawText(ThemeText(17, ink, EAlign::Center), "dB", IRECT(cx - 35, 250, cx + 35, 274));
  // The translucent shadow, shifted by 2 units, goes under the needle, and the hub circles come
  // last to cover the needle's pivot.
  g.DrawLine(IColor(90, 50, 35, 20), cx + 2, 326, cx + 2 - 60, 326 - 95, nullptr, 3);
  g.DrawLine(IColor(255, 165, 44, 28), cx, 324, cx - 60, 324 - 97, nullptr, 2.2f);
  g.FillCircle(ink, cx, 324, 7);
  g.FillCircle(IColor(255, 125, 103, 68), cx, 324, 3);
  g.DrawText(ThemeText(20, ink, EAlign::Center), "6.4 dB", IRECT(cx - 90, 337, cx + 90, 361));
}

// The background fills the whole 1400 x 910 surface, so this has to run before the other parts of
// the editor are drawn.
void DrawPanel(Scene& s)
{
  IGraphics& g = *s.g;
  g.DrawFittedBitmap(s.background, IRECT(0, 0, 1400, 910));
  for (float x : {44.f, 1352.f})
    for (float y : {50.f, 860.f})
    {
      // Each screw is built from shrinking discs, starting with an offset shadow, so that every
      // larger disc remains visible only as a rim. The slots and the thin highlight go on top.
      g.FillCircle(IColor(190, 0, 0, 0), x + 1, y + 2, 30);
      g.FillCircle(IColor(255, 30, 24, 18), x, y, 29);
      g.FillCircle(IColor(255, 137, 103, 64), x, y, 26);
      g.FillCircle(IColor(255, 76, 57, 38), x, y, 23);
      g.DrawArc(IColor(255, 201, 164, 112), x, y, 25, -135, 45, nullptr, 2);
      g.DrawArc(IColor(255, 22, 20, 17), x, y, 24, 45, 225, nullptr, 2);
      g.DrawLine(IColor(255, 22, 17, 12), x - 8, y - 10, x + 8, y + 10, nullptr, 4);
      g.DrawLine(IColor(255, 22, 17, 12), x - 10, y + 8, x + 10, y - 8, nullptr, 4);
      g.DrawLine(IColor(255, 164, 127, 80), x - 7, y - 10, x + 9, y + 10, nullptr, 1);
    }
  DrawShadowedText(g, "O R V A N E", IRECT(91, 38, 420, 112), 49, kCream, EAlign::Near);
  DrawShadowedText(g, "STEREO BUS COMPRESSOR", IRECT(430, 45, 920, 100), 22, kCream, EAlign::Center);
  DrawShadowedText(g, "ZERO LATENCY / CLEAN + GLUE", IRECT(350, 865, 1050, 899), 17, kAmber, EAlign::Center);
}

// The on flag selects both the plate and the label colour, while hover only reaches the plate.
void DrawButton(Scene& s, const IRECT& r, const char* label, bool on, bool hover)
{
  DrawAtlasPlate(*s.g, s.atlas, r, on, hover, false);
  DrawShadowedText(*s.g, label, r, 24, on ? kAmber : kCream, EAlign::Center);
}

// Draws one complete frame with constant content. The panel comes first because everything else
// lies on top of it.
void DrawEditor(Scene& s)
{
  DrawPanel(s);
  DrawButton(s, IRECT(980, 41, 1128, 105), "CLEAN", true, false);
  DrawButton(s, IRECT(1140, 41, 1288, 105), "GLUE", false, true);
  DrawHistory(s, 3 * 399);
  DrawNeedle(s);
  const char* big[] = {"THRESHOLD", "RATIO", "ATTACK", "RELEASE"};
  const char* bigV[] = {"-18.0 dB", "4.0 :1", "10.0 ms", "250 ms"};
  // Centres run from x = 224 to 1175 in steps of 317, and the positions 0.2 to 0.8 turn the
  // pointers to -81, -27, 27 and 81 degrees, so the value arcs differ in length.
  for (int i = 0; i < 4; ++i) DrawKnob(s, 224.f + 317.f * i, 516.f, 75.f, 0.2f + 0.2f * i, big[i], bigV[i]);
  const char* small[] = {"KNEE", "DETECTOR HPF", "STEREO LINK", "MIX", "OUTPUT"};
  const char* smallV[] = {"6.0 dB", "80 Hz", "100 %", "100 %", "0.0 dB"};
  for (int i = 0; i < 5; ++i) DrawKnob(s, 190.f + 255.f * i, 731.f, 30.f, 0.1f + 0.2f * i, small[i], smallV[i]);
  DrawButton(s, IRECT(77, 814, 295, 872), "ACTIVE", true, false);
  DrawButton(s, IRECT(578, 814, 822, 872), "DELTA", false, false);
  DrawButton(s, IRECT(1083, 814, 1323, 872), "LEVEL MATCH", false, false);
  // Three parallel 45 degree strokes in the bottom right corner: d = 5 runs from (1391, 907) to
  // (1397, 901), and a larger d gives a longer stroke.
  for (float d : {5.f, 10.f, 15.f}) s.g->DrawLine(kMuted, 1400 - d - 4, 907, 1397, 910 - d - 4, nullptr, 1.4f);
}

void BM_FullFrame(benchmark::State& state)
{
  // Benchmark arguments are integers, so the draw scale is passed in percent: 150 becomes 1.5.
  const float drawScale = static_cast<float>(state.range(0)) / 100.f;
  const float screenScale = static_cast<float>(state.range(1));
  Scene s = MakeScene(drawScale, screenScale);
  DrawEditor(s); // fills the resampling and glyph caches, as the editor's first frame does
  for (auto _ : state)
  {
    DrawEditor(s);
    benchmark::DoNotOptimize(s.g->GetCanvas().pixels);
  }
  // The pixel dimensions depend on the scales, so this count lets times from different arguments
  // be related to the area drawn.
  state.counters["px"] = static_cast<double>(s.g->PixelWidth()) * s.g->PixelHeight();
}
BENCHMARK(BM_FullFrame)->Args({100, 1})->Args({150, 1})->Args({65, 1})->Args({100, 2})->Unit(benchmark::kMillisecond);

// Times a partial redraw. The background is still drawn to its full rectangle, so it keeps the
// size it has in a full frame, and the clip limits the result to the history panel.
void BM_HistoryRegion(benchmark::State& state)
{
  const int segments = static_cast<int>(state.range(0));
  Scene s = MakeScene(1.f, 1.f);
  auto draw = [&] {
    s.g->PathClipRegion(IRECT(56, 137, 970, 368));
    s.g->DrawFittedBitmap(s.background, IRECT(0, 0, 1400, 910));
    DrawHistory(s, segments);
    // The call without a rectangle ends the clip set at the start of draw, so each pass begins
    // from the same state.
    s.g->PathClipRegion();
  };
  // An untimed first pass, so the loop measures repeated redraws and not first-use work.
  draw();
  for (auto _ : state)
  {
    draw();
    benchmark::DoNotOptimize(s.g->GetCanvas().pixels);
  }
}
BENCHMARK(BM_HistoryRegion)->Arg(400)->Arg(3 * 399)->Unit(benchmark::kMillisecond);

// Creates a new scene in every iteration with the timer paused, so loading the font and bitmaps is
// not counted and DrawEditor is timed as the first frame drawn with that graphics object.
void BM_FirstFrameWithEmptyCaches(benchmark::State& state)
{
  for (auto _ : state)
  {
    state.PauseTiming();
    Scene s = MakeScene(1.f, 1.f);
    state.ResumeTiming();
    DrawEditor(s);
    benchmark::DoNotOptimize(s.g->GetCanvas().pixels);
  }
}
// The fixed count bounds the number of untimed scene set-ups, which the library's time-based
// choice of iterations would not take into account.
BENCHMARK(BM_FirstFrameWithEmptyCaches)->Iterations(5)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
