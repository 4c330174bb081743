// The surface's one-line text field for typing a parameter value: drawn over a control in the
// control's text style (black on white), at most kMaxLength characters, edited by key events that
// the platform window (or a test) delivers through IKeyPress.
#pragma once

#include "framework/graphics/IGraphicsStructs.h"

#include <string>

namespace iplug::igraphics {

class IGraphics;
class IControl;

/// Keys the text entry acts on; every other key arrives as kVkNone, with its character if it types one.
enum EVirtualKey { kVkNone = 0, kVkBack, kVkDelete, kVkLeft, kVkRight, kVkHome, kVkEnd, kVkReturn, kVkEscape };

/// One key press as the platform window reports it: a virtual key, or a character (UTF-8,
/// zero-terminated) with kVkNone.
struct IKeyPress {
    int vk = kVkNone;
    char utf8[5] = {};
    bool S = false, C = false, A = false;

    static IKeyPress Key(int vk) {
        IKeyPress k;
        k.vk = vk;
        return k;
    }
    static IKeyPress Char(char32_t codePoint);
};

class ITextEntry {
public:
    static constexpr int kMaxLength = 7;

    enum class EResult { Handled, Commit, Cancel, Ignored };

    /// An entry pre-filled with text (cut to maxLength), the caret at its end. A value's text is
    /// short; a name may take more.
    ITextEntry(IControl& control, const IText& style, const IRECT& bounds, const char* text,
               int maxLength = kMaxLength);

    /// Edits the field with one key; Enter asks to commit, Escape to cancel.
    EResult OnKeyDown(const IKeyPress& key);
    void Draw(IGraphics& g) const;

    const std::string& GetString() const { return text; }
    int GetCaret() const { return caret; }
    const IRECT& GetRECT() const { return rect; }
    IControl& GetControl() const { return *control; }

private:
    IControl* control;
    IText style;
    IRECT rect;
    std::string text;
    int caret = 0;
    int maxLength = kMaxLength;
};

}  // namespace iplug::igraphics
