/*
 * Opens a CLAP plug-in library in stages: check the path, load the file, find and check
 * clap_entry, initialise it, fetch the plug-in factory. A stage that fails throws an Error naming
 * the path. The entry and factory pointers come from the loaded library, so they are good only
 * until it is closed.
 */
#include "hostkit/library.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "hostkit/dynamic_library.h"

namespace hostkit {

namespace {

std::string Quoted(const std::string& path) {
    return "'" + path + "'";
}

}  // namespace

Library::Library(const std::string& path) : path(path) {
    const std::filesystem::path file = Utf8Path(path);
    std::error_code ec;
    const auto status = std::filesystem::status(file, ec);
    // Tested before ec, so a missing file gets the ENOENT text whether or not ec is set as well.
    if (status.type() == std::filesystem::file_type::not_found)
        throw Error("cannot open plug-in " + Quoted(path) + ": " + std::strerror(ENOENT));
    if (ec) throw Error("cannot open plug-in " + Quoted(path) + ": " + ec.message());
    if (std::filesystem::is_directory(status))
        throw Error("cannot open plug-in " + Quoted(path) + ": it is a directory");

    // An absolute path: the loader searches its own path for a bare name, and hosts hand init a full path.
    const std::string absolute = Utf8Text(std::filesystem::absolute(file).lexically_normal());
    // Local symbols keep the plug-in from resolving another plug-in's, as in a real host.
    std::string why;
    handle = OpenLibrary(absolute, why);
    if (!handle) throw Error("cannot load plug-in " + Quoted(path) + ": " + why);

    entry = static_cast<const clap_plugin_entry_t*>(LibrarySymbol(handle, "clap_entry"));
    if (!entry) {
        // The destructor does not run when a constructor throws, so from here on each failure has
        // to release the library itself.
        Close();
        throw Error(Quoted(path) + " is not a CLAP plug-in: it exports no clap_entry");
    }
    const clap_version_t v = entry->clap_version;
    // Only the major version has to match; a different minor or revision is accepted. A null
    // function pointer is refused here too, before anything is called through it.
    if (v.major != CLAP_VERSION_MAJOR || !entry->init || !entry->deinit || !entry->get_factory) {
        Close();
        throw Error(Quoted(path) + " has an unusable clap_entry (CLAP version " + std::to_string(v.major) + "." +
                    std::to_string(v.minor) + "." + std::to_string(v.revision) + ")");
    }
    if (!entry->init(absolute.c_str())) {
        Close();
        throw Error(Quoted(path) + ": clap_entry.init failed");
    }
    initialised = true;

    factory = static_cast<const clap_plugin_factory_t*>(entry->get_factory(CLAP_PLUGIN_FACTORY_ID));
    if (!factory) {
        Close();
        throw Error(Quoted(path) + " offers no plug-in factory (\"" + CLAP_PLUGIN_FACTORY_ID + "\")");
    }
}

Library::~Library() {
    Close();
}

void Library::Close() {
    // deinit is the library's own code, so it must run before the library is closed. It is skipped
    // when init failed or was not reached.
    if (initialised && entry) entry->deinit();
    initialised = false;
    factory = nullptr;
    entry = nullptr;
    CloseLibrary(handle);
    handle = nullptr;
}

uint32_t Library::PluginCount() const {
    return factory->get_plugin_count(factory);
}

const clap_plugin_descriptor_t* Library::Descriptor(uint32_t index) const {
    return factory->get_plugin_descriptor(factory, index);
}

void* Library::Symbol(const char* name) const {
    return LibrarySymbol(handle, name);
}

}  // namespace hostkit
