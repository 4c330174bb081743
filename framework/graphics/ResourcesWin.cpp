// Windows back end of the resource lookup: the module's own resources, then the embedded table.
// FindResource compares string names and types without regard to case; both are passed in upper case.
#include "framework/graphics/Resources.h"

#include <windows.h>

#include "framework/graphics/platform/Win32Module.h"

namespace iplug::igraphics {

ResourceData FindResourceByFileName(const char* fileName) {
    if (!fileName || !*fileName) return {};
    const std::string type = ResourceTypeForFileName(fileName);
    const std::string name = ResourceNameForFileName(fileName);
    if (type.empty()) return {};
    HMODULE module = platform::ThisModule();
    HRSRC res = ::FindResourceExA(module, type.c_str(), name.c_str(), MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US));
    if (!res) res = ::FindResourceA(module, name.c_str(), type.c_str());
    if (!res) return FindEmbeddedResource(fileName);
    HGLOBAL handle = ::LoadResource(module, res);
    const void* data = handle ? ::LockResource(handle) : nullptr;
    const DWORD size = ::SizeofResource(module, res);
    if (!data || size == 0) return {};
    return ResourceData{static_cast<const uint8_t*>(data), static_cast<size_t>(size)};
}

}  // namespace iplug::igraphics
