/*
 * Packs a chunk as a length header plus zlib data in base64, and unpacks it by checking each layer
 * in turn: base64, header, size limit, then the stream itself.
 */
#include "qt_state_codec.h"

#include "base64.h"

#include <zlib.h>

#include <cstdint>

std::string EncodeSessionState(const Bytes& chunk) {
    uLongf size = compressBound(static_cast<uLong>(chunk.size()));
    Bytes packed(4 + size);
    const auto length = static_cast<uint32_t>(chunk.size());
    // High byte first: a length of 300 gives 0, 0, 1, 44.
    packed[0] = static_cast<unsigned char>(length >> 24);
    packed[1] = static_cast<unsigned char>(length >> 16);
    packed[2] = static_cast<unsigned char>(length >> 8);
    packed[3] = static_cast<unsigned char>(length);
    if (compress(packed.data() + 4, &size, chunk.data(), static_cast<uLong>(chunk.size())) != Z_OK) return {};
    // compress has replaced the bound in size with the bytes actually written, so the unused tail
    // is dropped here.
    packed.resize(4 + size);
    return EncodeBase64(packed);
}

std::optional<Bytes> DecodeSessionState(const std::string& base64) {
    const auto packed = DecodeBase64(base64);
    if (!packed || packed->size() < 4) return std::nullopt;
    const uint32_t length = (static_cast<uint32_t>((*packed)[0]) << 24) | (static_cast<uint32_t>((*packed)[1]) << 16) |
                            (static_cast<uint32_t>((*packed)[2]) << 8) | (*packed)[3];
    // The header is only a claim, so it is capped at 64 MiB before memory is allocated from it.
    if (length > (64u << 20)) return std::nullopt;
    Bytes chunk(length);
    uLongf size = length;
    // A stream longer than the header says fails in uncompress; a shorter one succeeds, and only
    // the size check catches it.
    if (uncompress(chunk.data(), &size, packed->data() + 4, static_cast<uLong>(packed->size() - 4)) != Z_OK ||
        size != length)
        return std::nullopt;
    return chunk;
}
