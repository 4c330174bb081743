// orvane-theme-sheet OUT.png: renders every element of the editor theme (the texts of each size in
// their colours, the four button plates, the knob face at both knob sizes with its arcs and
// pointer, lines and arcs) on the editor background at draw scales 0.65, 1 and 1.5, stacked in one
// PNG. Uses only the embedded resources, as the editor does.
#include "resources/OrvaneResources.h"
#include "ui/Theme.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

using namespace orvane_ui;
using iplug::igraphics::raster::Canvas;

namespace {

constexpr float kPi = 3.14159265358979f;

struct Assets
{
  IBitmap background, knob, atlas;
};

// A knob as the editor draws it: caption, face, pointer, track, value arc and value text.
void DrawKnobPreview(IGraphics& g, const Assets& a, float cx, float cy, float r, float v, const char* label,
                     const char* value)
{
  const bool large = r > 50.f;
  DrawShadowedText(g, label, IRECT(cx - r - 45, cy - r - 43, cx + r + 45, cy - r - 9), large ? 24.f : 21.f, kCream,
                   EAlign::Center);
  g.DrawFittedBitmap(a.knob, IRECT(cx - 1.1f * r, cy - 1.1f * r, cx + 1.1f * r, cy + 1.1f * r));
  const float angle = v * 270.f - 135.f;
  const float rad = angle * kPi / 180.f;
  const float p0 = 0.65f * (r - 7.f), p1 = 0.94f * (r - 7.f);
  g.DrawLine(kCream, cx + p0 * std::sin(rad), cy - p0 * std::cos(rad), cx + p1 * std::sin(rad), cy - p1 * std::cos(rad),
             nullptr, 3.2f);
  g.DrawArc(IColor(255, 9, 9, 9), cx, cy, r + 13.f, -135.f, 135.f, nullptr, 14.f);
  g.DrawArc(IColor(255, 61, 49, 30), cx, cy, r + 13.f, -135.f, 135.f, nullptr, 9.f);
  if (v > 0.0001f)
  {
    g.DrawArc(kAmber.WithAlpha(22), cx, cy, r + 13.f, -135.f, angle, nullptr, 21.f);
    g.DrawArc(kAmber, cx, cy, r + 13.f, -135.f, angle, nullptr, 9.f);
    g.DrawArc(IColor(150, 255, 225, 150), cx, cy, r + 11.f, -135.f, angle, nullptr, 1.2f);
  }
  DrawShadowedText(g, value, IRECT(cx - r - 30, cy + r + 19, cx + r + 30, cy + r + 65), large ? 29.f : 24.f, kAmber,
                   EAlign::Center);
}

void DrawScrew(IGraphics& g, float x, float y)
{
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

// The gain-reduction dial's lines and arcs in ink on parchment.
void DrawDialPreview(IGraphics& g, const IRECT& r, float db)
{
  const IColor ink(255, 49, 39, 28);
  const float cx = r.MW();
  const float pivotY = r.T + 187.f;
  g.FillRoundRect(IColor(255, 9, 12, 10), r, 14);
  g.FillRoundRect(IColor(255, 100, 88, 66), r.GetInset(5), 11);
  g.FillRoundRect(IColor(255, 216, 199, 159), r.GetInset(9), 9);
  g.DrawRoundRect(IColor(255, 28, 27, 22), r.GetInset(11), 8, nullptr, 2);
  g.DrawText(ThemeText(19, ink, EAlign::Center), "GAIN REDUCTION", IRECT(r.L + 18, r.T + 14, r.R - 18, r.T + 42));
  g.DrawArc(ink, cx, pivotY, 111, -60, 60, nullptr, 1.5f);
  const float marks[] = {0, 1, 2, 3, 5, 10, 15, 20};
  for (float u : marks)
  {
    const float th = static_cast<float>((60.0 - 120.0 * std::sqrt(u / 20.0)) * 3.14159265358979 / 180.0);
    g.DrawLine(ink, cx + 103 * std::sin(th), pivotY - 103 * std::cos(th), cx + 111 * std::sin(th),
               pivotY - 111 * std::cos(th), nullptr, 1.5f);
    char buf[12];
    std::snprintf(buf, sizeof(buf), "%.0f", u);
    const float nx = cx + 130 * std::sin(th), ny = pivotY - 130 * std::cos(th);
    g.DrawText(ThemeText(16, ink, EAlign::Center), buf, IRECT(nx - 16, ny - 12, nx + 16, ny + 12));
  }
  g.DrawText(ThemeText(17, ink, EAlign::Center), "dB", IRECT(cx - 35, pivotY - 74, cx + 35, pivotY - 50));
  const float th = static_cast<float>((60.0 - 120.0 * std::sqrt(std::fmin(db, 20.f) / 20.0)) * 3.14159265358979 / 180.0);
  const float tx = cx + 116 * std::sin(th), ty = pivotY - 116 * std::cos(th);
  g.DrawLine(IColor(90, 50, 35, 20), cx + 2, pivotY + 2, tx + 2, ty + 2, nullptr, 3);
  g.DrawLine(IColor(255, 165, 44, 28), cx, pivotY, tx, ty, nullptr, 2.2f);
  g.FillCircle(ink, cx, pivotY, 7);
  g.FillCircle(IColor(255, 125, 103, 68), cx, pivotY, 3);
  char buf[24];
  std::snprintf(buf, sizeof(buf), "%.1f dB", db);
  g.DrawText(ThemeText(20, ink, EAlign::Center), buf, IRECT(cx - 90, pivotY + 13, cx + 90, pivotY + 37));
}

// The text specimens: every size of the theme with its texts, in their colours.
void DrawTextSpecimens(IGraphics& g)
{
  const IRECT panel(56, 137, 970, 368);
  g.FillRoundRect(IColor(245, 10, 16, 13), panel, 14);
  struct Row
  {
    float size;
    const char* text;
    IColor color;
  };
  const Row left[] = {{29, "29  -18.0 dB   4.0 :1", kAmber},
                      {24, "24  THRESHOLD   CLEAN", kCream},
                      {22, "22  ENVELOPE HISTORY", kCream},
                      {21, "21  DETECTOR HPF   MIX", kCream},
                      {20, "20  STEREO LINK 100 %", kAmber}};
  const Row right[] = {{22, "22  INPUT", kCream},
                       {22, "OUTPUT", kAmber},
                       {22, "GR", IColor(255, 159, 189, 172)},
                       {19, "19  GAIN REDUCTION", kCream},
                       {18, "18  -18   -4 s   NOW", kMuted},
                       {17, "17  dBFS   ZERO LATENCY", kAmber},
                       {16, "16  GR 0 / 24 dB", kCream}};
  float y = 150;
  for (const Row& r : left)
  {
    DrawShadowedText(g, r.text, IRECT(80, y, 520, y + 40), r.size, r.color, EAlign::Near);
    y += 42;
  }
  // Right column: the three legend words share one row, like the history legend.
  DrawShadowedText(g, right[0].text, IRECT(540, 150, 700, 183), 22, right[0].color, EAlign::Near);
  DrawShadowedText(g, right[1].text, IRECT(700, 150, 820, 183), 22, right[1].color, EAlign::Center);
  DrawShadowedText(g, right[2].text, IRECT(820, 150, 945, 183), 22, right[2].color, EAlign::Far);
  y = 190;
  for (int i = 3; i < 7; ++i)
  {
    DrawShadowedText(g, right[i].text, IRECT(540, y, 945, y + 30), right[i].size, right[i].color,
                     i == 5 ? EAlign::Far : EAlign::Near);
    y += 31;
  }
  // Grid lines and a trace, as the history view draws them.
  g.DrawLine(IColor(255, 49, 58, 48), 540, 318, 945, 318, nullptr, 1);
  g.DrawLine(kMuted, 540, 352, 945, 352, nullptr, 1);
  float px = 540, pyIn = 340, pyOut = 344;
  for (int i = 1; i <= 200; ++i)
  {
    const float x = 540 + 405.f * i / 200.f;
    const float yin = 336 - 14 * std::sin(i * 0.11f) * std::sin(i * 0.023f) - 3 * std::sin(i * 0.9f);
    const float yout = 340 - 8 * std::sin(i * 0.11f) * std::sin(i * 0.023f) - 2 * std::sin(i * 0.9f);
    g.DrawLine(kCream, px, pyIn, x, yin, nullptr, 4);
    g.DrawLine(kAmber, px, pyOut, x, yout, nullptr, 2);
    px = x;
    pyIn = yin;
    pyOut = yout;
  }
}

void DrawSheetPanel(IGraphics& g, const Assets& a, const char* scaleLabel)
{
  g.DrawFittedBitmap(a.background, IRECT(0, 0, 1400, 910));
  for (float x : {44.f, 1352.f})
    for (float y : {50.f, 860.f}) DrawScrew(g, x, y);
  DrawShadowedText(g, "O R V A N E", IRECT(91, 38, 420, 112), 49, kCream, EAlign::Near);
  DrawShadowedText(g, "STEREO BUS COMPRESSOR", IRECT(430, 45, 920, 100), 22, kCream, EAlign::Center);
  // Plates at the editor's sizes: 148 x 64 (lit, unlit), 218 x 58, 244 x 58 and 240 x 58.
  DrawAtlasPlate(g, a.atlas, IRECT(980, 41, 1128, 105), true, false, false);
  DrawShadowedText(g, "CLEAN", IRECT(980, 41, 1128, 105), 24, kAmber, EAlign::Center);
  DrawAtlasPlate(g, a.atlas, IRECT(1140, 41, 1288, 105), false, false, false);
  DrawShadowedText(g, "GLUE", IRECT(1140, 41, 1288, 105), 24, kCream, EAlign::Center);

  DrawTextSpecimens(g);
  DrawDialPreview(g, IRECT(990, 137, 1344, 368), 6.4f);

  const char* bigLabels[] = {"THRESHOLD", "RATIO", "ATTACK", "RELEASE"};
  const char* bigValues[] = {"-60.0 dB", "4.0 :1", "10.0 ms", "1000 ms"};
  const float bigV[] = {0.f, 0.33f, 0.5f, 1.f};
  for (int i = 0; i < 4; ++i) DrawKnobPreview(g, a, 224.f + 317.f * i, 516.f, 75.f, bigV[i], bigLabels[i], bigValues[i]);
  const char* smallLabels[] = {"KNEE", "DETECTOR HPF", "STEREO LINK", "MIX", "OUTPUT"};
  const char* smallValues[] = {"6.0 dB", "80 Hz", "100 %", "50 %", "0.0 dB"};
  const float smallV[] = {0.25f, 0.1f, 1.f, 0.5f, 0.5f};
  for (int i = 0; i < 5; ++i)
    DrawKnobPreview(g, a, 190.f + 255.f * i, 731.f, 30.f, smallV[i], smallLabels[i], smallValues[i]);

  DrawAtlasPlate(g, a.atlas, IRECT(77, 814, 295, 872), true, false, false);
  DrawShadowedText(g, "ACTIVE", IRECT(77, 814, 295, 872), 24, kAmber, EAlign::Center);
  DrawAtlasPlate(g, a.atlas, IRECT(578, 814, 822, 872), false, true, false);
  DrawShadowedText(g, "DELTA", IRECT(578, 814, 822, 872), 24, kCream, EAlign::Center);
  DrawAtlasPlate(g, a.atlas, IRECT(1083, 814, 1323, 872), true, false, true);
  DrawShadowedText(g, "LEVEL MATCH", IRECT(1083, 814, 1323, 872), 24, kAmber, EAlign::Center);
  DrawShadowedText(g, "ZERO LATENCY / CLEAN + GLUE", IRECT(350, 865, 1050, 899), 17, kAmber, EAlign::Center);
  for (float d : {5.f, 10.f, 15.f}) g.DrawLine(kMuted, 1400 - d - 4, 907, 1397, 910 - d - 4, nullptr, 1.4f);
  DrawShadowedText(g, scaleLabel, IRECT(1240, 8, 1392, 32), 16, kMuted, EAlign::Far);
}

} // namespace

int main(int argc, char** argv)
{
  if (argc != 2)
  {
    std::fprintf(stderr, "usage: %s OUT.png\n", argv[0]);
    return 2;
  }
  orvane_resources::RegisterEmbeddedResources();
  const float scales[] = {0.65f, 1.f, 1.5f};
  const char* labels[] = {"DRAW SCALE 0.65", "DRAW SCALE 1", "DRAW SCALE 1.5"};
  std::vector<std::unique_ptr<IGraphics>> panels;
  for (int i = 0; i < 3; ++i)
  {
    auto g = std::make_unique<IGraphics>(1400, 910, 60, scales[i]);
    g->SetScaleConstraints(0.65f, 1.5f);
    if (!g->LoadFont(kFontId, orvane_resources::kFontTTF))
    {
      std::fprintf(stderr, "orvane-theme-sheet: font not found\n");
      return 1;
    }
    Assets a{g->LoadBitmap(orvane_resources::kBackgroundPNG), g->LoadBitmap(orvane_resources::kKnobFacePNG),
             g->LoadBitmap(orvane_resources::kButtonStatesPNG)};
    if (!a.background.IsValid() || !a.knob.IsValid() || !a.atlas.IsValid())
    {
      std::fprintf(stderr, "orvane-theme-sheet: artwork not found\n");
      return 1;
    }
    g->Clear(IColor(255, 0, 0, 0));
    DrawSheetPanel(*g, a, labels[i]);
    panels.push_back(std::move(g));
  }
  // Stack the three renderings on a dark ground.
  const int gap = 24;
  int w = 0, h = gap;
  for (auto& p : panels)
  {
    w = std::max(w, p->PixelWidth());
    h += p->PixelHeight() + gap;
  }
  w += 2 * gap;
  std::vector<uint32_t> sheet(static_cast<size_t>(w) * h, 0xFF141414u);
  int y = gap;
  for (auto& p : panels)
  {
    const Canvas& c = p->GetCanvas();
    for (int row = 0; row < c.height; ++row)
      std::memcpy(&sheet[static_cast<size_t>(y + row) * w + gap], c.Row(row), static_cast<size_t>(c.width) * 4);
    y += c.height + gap;
  }
  const Canvas out{sheet.data(), w, h, w};
  if (!iplug::igraphics::WriteCanvasPNG(argv[1], out))
  {
    std::fprintf(stderr, "orvane-theme-sheet: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
