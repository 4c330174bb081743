#include "hostkit/library.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "hostkit/dynamic_library.h"

namespace hostkit {

namespace {

std::string quoted(const std::string& path) {
    return "'" + path + "'";
}

}  // namespace

Library::Library(const std::string& path) : path_(path) {
    const std::filesystem::path file = utf8_path(path);
    std::error_code ec;
    const auto status = std::filesystem::status(file, ec);
    if (status.type() == std::filesystem::file_type::not_found)
        throw Error("cannot open plug-in " + quoted(path) + ": " + std::strerror(ENOENT));
    if (ec) throw Error("cannot open plug-in " + quoted(path) + ": " + ec.message());
    if (std::filesystem::is_directory(status))
        throw Error("cannot open plug-in " + quoted(path) + ": it is a directory");

    // An absolute path: the loader searches its own path for a bare name, and hosts hand init a full path.
    const std::string absolute = utf8_text(std::filesystem::absolute(file).lexically_normal());
    // Local symbols keep the plug-in from resolving another plug-in's, as in a real host.
    std::string why;
    handle_ = open_library(absolute, why);
    if (!handle_) throw Error("cannot load plug-in " + quoted(path) + ": " + why);

    entry_ = static_cast<const clap_plugin_entry_t*>(library_symbol(handle_, "clap_entry"));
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

Library::~Library() {
    close();
}

void Library::close() {
    if (initialised_ && entry_) entry_->deinit();
    initialised_ = false;
    factory_ = nullptr;
    entry_ = nullptr;
    close_library(handle_);
    handle_ = nullptr;
}

uint32_t Library::plugin_count() const {
    return factory_->get_plugin_count(factory_);
}

const clap_plugin_descriptor_t* Library::descriptor(uint32_t index) const {
    return factory_->get_plugin_descriptor(factory_, index);
}

void* Library::symbol(const char* name) const {
    return library_symbol(handle_, name);
}

}  // namespace hostkit
