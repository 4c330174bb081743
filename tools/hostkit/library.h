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

    const std::string& path() const { return path_; }
    const clap_plugin_entry_t* entry() const { return entry_; }
    const clap_plugin_factory_t* factory() const { return factory_; }

    uint32_t plugin_count() const;
    // Null for an index out of range.
    const clap_plugin_descriptor_t* descriptor(uint32_t index) const;
    // Any exported symbol of the library, or null.
    void* symbol(const char* name) const;

private:
    void close();

    std::string path_;
    void* handle_ = nullptr;
    const clap_plugin_entry_t* entry_ = nullptr;
    const clap_plugin_factory_t* factory_ = nullptr;
    bool initialised_ = false;
};

}  // namespace hostkit
