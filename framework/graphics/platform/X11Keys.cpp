/*
 * Turns an X key press into the surface's key press. The keysym is first read as a character, then
 * the text bytes serve as a fallback, and a match among the editing and navigation keys overrides
 * both. Nothing is kept between calls.
 */
#include "framework/graphics/platform/X11Keys.h"

#include <X11/X.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

namespace iplug::igraphics::platform {
namespace {

// Latin-1 keysyms equal their code points; every other character has a keysym of 0x1000000 + code point.
uint32_t CodePointOfKeysym(unsigned long keysym) {
    if ((keysym >= 0x20 && keysym <= 0x7e) || (keysym >= 0xa0 && keysym <= 0xff)) return static_cast<uint32_t>(keysym);
    // The lower bound keeps out control codes, the upper one is the last Unicode code point:
    // 0x1000416 gives 0x416.
    if (keysym >= 0x10000a0 && keysym <= 0x110ffff) return static_cast<uint32_t>(keysym - 0x1000000);
    if (keysym == XK_EuroSign) return 0x20ac;
    // Zero means no character, which sends the caller to the text bytes.
    return 0;
}

int SpecialKey(unsigned long keysym) {
    switch (keysym) {
        case XK_BackSpace:
            return kVkBack;
        case XK_Delete:
        case XK_KP_Delete:
            return kVkDelete;
        case XK_Left:
        case XK_KP_Left:
            return kVkLeft;
        case XK_Right:
        case XK_KP_Right:
            return kVkRight;
        case XK_Home:
        case XK_KP_Home:
            return kVkHome;
        case XK_End:
        case XK_KP_End:
            return kVkEnd;
        case XK_Return:
        case XK_KP_Enter:
            return kVkReturn;
        case XK_Escape:
            return kVkEscape;
        default:
            return kVkNone;
    }
}

}  // namespace

std::optional<IKeyPress> KeyPressFromKeysym(unsigned long keysym, unsigned int state, const char* text,
                                            int textLength) {
    if (IsModifierKey(keysym)) return std::nullopt;
    uint32_t cp = CodePointOfKeysym(keysym);
    // Keypad digits and operators have keysyms of their own; XLookupString spells them in ASCII.
    if (cp == 0 && textLength == 1 && text[0] >= 0x20 && text[0] < 0x7f) cp = static_cast<unsigned char>(text[0]);
    const int vk = SpecialKey(keysym);
    // A named key wins over a character. Keypad 5 is neither named nor in the keysym ranges, so
    // its text "5" makes Char(0x35). A press with no meaning at all still returns a key, with
    // kVkNone.
    IKeyPress k = vk != kVkNone || cp == 0 ? IKeyPress::Key(vk) : IKeyPress::Char(cp);
    k.S = (state & ShiftMask) != 0;
    k.C = (state & ControlMask) != 0;
    k.A = (state & Mod1Mask) != 0;
    return k;
}

}  // namespace iplug::igraphics::platform
