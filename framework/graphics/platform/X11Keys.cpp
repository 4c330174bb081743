#include "framework/graphics/platform/X11Keys.h"

#include <X11/X.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

namespace iplug::igraphics::platform {
namespace {

// Latin-1 keysyms equal their code points; every other character has a keysym of 0x1000000 + code point.
uint32_t CodePointOfKeysym(unsigned long keysym) {
    if ((keysym >= 0x20 && keysym <= 0x7e) || (keysym >= 0xa0 && keysym <= 0xff)) return static_cast<uint32_t>(keysym);
    if (keysym >= 0x10000a0 && keysym <= 0x110ffff) return static_cast<uint32_t>(keysym - 0x1000000);
    if (keysym == XK_EuroSign) return 0x20ac;
    return 0;
}

void EncodeUtf8(uint32_t cp, char (&out)[8]) {
    int n = 0;
    if (cp < 0x80) {
        out[n++] = static_cast<char>(cp);
    } else if (cp < 0x800) {
        out[n++] = static_cast<char>(0xc0 | (cp >> 6));
        out[n++] = static_cast<char>(0x80 | (cp & 0x3f));
    } else if (cp < 0x10000) {
        out[n++] = static_cast<char>(0xe0 | (cp >> 12));
        out[n++] = static_cast<char>(0x80 | ((cp >> 6) & 0x3f));
        out[n++] = static_cast<char>(0x80 | (cp & 0x3f));
    } else {
        out[n++] = static_cast<char>(0xf0 | (cp >> 18));
        out[n++] = static_cast<char>(0x80 | ((cp >> 12) & 0x3f));
        out[n++] = static_cast<char>(0x80 | ((cp >> 6) & 0x3f));
        out[n++] = static_cast<char>(0x80 | (cp & 0x3f));
    }
    out[n] = '\0';
}

EKey SpecialKey(unsigned long keysym) {
    switch (keysym) {
        case XK_BackSpace:
            return EKey::Backspace;
        case XK_Delete:
        case XK_KP_Delete:
            return EKey::Delete;
        case XK_Left:
        case XK_KP_Left:
            return EKey::Left;
        case XK_Right:
        case XK_KP_Right:
            return EKey::Right;
        case XK_Home:
        case XK_KP_Home:
            return EKey::Home;
        case XK_End:
        case XK_KP_End:
            return EKey::End;
        case XK_Return:
        case XK_KP_Enter:
            return EKey::Enter;
        case XK_Escape:
            return EKey::Escape;
        case XK_Tab:
        case XK_ISO_Left_Tab:
            return EKey::Tab;
        default:
            return EKey::Other;
    }
}

}  // namespace

std::optional<KeyEvent> KeyEventFromKeysym(unsigned long keysym, unsigned int state, const char* text, int textLength) {
    if (IsModifierKey(keysym)) return std::nullopt;
    KeyEvent e;
    e.shift = (state & ShiftMask) != 0;
    e.ctrl = (state & ControlMask) != 0;
    e.alt = (state & Mod1Mask) != 0;
    e.key = SpecialKey(keysym);
    if (e.key != EKey::Other) return e;

    uint32_t cp = CodePointOfKeysym(keysym);
    // Keypad digits and operators have keysyms of their own; XLookupString spells them in ASCII.
    if (cp == 0 && textLength == 1 && text[0] >= 0x20 && text[0] < 0x7f) cp = static_cast<unsigned char>(text[0]);
    if (cp != 0) {
        e.key = EKey::Character;
        EncodeUtf8(cp, e.utf8);
    }
    return e;
}

}  // namespace iplug::igraphics::platform
