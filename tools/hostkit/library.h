#pragma once
#include <cstdint>
#include <string>

#include "framework/clap/clap.h"
#include "hostkit/error.h"

namespace hostkit {

// One loaded CLAP library: dlopen'ed, clap_entry initialised, factory fetched. The destructor calls
// deinit and closes the library, so no instance may outlive it.
class Library {
public:
    // Throws Error naming the path for a missing or unreadable file, a library that fails to load, a
    // library without clap_entry, an incompatible CLAP version, a failing init, or no plug-in factory.
    explicit Library(const std::string& path);
    ~Library();
    Library(const Library&) = delete;
    Library& operator=(const Library&) = delete;

    const std::string& Path() const { return path; }
    const clap_plugin_entry_t* Entry() const { return entry; }
    const clap_plugin_factory_t* Factory() const { return factory; }

    uint32_t PluginCount() const;
    // Null for an index out of range.
    const clap_plugin_descriptor_t* Descriptor(uint32_t index) const;
    // Any exported symbol of the library, or null.
    void* Symbol(const char* name) const;

private:
    void Close();

    std::string path;
    void* handle = nullptr;
    const clap_plugin_entry_t* entry = nullptr;
    const clap_plugin_factory_t* factory = nullptr;
    bool initialised = false;
};

}  // namespace hostkit
