// The editor's embedded assets: three PNG bitmaps and the TrueType font, carried inside the
// library and found by file name through the drawing layer's resource lookup.
#pragma once

namespace orvane_resources {

inline constexpr const char* kBackgroundPNG = "orvane-background-relic-v2.png";
inline constexpr const char* kKnobFacePNG = "knob-face-relic-v1.png";
inline constexpr const char* kButtonStatesPNG = "button-states-relic-v1.png";
inline constexpr const char* kFontTTF = "Roboto-Regular.ttf";

/// Makes the embedded assets findable by LoadBitmap and LoadFont (type = extension in upper case,
/// name = file name in upper case, matched without regard to case). Safe to call more than once
/// and from any thread; it also runs by itself when the library is loaded.
void RegisterEmbeddedResources();

}  // namespace orvane_resources
