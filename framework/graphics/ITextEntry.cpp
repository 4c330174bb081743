#include "framework/graphics/ITextEntry.h"

#include "framework/graphics/IGraphics.h"

#include <algorithm>

namespace iplug::igraphics {

ITextEntry::ITextEntry(IControl& control, const IText& style, const IRECT& bounds, const char* text, int valIdx,
                       int maxLength)
    : mControl(&control),
      mStyle(style),
      mRECT(bounds),
      mText(text ? text : ""),
      mValIdx(valIdx),
      mMaxLength(std::max(maxLength, 1)) {
    if (mText.size() > static_cast<size_t>(mMaxLength)) mText.resize(static_cast<size_t>(mMaxLength));
    mCaret = static_cast<int>(mText.size());
}

ITextEntry::EResult ITextEntry::OnKeyDown(const IKeyPress& key) {
    const int n = static_cast<int>(mText.size());
    switch (key.VK) {
        case kVK_RETURN:
            return EResult::Commit;
        case kVK_ESCAPE:
            return EResult::Cancel;
        case kVK_BACK:
            if (mCaret > 0) mText.erase(static_cast<size_t>(--mCaret), 1);
            return EResult::Handled;
        case kVK_DELETE:
            if (mCaret < n) mText.erase(static_cast<size_t>(mCaret), 1);
            return EResult::Handled;
        case kVK_LEFT:
            mCaret = std::max(mCaret - 1, 0);
            return EResult::Handled;
        case kVK_RIGHT:
            mCaret = std::min(mCaret + 1, n);
            return EResult::Handled;
        case kVK_HOME:
            mCaret = 0;
            return EResult::Handled;
        case kVK_END:
            mCaret = n;
            return EResult::Handled;
        default:
            break;
    }
    // Only single printable ASCII characters: every value text of the plug-in is ASCII.
    const char c = key.utf8[0];
    if (key.C || key.A || c < 0x20 || c > 0x7E || key.utf8[1] != '\0') return EResult::Ignored;
    if (n >= mMaxLength) return EResult::Handled;
    mText.insert(static_cast<size_t>(mCaret++), 1, c);
    return EResult::Handled;
}

void ITextEntry::Draw(IGraphics& g) const {
    g.FillRect(mStyle.mTextEntryBGColor, mRECT);
    IText style = mStyle;
    style.mFGColor = mStyle.mTextEntryFGColor;
    g.DrawText(style, mText.c_str(), mRECT);
    // The caret sits after the measured width of the text before it, within the aligned text box.
    IRECT box = mRECT;
    g.MeasureText(style, mText.c_str(), box);
    IRECT head = mRECT;
    const std::string before = mText.substr(0, static_cast<size_t>(mCaret));
    const float x = box.L + g.MeasureText(style, before.c_str(), head);
    const float half = 0.5f * style.mSize;
    g.DrawLine(style.mFGColor, x, mRECT.MH() - half, x, mRECT.MH() + half, 1.f);
}

}  // namespace iplug::igraphics
