#include "hostkit/library.h"

#include <dlfcn.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace hostkit {

namespace {

std::string quoted(const std::string& path) { return "'" + path + "'"; }

}  // namespace

Library::Library(const std::string& path) : path_(path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        throw Error("cannot open plug-in " + quoted(path) + ": " + std::strerror(errno));
    if (S_ISDIR(st.st_mode)) throw Error("cannot open plug-in " + quoted(path) + ": it is a directory");

    // An absolute path: dlopen searches the library path for a bare name, and hosts hand init a full path.
    const std::string absolute = std::filesystem::absolute(path).lexically_normal().string();
    // RTLD_LOCAL keeps the plug-in's symbols from resolving another plug-in's, as in a real host.
    handle_ = ::dlopen(absolute.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle_) {
        const char* why = ::dlerror();
        throw Error("cannot load plug-in " + quoted(path) + ": " + (why ? why : "unknown dynamic loader error"));
    }

    entry_ = static_cast<const clap_plugin_entry_t*>(::dlsym(handle_, "clap_entry"));
    if (!entry_) {
        close();
        throw Error(quoted(path) + " is not a CLAP plug-in: it exports no clap_entry");
    }
    const clap_version_t v = entry_->clap_version;
    if (v.major != CLAP_VERSION_MAJOR || !entry_->init || !entry_->deinit || !entry_->get_factory) {
        close();
        throw Error(quoted(path) + " has an unusable clap_entry (CLAP version " + std::to_string(v.major) + "." +
                    std::to_string(v.minor) + "." + std::to_string(v.revision) + ")");
    }
    if (!entry_->init(absolute.c_str())) {
        close();
        throw Error(quoted(path) + ": clap_entry.init failed");
    }
    initialised_ = true;

    factory_ = static_cast<const clap_plugin_factory_t*>(entry_->get_factory(CLAP_PLUGIN_FACTORY_ID));
    if (!factory_) {
        close();
        throw Error(quoted(path) + " offers no plug-in factory (\"" + CLAP_PLUGIN_FACTORY_ID + "\")");
    }
}

Library::~Library() { close(); }

void Library::close() {
    if (initialised_ && entry_) entry_->deinit();
    initialised_ = false;
    factory_ = nullptr;
    entry_ = nullptr;
    if (handle_) ::dlclose(handle_);
    handle_ = nullptr;
}

uint32_t Library::plugin_count() const { return factory_->get_plugin_count(factory_); }

const clap_plugin_descriptor_t* Library::descriptor(uint32_t index) const {
    return factory_->get_plugin_descriptor(factory_, index);
}

void* Library::symbol(const char* name) const { return handle_ ? ::dlsym(handle_, name) : nullptr; }

}  // namespace hostkit
