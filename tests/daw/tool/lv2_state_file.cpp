#include "lv2_state_file.h"

#include <algorithm>
#include <array>
#include <string_view>

std::optional<Bytes> Lv2StateChunk(const std::string& turtle) {
    // The datatype as a prefixed name or written out in full.
    constexpr std::array<std::string_view, 2> kTypes = {"\"^^xsd:base64Binary",
                                                        "\"^^<http://www.w3.org/2001/XMLSchema#base64Binary>"};
    size_t end = std::string::npos;
    for (const auto type : kTypes) end = std::min(end, turtle.find(type));
    if (end == std::string::npos) return std::nullopt;
    // Base64 holds no quotes: the literal lies between the quotes around it, whether the
    // serialiser wrote it in single or triple quotes.
    size_t close = end;
    while (close > 0 && turtle[close - 1] == '"') --close;
    const size_t open = close == 0 ? std::string::npos : turtle.rfind('"', close - 1);
    if (open == std::string::npos) return std::nullopt;
    return DecodeBase64(turtle.substr(open + 1, close - open - 1));
}
