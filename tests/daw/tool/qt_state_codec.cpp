#include "qt_state_codec.h"

#include <zlib.h>

#include <cstdint>

namespace {
const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

std::string to_base64(const Bytes& in) {
    std::string out;
    for (size_t i = 0; i < in.size(); i += 3) {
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

std::optional<Bytes> from_base64(const std::string& in) {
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
    if (count >= 2) out.push_back(static_cast<unsigned char>(bits >> (count == 2 ? 4 : 10)));
    if (count == 3) out.push_back(static_cast<unsigned char>(bits >> 2));
    return out;
}
}  // namespace

std::string encode_session_state(const Bytes& chunk) {
    uLongf size = compressBound(static_cast<uLong>(chunk.size()));
    Bytes packed(4 + size);
    const auto length = static_cast<uint32_t>(chunk.size());
    packed[0] = static_cast<unsigned char>(length >> 24);
    packed[1] = static_cast<unsigned char>(length >> 16);
    packed[2] = static_cast<unsigned char>(length >> 8);
    packed[3] = static_cast<unsigned char>(length);
    if (compress(packed.data() + 4, &size, chunk.data(), static_cast<uLong>(chunk.size())) != Z_OK) return {};
    packed.resize(4 + size);
    return to_base64(packed);
}

std::optional<Bytes> decode_session_state(const std::string& base64) {
    const auto packed = from_base64(base64);
    if (!packed || packed->size() < 4) return std::nullopt;
    const uint32_t length = (static_cast<uint32_t>((*packed)[0]) << 24) | (static_cast<uint32_t>((*packed)[1]) << 16) |
                            (static_cast<uint32_t>((*packed)[2]) << 8) | (*packed)[3];
    if (length > (64u << 20)) return std::nullopt;
    Bytes chunk(length);
    uLongf size = length;
    if (uncompress(chunk.data(), &size, packed->data() + 4, static_cast<uLong>(packed->size() - 4)) != Z_OK ||
        size != length)
        return std::nullopt;
    return chunk;
}
