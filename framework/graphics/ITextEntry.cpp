#include "framework/graphics/ITextEntry.h"

#include "framework/graphics/IGraphics.h"

#include <algorithm>

namespace iplug::igraphics {

ITextEntry::ITextEntry(IControl& control, const IText& style, const IRECT& bounds, const char* text, int valIdx,
                       int maxLength)
    : control(&control),
      style(style),
      rect(bounds),
      text(text ? text : ""),
      valIdx(valIdx),
      maxLength(std::max(maxLength, 1)) {
    if (this->text.size() > static_cast<size_t>(this->maxLength))
        this->text.resize(static_cast<size_t>(this->maxLength));
    this->caret = static_cast<int>(this->text.size());
}

ITextEntry::EResult ITextEntry::OnKeyDown(const IKeyPress& key) {
    const int n = static_cast<int>(this->text.size());
    switch (key.vk) {
        case kVkReturn:
            return EResult::Commit;
        case kVkEscape:
            return EResult::Cancel;
        case kVkBack:
            if (this->caret > 0) this->text.erase(static_cast<size_t>(--this->caret), 1);
            return EResult::Handled;
        case kVkDelete:
            if (this->caret < n) this->text.erase(static_cast<size_t>(this->caret), 1);
            return EResult::Handled;
        case kVkLeft:
            this->caret = std::max(this->caret - 1, 0);
            return EResult::Handled;
        case kVkRight:
            this->caret = std::min(this->caret + 1, n);
            return EResult::Handled;
        case kVkHome:
            this->caret = 0;
            return EResult::Handled;
        case kVkEnd:
            this->caret = n;
            return EResult::Handled;
        default:
            break;
    }
    // Only single printable ASCII characters: every value text of the plug-in is ASCII.
    const char c = key.utf8[0];
    if (key.C || key.A || c < 0x20 || c > 0x7E || key.utf8[1] != '\0') return EResult::Ignored;
    if (n >= this->maxLength) return EResult::Handled;
    this->text.insert(static_cast<size_t>(this->caret++), 1, c);
    return EResult::Handled;
}

void ITextEntry::Draw(IGraphics& g) const {
    g.FillRect(this->style.textEntryBGColor, rect);
    IText style = this->style;
    style.fgColor = this->style.textEntryFGColor;
    g.DrawText(style, this->text.c_str(), rect);
    // The caret sits after the measured width of the text before it, within the aligned text box.
    IRECT box = rect;
    g.MeasureText(style, this->text.c_str(), box);
    IRECT head = rect;
    const std::string before = this->text.substr(0, static_cast<size_t>(this->caret));
    const float x = box.L + g.MeasureText(style, before.c_str(), head);
    const float half = 0.5f * style.size;
    g.DrawLine(style.fgColor, x, rect.MH() - half, x, rect.MH() + half, 1.f);
}

}  // namespace iplug::igraphics
