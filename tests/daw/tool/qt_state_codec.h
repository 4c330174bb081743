#pragma once
#include "base64.h"

#include <optional>
#include <string>

// The form in which Qtractor keeps a plug-in's state chunk in a session: Qt's qCompress layout
// (4-byte big-endian uncompressed length, then a zlib stream), written as base64.
std::string EncodeSessionState(const Bytes& chunk);
// Empty when the text is not valid base64 or not a well-formed compressed chunk.
std::optional<Bytes> DecodeSessionState(const std::string& base64);
