#pragma once
// The module (DLL or program) the framework was linked into: where its resources were compiled and
// whose window class it registers, so that two plug-ins (or two copies of one) never share either.
#include <windows.h>

namespace iplug::igraphics::platform {

inline HMODULE ThisModule() {
    HMODULE module = nullptr;
    ::GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                         reinterpret_cast<LPCWSTR>(&ThisModule), &module);
    return module;
}

}  // namespace iplug::igraphics::platform
