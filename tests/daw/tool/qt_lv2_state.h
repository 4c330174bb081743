#pragma once
#include "base64.h"

#include <optional>
#include <string>

// How Qtractor keeps an LV2 plug-in's state in a session: the state as Turtle (the subject
// urn:qtractor:state, no prefix lines), compressed the way it keeps a CLAP chunk, in a config
// element of its own key. Here for a plug-in that stores one binary value under `key`.
std::string QtractorLv2StateText(const std::string& pluginUri, const std::string& key, const Bytes& chunk);

// The config element holding `packed`, the compressed text.
std::string QtractorLv2StateConfig(const std::string& packed);

// The compressed text of the first such element of a session, whatever the order of its
// attributes (Qtractor's saves change it); empty when there is none.
std::optional<std::string> QtractorLv2StatePacked(const std::string& session);
