#pragma once
#include "framework/clap/clap.h"

namespace clap::helpers {

// The CLAP helpers' names (lowerCamel methods named after the ABI's calls) are the binding's interface.
// NOLINTBEGIN(readability-identifier-naming)

// Owns the clap_plugin_t a host holds, routes its calls to virtual methods, tracks the instance's
// life-cycle and keeps the host's extensions.
class Plugin {
public:
    Plugin(const Plugin&) = delete;
    Plugin& operator=(const Plugin&) = delete;

    const clap_plugin_t* clapPlugin() const { return &mPlugin; }
    static Plugin* from(const clap_plugin_t* plugin);

protected:
    Plugin(const clap_plugin_descriptor_t* desc, const clap_host_t* host);
    virtual ~Plugin() = default;

    virtual bool init() { return true; }
    virtual bool activate(double sampleRate, uint32_t minFrames, uint32_t maxFrames) {
        (void)sampleRate, (void)minFrames, (void)maxFrames;
        return true;
    }
    virtual void deactivate() {}
    virtual void reset() {}
    virtual clap_process_status process(const clap_process_t* process) = 0;
    virtual const void* extension(const char* id) {
        (void)id;
        return nullptr;
    }
    virtual void onMainThread() {}
    // Runs first when the host destroys the instance, before any deactivation.
    virtual void onDestroy() {}

    const clap_host_t* host() const { return mHost; }
    bool isActive() const { return mState >= State::Active; }
    bool isProcessing() const { return mState == State::Processing; }
    bool isMainThread() const;

    // Reports a host that does not follow the protocol: the host's log at "host misbehaving", or stderr.
    void hostMisbehaving(const char* message) const;

    // Host extensions, queried once when the host initialises the instance; null when not offered.
    const clap_host_log_t* mHostLog = nullptr;
    const clap_host_thread_check_t* mHostThreadCheck = nullptr;
    const clap_host_params_t* mHostParams = nullptr;
    const clap_host_latency_t* mHostLatency = nullptr;
    const clap_host_tail_t* mHostTail = nullptr;
    const clap_host_gui_t* mHostGui = nullptr;
    const clap_host_timer_support_t* mHostTimerSupport = nullptr;
    const clap_host_posix_fd_support_t* mHostPosixFdSupport = nullptr;
    const clap_host_preset_load_t* mHostPresetLoad = nullptr;

private:
    enum class State { Created, Initialized, Active, Processing };

    template <typename T>
    const T* hostExtension(const char* id) const;

    // The host's entry points: none lets an exception escape into the host.
    static bool clapInit(const clap_plugin_t* plugin) noexcept;
    static void clapDestroy(const clap_plugin_t* plugin) noexcept;
    static bool clapActivate(const clap_plugin_t* plugin, double sampleRate, uint32_t minFrames,
                             uint32_t maxFrames) noexcept;
    static void clapDeactivate(const clap_plugin_t* plugin) noexcept;
    static bool clapStartProcessing(const clap_plugin_t* plugin) noexcept;
    static void clapStopProcessing(const clap_plugin_t* plugin) noexcept;
    static void clapReset(const clap_plugin_t* plugin) noexcept;
    static clap_process_status clapProcess(const clap_plugin_t* plugin, const clap_process_t* process) noexcept;
    static const void* clapGetExtension(const clap_plugin_t* plugin, const char* id) noexcept;
    static void clapOnMainThread(const clap_plugin_t* plugin) noexcept;

    clap_plugin_t mPlugin;
    const clap_host_t* mHost;
    State mState = State::Created;
};

// NOLINTEND(readability-identifier-naming)

}  // namespace clap::helpers
