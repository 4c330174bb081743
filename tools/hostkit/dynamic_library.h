#pragma once
// Loading a shared library by a UTF-8 path, the same way on every system: dlopen with local
// symbols on POSIX systems, LoadLibraryExW on Windows.
#include <filesystem>
#include <string>

namespace hostkit {

// Opens the library at path, resolving every symbol now and keeping them out of the global scope.
// Returns null and the loader's reason in error when it cannot.
void* OpenLibrary(const std::string& path, std::string& error);
// An exported symbol of an open library, or null.
void* LibrarySymbol(void* handle, const char* name);
void CloseLibrary(void* handle);

// A path given as UTF-8 text, and back (std::filesystem uses the system's code page for char).
std::filesystem::path Utf8Path(const std::string& text);
std::string Utf8Text(const std::filesystem::path& path);

}  // namespace hostkit
