// Windows back end of the resource lookup: the module's own resources. FindResource compares
// string names and types without regard to case; both are passed in upper case.
#include "framework/graphics/Resources.h"

#include <windows.h>

namespace iplug::igraphics {

void RegisterEmbeddedResource(const char*, const char*, const void*, size_t) {}

ResourceData FindResourceByFileName(const char* fileName, void* moduleHandle)
{
  if (!fileName || !*fileName) return {};
  const std::string type = ResourceTypeForFileName(fileName);
  const std::string name = ResourceNameForFileName(fileName);
  if (type.empty()) return {};
  HMODULE module = static_cast<HMODULE>(moduleHandle);
  HRSRC res = FindResourceExA(module, type.c_str(), name.c_str(), MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US));
  if (!res) res = FindResourceA(module, name.c_str(), type.c_str());
  if (!res) return {};
  HGLOBAL handle = LoadResource(module, res);
  if (!handle) return {};
  const void* data = LockResource(handle);
  const DWORD size = SizeofResource(module, res);
  if (!data || size == 0) return {};
  return ResourceData{static_cast<const uint8_t*>(data), static_cast<size_t>(size)};
}

} // namespace iplug::igraphics
