// An offscreen editor surface with the plug-in's parameters behind it, for driving controls through
// synthetic mouse and key events and reading their pixels.
#pragma once

#include "framework/graphics/IGraphics.h"
#include "framework/plug/IPlugAPIBase.h"
#include "plugin/Parameters.h"
#include "resources/OrvaneResources.h"
#include "tests/graphics/pixel_test_util.h"
#include "ui/Controls.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace orvane_test {

using namespace orvane_ui;
using iplug::ParamChangeToHost;
using iplug::igraphics::IKeyPress;
using iplug::igraphics::IMouseMod;

/// The plug-in side as the editor sees it: the twelve parameters and the queue of changes to the host.
class ParamHost : public iplug::IPlugAPIBase {
public:
    ParamHost() : IPlugAPIBase(MakeConfig()) { DeclareParameters(*this); }

    /// Window sizes the editor asked the host for, in order.
    std::vector<std::pair<int, int>> resizeRequests;
    void EditorResizeFromUI(int width, int height) override { resizeRequests.emplace_back(width, height); }

    /// Takes every change queued for the host, in order.
    std::vector<ParamChangeToHost> TakeChanges() {
        std::vector<ParamChangeToHost> out;
        ParamChangeToHost c;
        while (paramChangesToHost.Pop(c)) out.push_back(c);
        return out;
    }

private:
    static iplug::Config MakeConfig() {
        iplug::Config c;
        c.nParams = kNumParams;
        return c;
    }
};

/// Compact text of a change list: "B0 V0 V0 E0" (begin, value, end with parameter index).
inline std::string Describe(const std::vector<ParamChangeToHost>& changes) {
    std::string s;
    for (const auto& c : changes) {
        if (!s.empty()) s += ' ';
        s += c.kind == ParamChangeToHost::kBeginGesture ? 'B' : c.kind == ParamChangeToHost::kValue ? 'V' : 'E';
        s += std::to_string(c.paramIdx);
    }
    return s;
}

/// Whether an opaque pixel has the colour's R, G, B within a tolerance.
inline bool IsColour(uint32_t p, const IColor& c, int tol = 6) {
    return Alpha(p) == 255 && std::abs(Red(p) - c.R) <= tol && std::abs(Green(p) - c.G) <= tol &&
           std::abs(Blue(p) - c.B) <= tol;
}

inline ::testing::AssertionResult PixelIs(const IGraphics& g, float x, float y, const IColor& c, int tol = 6) {
    const float s = g.GetTotalScale();
    const int px = static_cast<int>(std::floor(x * s)), py = static_cast<int>(std::floor(y * s));
    const uint32_t p = g.GetPixel(px, py);
    if (IsColour(p, c, tol)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "pixel (" << px << ", " << py << ") is A" << Alpha(p) << " R" << Red(p)
                                         << " G" << Green(p) << " B" << Blue(p) << ", expected R" << c.R << " G" << c.G
                                         << " B" << c.B;
}

/// Whether some pixel within `radius` pixels of a design point is within a tolerance of a colour:
/// thin anti-aliased lines at small scales may cover no pixel fully.
inline ::testing::AssertionResult ColourNear(const IGraphics& g, float x, float y, const IColor& c, int tol = 45,
                                             int radius = 1) {
    const float s = g.GetTotalScale();
    const int px = static_cast<int>(std::floor(x * s)), py = static_cast<int>(std::floor(y * s));
    for (int dy = -radius; dy <= radius; ++dy)
        for (int dx = -radius; dx <= radius; ++dx) {
            const int qx = px + dx, qy = py + dy;
            if (qx < 0 || qy < 0 || qx >= g.PixelWidth() || qy >= g.PixelHeight()) continue;
            if (IsColour(g.GetPixel(qx, qy), c, tol)) return ::testing::AssertionSuccess();
        }
    return ::testing::AssertionFailure() << "no pixel near (" << px << ", " << py << ") has R" << c.R << " G" << c.G
                                         << " B" << c.B;
}

/// A bitmap of one colour (fully transparent by default), as a stand-in for artwork.
inline IBitmap PlainBitmap(int w, int h, uint8_t r = 0, uint8_t g = 0, uint8_t b = 0, uint8_t a = 0) {
    std::vector<uint8_t> px(static_cast<size_t>(w) * h * 4);
    for (size_t i = 0; i < px.size(); i += 4) px[i] = r, px[i + 1] = g, px[i + 2] = b, px[i + 3] = a;
    return IBitmap(iplug::igraphics::MakeAPIBitmap(w, h, 4, px.data()));
}

/// An editor surface of 1400 x 910 design units at a draw scale, with the font, mouse-over, a clock
/// the test sets, and the parameters behind it.
struct EditorFixture {
    explicit EditorFixture(float scale = 1.f) {
        orvane_resources::RegisterEmbeddedResources();
        g = std::make_unique<IGraphics>(1400, 910, scale);
        g->SetScaleConstraints(0.65f, 1.5f);
        EXPECT_TRUE(g->LoadFont(kFontId, orvane_resources::kFontTTF));
        g->SetDelegate(&host);
        g->SetClock([this] { return now; });
    }

    /// Attaches a control and shows it the current parameter values, as opening the editor does.
    template <typename C>
    C* Attach(C* control, int tag = iplug::igraphics::kNoTag) {
        g->AttachControl(control, tag);
        for (int i = 0; i < kNumParams; ++i) g->SetControlValueFromDelegate(i, host.GetParam(i)->GetNormalized());
        return control;
    }

    double Plain(int param) { return host.GetParam(param)->Value(); }
    void Type(const char* text) {
        for (const char* c = text; *c; ++c) g->OnKeyDown(IKeyPress::Char(*c));
    }
    void Key(int vk) { g->OnKeyDown(IKeyPress::Key(vk)); }
    /// Clears the surface to opaque black and draws every control.
    void Render() {
        g->PathClipRegion();
        g->Clear(IColor(255, 0, 0, 0));
        g->DrawAll();
    }

    ParamHost host;
    std::unique_ptr<IGraphics> g;
    double now = 100.0;
};

inline IMouseMod Left(bool shift = false, bool ctrl = false) {
    IMouseMod m;
    m.L = true, m.S = shift, m.C = ctrl;
    return m;
}
inline IMouseMod Right() {
    IMouseMod m;
    m.R = true;
    return m;
}

}  // namespace orvane_test
