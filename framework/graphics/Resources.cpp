/*
 * Derives the upper-case type and name keys by which the embedded table matches files regardless
 * of case.
 */
#include "framework/graphics/Resources.h"

#include <cctype>
#include <cstring>

namespace iplug::igraphics {

namespace {
std::string Upper(const char* s) {
    std::string r = s ? s : "";
    // toupper is undefined for negative char values, hence the unsigned cast.
    for (char& c : r) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return r;
}
}  // namespace

std::string ResourceTypeForFileName(const char* fileName) {
    if (!fileName) return {};
    // Dots in directories don't count: "a.b/c" has no type.
    const char* slash = std::strrchr(fileName, '/');
    const char* base = slash ? slash + 1 : fileName;
    const char* dot = std::strrchr(base, '.');
    if (!dot || !dot[1]) return {};
    return Upper(dot + 1);
}

std::string ResourceNameForFileName(const char* fileName) {
    // Keeps any directory part; null gives an empty name.
    return Upper(fileName);
}

}  // namespace iplug::igraphics
