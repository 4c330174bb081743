/*
 * Turns key events into edits of a single line of text and paints that line with its caret.
 * OnKeyDown and Draw share the text and a caret that counts bytes and stays between 0 and the
 * text's length. Commit and Cancel are only reported to the caller; the text stays as it is in
 * both cases.
 */
#include "framework/graphics/ITextEntry.h"

#include "framework/graphics/IGraphics.h"

#include <algorithm>

namespace iplug::igraphics {

IKeyPress IKeyPress::Char(char32_t c) {
    IKeyPress k;
    // The code point's size picks one to four UTF-8 bytes. For example, 0xE9 takes the second
    // branch and becomes 0xC3 0xA9. The array starts zeroed and has five bytes, so a terminator
    // always remains.
    if (c < 0x80) {
        k.utf8[0] = static_cast<char>(c);
    } else if (c < 0x800) {
        k.utf8[0] = static_cast<char>(0xC0 | (c >> 6));
        k.utf8[1] = static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        k.utf8[0] = static_cast<char>(0xE0 | (c >> 12));
        k.utf8[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        k.utf8[2] = static_cast<char>(0x80 | (c & 0x3F));
    } else {
        k.utf8[0] = static_cast<char>(0xF0 | (c >> 18));
        k.utf8[1] = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        k.utf8[2] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        k.utf8[3] = static_cast<char>(0x80 | (c & 0x3F));
    }
    return k;
}

ITextEntry::ITextEntry(IControl& control, const IText& style, const IRECT& bounds, const char* initial, int maxChars)
    : control(&control), style(style), rect(bounds), text(initial ? initial : ""), maxLength(std::max(maxChars, 1)) {
    if (text.size() > static_cast<size_t>(maxLength)) text.resize(static_cast<size_t>(maxLength));
    caret = static_cast<int>(text.size());
}

ITextEntry::EResult ITextEntry::OnKeyDown(const IKeyPress& key) {
    const int n = static_cast<int>(text.size());
    switch (key.vk) {
        case kVkReturn:
            return EResult::Commit;
        case kVkEscape:
            return EResult::Cancel;
        case kVkBack:
            // The caret steps back first, so it names the character to remove: with "12.5" and
            // caret 4, index 3 goes and the caret ends at 3.
            if (caret > 0) text.erase(static_cast<size_t>(--caret), 1);
            return EResult::Handled;
        case kVkDelete:
            if (caret < n) text.erase(static_cast<size_t>(caret), 1);
            return EResult::Handled;
        case kVkLeft:
            caret = std::max(caret - 1, 0);
            return EResult::Handled;
        case kVkRight:
            caret = std::min(caret + 1, n);
            return EResult::Handled;
        case kVkHome:
            caret = 0;
            return EResult::Handled;
        case kVkEnd:
            caret = n;
            return EResult::Handled;
        default:
            break;
    }
    // Only single printable ASCII characters: every value text of the plug-in is ASCII.
    const char c = key.utf8[0];
    // A key that types nothing has a zero first byte and fails the lower bound. A non-zero second
    // byte marks a longer sequence.
    if (key.C || key.A || c < 0x20 || c > 0x7E || key.utf8[1] != '\0') return EResult::Ignored;
    // A full field swallows the character, so the caller still sees the key as handled.
    if (n >= maxLength) return EResult::Handled;
    text.insert(static_cast<size_t>(caret++), 1, c);
    return EResult::Handled;
}

void ITextEntry::Draw(IGraphics& g) const {
    g.FillRect(kColorWhite, rect);
    IText shown = style;
    shown.fgColor = kColorBlack;
    g.DrawText(shown, text.c_str(), rect);
    // The caret sits after the measured width of the text before it, within the aligned text box.
    IRECT box = rect;
    g.MeasureText(shown, text.c_str(), box);
    // The prefix gets its own rectangle, so box keeps the result for the whole text.
    IRECT head = rect;
    const std::string before = text.substr(0, static_cast<size_t>(caret));
    const float x = box.L + g.MeasureText(shown, before.c_str(), head);
    const float half = 0.5f * shown.size;
    g.DrawLine(shown.fgColor, x, rect.MH() - half, x, rect.MH() + half, 1.f);
}

}  // namespace iplug::igraphics
