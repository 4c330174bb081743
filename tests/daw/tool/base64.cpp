/*
 * Converts between byte vectors and padded base64 text. Both directions share one 64-character
 * table: the encoder indexes it, and the decoder looks up each character's position in it.
 */
#include "base64.h"

#include <cstdint>

namespace {
const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
}  // namespace

std::string EncodeBase64(const Bytes& in) {
    std::string out;
    for (size_t i = 0; i < in.size(); i += 3) {
        // Up to three bytes fill 24 bits, cut into four 6-bit indexes; a missing byte counts as
        // zero. The single byte 0x4D gives indexes 19 and 16, so "TQ==".
        uint32_t n = static_cast<uint32_t>(in[i]) << 16;
        if (i + 1 < in.size()) n |= static_cast<uint32_t>(in[i + 1]) << 8;
        if (i + 2 < in.size()) n |= in[i + 2];
        out += kAlphabet[(n >> 18) & 63];
        out += kAlphabet[(n >> 12) & 63];
        out += i + 1 < in.size() ? kAlphabet[(n >> 6) & 63] : '=';
        out += i + 2 < in.size() ? kAlphabet[n & 63] : '=';
    }
    return out;
}

std::optional<Bytes> DecodeBase64(const std::string& in) {
    Bytes out;
    uint32_t bits = 0;
    int count = 0;
    bool padded = false;
    for (char c : in) {
        if (c == ' ' || c == '\n' || c == '\r' || c == '\t') continue;
        if (c == '=') {
            padded = true;
            continue;
        }
        // The length of 64 leaves the array's closing NUL out of the search, so a NUL in the text
        // is refused.
        const char* at = padded ? nullptr : std::char_traits<char>::find(kAlphabet, 64, c);
        if (!at) return std::nullopt;
        bits = (bits << 6) | static_cast<uint32_t>(at - kAlphabet);
        if (++count == 4) {
            out.push_back(static_cast<unsigned char>(bits >> 16));
            out.push_back(static_cast<unsigned char>(bits >> 8));
            out.push_back(static_cast<unsigned char>(bits));
            bits = 0;
            count = 0;
        }
    }
    if (count == 1) return std::nullopt;
    // Two leftover characters hold 12 bits, the low 4 of them filler; three hold 18, with bytes at
    // shifts 10 and 2.
    if (count >= 2) out.push_back(static_cast<unsigned char>(bits >> (count == 2 ? 4 : 10)));
    if (count == 3) out.push_back(static_cast<unsigned char>(bits >> 2));
    return out;
}
