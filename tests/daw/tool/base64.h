#pragma once
#include <optional>
#include <string>
#include <vector>

using Bytes = std::vector<unsigned char>;

std::string EncodeBase64(const Bytes& in);
// Skips white space; empty when the text holds anything else that is not base64.
std::optional<Bytes> DecodeBase64(const std::string& in);
