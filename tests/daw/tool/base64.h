#pragma once
#include <optional>
#include <string>
#include <vector>

using Bytes = std::vector<unsigned char>;

std::string encode_base64(const Bytes& in);
// Skips white space; empty when the text holds anything else that is not base64.
std::optional<Bytes> decode_base64(const std::string& in);
