#pragma once
#include "base64.h"

#include <optional>
#include <string>

// The first binary value of a plug-in state that an LV2 host saved as Turtle (a state.ttl next to
// a session): where a plug-in that stores one chunk keeps it. Empty when the text holds none.
std::optional<Bytes> Lv2StateChunk(const std::string& turtle);
