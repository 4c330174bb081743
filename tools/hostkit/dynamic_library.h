#pragma once
// Loading a shared library by a UTF-8 path, the same way on every system: dlopen with local
// symbols on POSIX systems, LoadLibraryExW on Windows.
#include <filesystem>
#include <string>

namespace hostkit {

// Opens the library at path, resolving every symbol now and keeping them out of the global scope.
// Returns null and the loader's reason in error when it cannot.
void* open_library(const std::string& path, std::string& error);
// An exported symbol of an open library, or null.
void* library_symbol(void* handle, const char* name);
void close_library(void* handle);

// A path given as UTF-8 text, and back (std::filesystem uses the system's code page for char).
std::filesystem::path utf8_path(const std::string& text);
std::string utf8_text(const std::filesystem::path& path);

}  // namespace hostkit
