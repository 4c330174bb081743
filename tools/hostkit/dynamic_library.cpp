/*
 * Wraps the system's dynamic loader behind untyped handles and UTF-8 strings, with one
 * implementation for Windows and one for POSIX. A handle from OpenLibrary goes to LibrarySymbol
 * and finally to CloseLibrary, after which its symbols must not be used. Failure to open is
 * reported as a null handle plus text in error, which is left untouched on success.
 */
#include "hostkit/dynamic_library.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace hostkit {

std::filesystem::path Utf8Path(const std::string& text) {
    // Copying into char8_t is what tells std::filesystem that the bytes are UTF-8.
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

std::string Utf8Text(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

#if defined(_WIN32)

namespace {

std::string LastErrorText() {
    // Read first, since later system calls may replace the thread's last error.
    const DWORD code = ::GetLastError();
    wchar_t* buffer = nullptr;
    // With ALLOCATE_BUFFER the system allocates the text and stores its address through the cast
    // argument, so LocalFree must release it. IGNORE_INSERTS is needed because no insert arguments
    // are passed.
    const DWORD length =
        ::FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                         nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    std::wstring text = length && buffer ? std::wstring(buffer, length) : std::wstring();
    if (buffer) ::LocalFree(buffer);
    while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r' || text.back() == L' ')) text.pop_back();
    // Without a system text the code itself is reported, for example "Windows error 126".
    if (text.empty()) return "Windows error " + std::to_string(code);
    return Utf8Text(std::filesystem::path(text));
}

}  // namespace

void* OpenLibrary(const std::string& path, std::string& error) {
    // The altered search path finds the library's own dependencies beside it, as hosts load plug-ins.
    HMODULE module = ::LoadLibraryExW(Utf8Path(path).c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (!module) error = LastErrorText();
    return module;
}

void* LibrarySymbol(void* handle, const char* name) {
    if (!handle || !name) return nullptr;
    return reinterpret_cast<void*>(::GetProcAddress(static_cast<HMODULE>(handle), name));
}

void CloseLibrary(void* handle) {
    if (handle) ::FreeLibrary(static_cast<HMODULE>(handle));
}

#else

void* OpenLibrary(const std::string& path, std::string& error) {
    void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        // dlerror clears its message when read, so it is called once and kept. It may return null,
        // which std::string cannot be built from.
        const char* why = ::dlerror();
        error = why ? why : "unknown dynamic loader error";
    }
    return handle;
}

void* LibrarySymbol(void* handle, const char* name) {
    // A null handle must not reach dlsym: where RTLD_DEFAULT is null, as on Linux, it would search
    // the global scope instead.
    return handle && name ? ::dlsym(handle, name) : nullptr;
}

void CloseLibrary(void* handle) {
    if (handle) ::dlclose(handle);
}

#endif

}  // namespace hostkit
