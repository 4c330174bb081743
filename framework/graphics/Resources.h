// Resources inside the plug-in library, looked up by file name.
//
// A file name maps to a resource whose type is the file's extension in upper case and whose name
// is the whole file name in upper case; names are matched without regard to case. On Linux the
// resources are an embedded table that the library registers at start-up (RegisterEmbeddedResource);
// on Windows they are the module's own resources (FindResource on the module handle), and the table
// holds only what a program registers at run time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace iplug::igraphics {

struct ResourceData {
    const uint8_t* data = nullptr;
    size_t size = 0;
    explicit operator bool() const { return data != nullptr && size > 0; }
};

/// Resource type for a file name: its extension in upper case ("PNG" for "a.png"), empty if none.
std::string ResourceTypeForFileName(const char* fileName);
/// Resource name for a file name: the whole name in upper case.
std::string ResourceNameForFileName(const char* fileName);

/// Finds a resource of the library (on Windows, of the module that holds this code) by file name.
/// The returned bytes stay valid for the life of the process (of the module, on Windows).
ResourceData FindResourceByFileName(const char* fileName);

/// Adds a resource to the embedded table; type and name may be given in any case. The bytes must
/// outlive the process's use of them (static data). Registering a name again replaces it.
void RegisterEmbeddedResource(const char* type, const char* name, const void* data, size_t size);
/// Looks a file name up in the embedded table only.
ResourceData FindEmbeddedResource(const char* fileName);

}  // namespace iplug::igraphics
