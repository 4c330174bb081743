/*
 * Connects the C function table a CLAP host calls to the virtual methods of a plug-in object. The
 * constructor fills the table, and each static entry point recovers its object through from() and
 * then calls the matching virtual method under GuardHostCall or just moves mState. The expected
 * order is init, activate, start and stop processing, deactivate, destroy; mState records how far
 * the host has got, and calls that come out of order are reported or refused. The host's extension
 * tables are fetched during init, so before that the members holding them are null.
 */
#include "framework/plug/ClapPluginBase.h"

#include <cstdio>

#include "framework/plug/HostCallGuard.h"

namespace clap::helpers {

// The CLAP helpers' names (lowerCamel methods named after the ABI's calls) are the binding's interface.
// NOLINTBEGIN(readability-identifier-naming)

using iplug::GuardHostCall;

Plugin::Plugin(const clap_plugin_descriptor_t* desc, const clap_host_t* host) : mHost(host) {
    mPlugin.desc = desc;
    // from() reads this pointer back, so the object must stay at one address while the host holds
    // the table.
    mPlugin.plugin_data = this;
    mPlugin.init = clapInit;
    mPlugin.destroy = clapDestroy;
    mPlugin.activate = clapActivate;
    mPlugin.deactivate = clapDeactivate;
    mPlugin.start_processing = clapStartProcessing;
    mPlugin.stop_processing = clapStopProcessing;
    mPlugin.reset = clapReset;
    mPlugin.process = clapProcess;
    mPlugin.get_extension = clapGetExtension;
    mPlugin.on_main_thread = clapOnMainThread;
}

Plugin* Plugin::from(const clap_plugin_t* plugin) {
    return plugin ? static_cast<Plugin*>(plugin->plugin_data) : nullptr;
}

// The cast is unchecked: T has to be the struct that the CLAP ABI pairs with this id.
template <typename T>
const T* Plugin::hostExtension(const char* id) const {
    if (!mHost || !mHost->get_extension) return nullptr;
    return static_cast<const T*>(mHost->get_extension(mHost, id));
}

// Without the host's thread check, as before init, the answer is true, so a caller cannot take
// true as proof.
bool Plugin::isMainThread() const {
    if (mHostThreadCheck && mHostThreadCheck->is_main_thread) return mHostThreadCheck->is_main_thread(mHost);
    return true;
}

void Plugin::hostMisbehaving(const char* message) const {
    if (mHostLog && mHostLog->log) {
        mHostLog->log(mHost, CLAP_LOG_HOST_MISBEHAVING, message);
    } else {
        std::fprintf(stderr, "%s\n", message);
    }
}

bool Plugin::clapInit(const clap_plugin_t* plugin) noexcept {
    Plugin* self = from(plugin);
    // A repeated init answers true without running init() again, so the set-up already done stays
    // as it is.
    if (self->mState != State::Created) {
        self->hostMisbehaving("clap_plugin.init() was called twice");
        return true;
    }
    // The log comes first so that complaints raised further down can reach the host's log instead
    // of stderr.
    self->mHostLog = self->hostExtension<clap_host_log_t>(CLAP_EXT_LOG);
    self->mHostThreadCheck = self->hostExtension<clap_host_thread_check_t>(CLAP_EXT_THREAD_CHECK);
    self->mHostParams = self->hostExtension<clap_host_params_t>(CLAP_EXT_PARAMS);
    self->mHostLatency = self->hostExtension<clap_host_latency_t>(CLAP_EXT_LATENCY);
    self->mHostTail = self->hostExtension<clap_host_tail_t>(CLAP_EXT_TAIL);
    self->mHostGui = self->hostExtension<clap_host_gui_t>(CLAP_EXT_GUI);
    self->mHostTimerSupport = self->hostExtension<clap_host_timer_support_t>(CLAP_EXT_TIMER_SUPPORT);
    self->mHostPosixFdSupport = self->hostExtension<clap_host_posix_fd_support_t>(CLAP_EXT_POSIX_FD_SUPPORT);
    self->mHostPresetLoad = self->hostExtension<clap_host_preset_load_t>(CLAP_EXT_PRESET_LOAD);
    if (!self->mHostPresetLoad)
        self->mHostPresetLoad = self->hostExtension<clap_host_preset_load_t>(CLAP_EXT_PRESET_LOAD_COMPAT);
    // A table lacking either function is dropped whole, so code that finds mHostPresetLoad
    // non-null can call both without checking them.
    if (self->mHostPresetLoad && (!self->mHostPresetLoad->on_error || !self->mHostPresetLoad->loaded)) {
        self->hostMisbehaving("clap_host_preset_load is partially implemented");
        self->mHostPresetLoad = nullptr;
    }
    if (self->mHostThreadCheck &&
        (!self->mHostThreadCheck->is_main_thread || !self->mHostThreadCheck->is_audio_thread)) {
        self->hostMisbehaving("clap_host_thread_check is partially implemented");
        self->mHostThreadCheck = nullptr;
    }
    // If init() fails or throws, the state stays Created: activation is still refused, and the
    // host may call init again.
    if (!GuardHostCall(false, [&] { return self->init(); })) return false;
    self->mState = State::Initialized;
    return true;
}

void Plugin::clapDestroy(const clap_plugin_t* plugin) noexcept {
    Plugin* self = from(plugin);
    if (!self) return;
    // One guard covers all the hooks: if one throws, the later ones are skipped, but the delete
    // below still runs.
    GuardHostCall([&] {
        self->onDestroy();
        // A host may destroy an instance that is still active. Deactivating here gives the plug-in
        // its usual release call, and onMainThread() then sees isActive() as false.
        if (self->isActive()) {
            self->deactivate();
            self->mState = State::Initialized;
        }
        self->onMainThread();
    });
    // This also frees mPlugin, so the host's clap_plugin_t pointer is dead from here on.
    delete self;
}

bool Plugin::clapActivate(const clap_plugin_t* plugin, double sampleRate, uint32_t minFrames,
                          uint32_t maxFrames) noexcept {
    Plugin* self = from(plugin);
    if (self->mState == State::Created) {
        self->hostMisbehaving("clap_plugin.activate() was called before init()");
        return false;
    }
    if (self->isActive()) {
        self->hostMisbehaving("clap_plugin.activate() was called while the plug-in was active");
        return false;
    }
    // The state changes after success, so a failed activation leaves the instance Initialized and
    // the host can try again with other settings.
    if (!GuardHostCall(false, [&] { return self->activate(sampleRate, minFrames, maxFrames); })) return false;
    self->mState = State::Active;
    return true;
}

void Plugin::clapDeactivate(const clap_plugin_t* plugin) noexcept {
    Plugin* self = from(plugin);
    if (!self->isActive()) {
        self->hostMisbehaving("clap_plugin.deactivate() was called while the plug-in was not active");
        return;
    }
    GuardHostCall([&] { self->deactivate(); });
    // Set even when deactivate() threw, and from Processing as well as Active, so a later activate
    // is accepted.
    self->mState = State::Initialized;
}

bool Plugin::clapStartProcessing(const clap_plugin_t* plugin) noexcept {
    Plugin* self = from(plugin);
    if (!self->isActive()) return false;
    self->mState = State::Processing;
    return true;
}

void Plugin::clapStopProcessing(const clap_plugin_t* plugin) noexcept {
    Plugin* self = from(plugin);
    // The check matters: without it, a stray stop on an Initialized instance would mark it Active
    // although activate() had not run.
    if (self->mState == State::Processing) self->mState = State::Active;
}

void Plugin::clapReset(const clap_plugin_t* plugin) noexcept {
    Plugin* self = from(plugin);
    if (self->isActive()) GuardHostCall([&] { self->reset(); });
}

clap_process_status Plugin::clapProcess(const clap_plugin_t* plugin, const clap_process_t* process) noexcept {
    Plugin* self = from(plugin);
    // Some hosts process without start_processing; audio is still valid once active.
    if (!self->isActive() || !process) return CLAP_PROCESS_ERROR;
    // The return type is spelled out because CLAP_PROCESS_ERROR is an enum constant, from which R
    // would be deduced as the enum and not as clap_process_status.
    return GuardHostCall<clap_process_status>(CLAP_PROCESS_ERROR, [&] { return self->process(process); });
}

const void* Plugin::clapGetExtension(const clap_plugin_t* plugin, const char* id) noexcept {
    Plugin* self = from(plugin);
    // R is given explicitly here too, since a bare nullptr would deduce std::nullptr_t, which
    // cannot hold the returned pointer.
    return id ? GuardHostCall<const void*>(nullptr, [&] { return self->extension(id); }) : nullptr;
}

void Plugin::clapOnMainThread(const clap_plugin_t* plugin) noexcept {
    GuardHostCall([&] { from(plugin)->onMainThread(); });
}

// NOLINTEND(readability-identifier-naming)

}  // namespace clap::helpers
