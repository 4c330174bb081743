/*
 * Plays the host side of CLAP for a plug-in under test and keeps a record of what the plug-in asks
 * of it. The constructor fills the C structures with captureless lambdas that find their object
 * through host_data, and GetExtension hands those structures out as the configuration allows. Most
 * callbacks do little more than pass a name and arguments to Record, which stores them and tells
 * an observer. Records, logs and queries share one mutex, as callbacks may come from several
 * threads, and the readers return copies.
 */
#include "hostkit/host.h"

#include <cstdio>
#include <cstring>

namespace hostkit {

namespace {
// Building a std::string from a null pointer is undefined, and plug-ins may pass null texts.
std::string OrEmpty(const char* s) {
    return s ? s : "";
}
}  // namespace

// Turns off each extension GetExtension knows; settings not named here, such as accept_resize,
// keep their defaults.
HostConfig HostConfig::Bare() {
    HostConfig c;
    c.log = false;
    c.thread_check = false;
    c.params = EOffer::None;
    c.latency = EOffer::None;
    c.tail = EOffer::None;
    c.gui = EOffer::None;
    c.state = false;
    c.audio_ports = false;
    c.audio_ports_config = false;
    c.timer_support = false;
    c.posix_fd_support = false;
    c.preset_load = false;
    return c;
}

// Relies on host_data holding this object, as the constructor sets it, so the host must outlive
// its plug-in's calls.
TestHost* TestHost::Self(const clap_host_t* host) {
    return static_cast<TestHost*>(host->host_data);
}

// The constructing thread is remembered as the main thread, so create the host on the thread meant
// to play that part.
TestHost::TestHost(HostConfig hostConfig) : config(hostConfig), mainThread(std::this_thread::get_id()) {
    host.clap_version = CLAP_VERSION;
    host.host_data = this;
    host.name = "orvane-host";
    host.vendor = "Orvane";
    host.url = "";
    host.version = "1.0.0";
    host.get_extension = &TestHost::GetExtension;
    host.request_restart = [](const clap_host_t* h) { Self(h)->Record("host.request_restart"); };
    host.request_process = [](const clap_host_t* h) { Self(h)->Record("host.request_process"); };
    host.request_callback = [](const clap_host_t* h) {
        // Set before Record, so an observer told of the request already finds the flag raised.
        Self(h)->callbackRequested.store(true);
        Self(h)->Record("host.request_callback");
    };

    log.log = [](const clap_host_t* h, clap_log_severity s, const char* m) { Self(h)->Log(s, m); };

    threadCheck.is_main_thread = [](const clap_host_t* h) { return Self(h)->IsMainThread(); };
    threadCheck.is_audio_thread = [](const clap_host_t* h) { return Self(h)->IsAudioThread(); };

    params.rescan = [](const clap_host_t* h, clap_param_rescan_flags f) { Self(h)->Record("params.rescan", f); };
    params.clear = [](const clap_host_t* h, clap_id id, clap_param_clear_flags f) {
        Self(h)->Record("params.clear", id, f);
    };
    // With Partial the extension is still handed out, but this function is not filled in. This
    // shows how a plug-in copes with a host that offers a structure with a gap; latency, tail and
    // gui below follow the same pattern.
    if (config.params != EOffer::Partial)
        params.request_flush = [](const clap_host_t* h) { Self(h)->Record("params.request_flush"); };

    if (config.latency != EOffer::Partial)
        latency.changed = [](const clap_host_t* h) { Self(h)->Record("latency.changed"); };
    if (config.tail != EOffer::Partial) tail.changed = [](const clap_host_t* h) { Self(h)->Record("tail.changed"); };

    gui.resize_hints_changed = [](const clap_host_t* h) { Self(h)->Record("gui.resize_hints_changed"); };
    if (config.gui != EOffer::Partial)
        gui.request_resize = [](const clap_host_t* h, uint32_t w, uint32_t ht) {
            // The request is recorded whether or not the configuration accepts it.
            Self(h)->Record("gui.request_resize", w, ht);
            return Self(h)->config.accept_resize;
        };
    gui.request_show = [](const clap_host_t* h) {
        Self(h)->Record("gui.request_show");
        return true;
    };
    gui.request_hide = [](const clap_host_t* h) {
        Self(h)->Record("gui.request_hide");
        return true;
    };
    gui.closed = [](const clap_host_t* h, bool destroyed) { Self(h)->Record("gui.closed", destroyed ? 1 : 0); };

    state.mark_dirty = [](const clap_host_t* h) { Self(h)->Record("state.mark_dirty"); };

    audioPorts.is_rescan_flag_supported = [](const clap_host_t* h, uint32_t flag) {
        Self(h)->Record("audio_ports.is_rescan_flag_supported", flag);
        return true;
    };
    audioPorts.rescan = [](const clap_host_t* h, uint32_t flags) { Self(h)->Record("audio_ports.rescan", flags); };
    audioPortsConfig.rescan = [](const clap_host_t* h) { Self(h)->Record("audio_ports_config.rescan"); };

    timerSupport.register_timer = [](const clap_host_t* h, uint32_t period, clap_id* id) {
        TestHost* t = Self(h);
        {
            // The lock ends with this block because Record takes the same mutex itself.
            std::lock_guard lock(t->mutex);
            *id = t->nextTimerId++;
        }
        // Registering hands out an id and records the period; no timer is started here.
        t->Record("timer.register", period, *id);
        return true;
    };
    timerSupport.unregister_timer = [](const clap_host_t* h, clap_id id) {
        Self(h)->Record("timer.unregister", id);
        return true;
    };

    posixFdSupport.register_fd = [](const clap_host_t* h, int fd, clap_posix_fd_flags f) {
        // The descriptor is stored unsigned, so -1 would be recorded as 4294967295.
        Self(h)->Record("posix_fd.register", static_cast<uint32_t>(fd), f);
        return true;
    };
    posixFdSupport.modify_fd = [](const clap_host_t* h, int fd, clap_posix_fd_flags f) {
        Self(h)->Record("posix_fd.modify", static_cast<uint32_t>(fd), f);
        return true;
    };
    presetLoad.on_error = [](const clap_host_t* h, uint32_t kind, const char*, const char*, int32_t osError,
                             const char* message) {
        // The system error lands in the second number and the message in the text; the two unnamed
        // strings are not recorded.
        Self(h)->Record("preset_load.on_error", kind, static_cast<uint32_t>(osError), OrEmpty(message));
    };
    presetLoad.loaded = [](const clap_host_t* h, uint32_t kind, const char* location, const char* key) {
        // Location and key share one text, split by a bar: "a.preset" with a null key becomes
        // "a.preset|".
        Self(h)->Record("preset_load.loaded", kind, 0, OrEmpty(location) + "|" + OrEmpty(key));
    };
    posixFdSupport.unregister_fd = [](const clap_host_t* h, int fd) {
        Self(h)->Record("posix_fd.unregister", static_cast<uint32_t>(fd));
        return true;
    };
}

const void* TestHost::GetExtension(const clap_host_t* host, const char* id) {
    TestHost* t = Self(host);
    if (!id) return nullptr;
    {
        // Noted before the answer is chosen, so queries for extensions that are switched off or
        // unknown are listed too. A null id has already returned and leaves no trace.
        std::lock_guard lock(t->mutex);
        t->queried.emplace_back(id);
    }
    const HostConfig& c = t->config;
    // CLAP identifies extensions by text, so the characters are compared and not the addresses.
    auto is = [id](const char* name) { return std::strcmp(id, name) == 0; };
    if (is(CLAP_EXT_LOG)) return c.log ? &t->log : nullptr;
    if (is(CLAP_EXT_THREAD_CHECK)) return c.thread_check ? &t->threadCheck : nullptr;
    // Partial counts as offered; only None hides the extension. The same holds for the next three.
    if (is(CLAP_EXT_PARAMS)) return c.params != EOffer::None ? &t->params : nullptr;
    if (is(CLAP_EXT_LATENCY)) return c.latency != EOffer::None ? &t->latency : nullptr;
    if (is(CLAP_EXT_TAIL)) return c.tail != EOffer::None ? &t->tail : nullptr;
    if (is(CLAP_EXT_GUI)) return c.gui != EOffer::None ? &t->gui : nullptr;
    if (is(CLAP_EXT_STATE)) return c.state ? &t->state : nullptr;
    if (is(CLAP_EXT_AUDIO_PORTS)) return c.audio_ports ? &t->audioPorts : nullptr;
    if (is(CLAP_EXT_AUDIO_PORTS_CONFIG)) return c.audio_ports_config ? &t->audioPortsConfig : nullptr;
    if (is(CLAP_EXT_TIMER_SUPPORT)) return c.timer_support ? &t->timerSupport : nullptr;
    if (is(CLAP_EXT_POSIX_FD_SUPPORT)) return c.posix_fd_support ? &t->posixFdSupport : nullptr;
    if (is(CLAP_EXT_PRESET_LOAD)) return c.preset_load ? &t->presetLoad : nullptr;
    // Null is CLAP's answer for an extension the host does not support.
    return nullptr;
}

void TestHost::Record(std::string name, uint32_t a, uint32_t b, std::string text) {
    // Thread roles and the init state are captured on the calling thread at the time of the call,
    // since they could not be worked out later.
    HostCall call{std::move(name), a, b, IsMainThread(), IsAudioThread(), inInit.load(), std::move(text)};
    std::function<void(const HostCall&)> notify;
    {
        std::lock_guard lock(mutex);
        calls.push_back(call);
        // The observer is copied under the lock but called after it is released, so it may itself
        // read the records or set another observer. A call already under way on another thread can
        // therefore still reach an observer that has just been replaced.
        notify = observer;
    }
    if (notify) notify(call);
}

void TestHost::Log(clap_log_severity severity, const char* message) {
    // A null message is kept as an empty entry, so the log call still counts.
    std::string text = message ? message : "";
    if (config.echo_log) std::fprintf(stderr, "plug-in log [%d]: %s\n", static_cast<int>(severity), text.c_str());
    std::lock_guard lock(mutex);
    logs.push_back({severity, std::move(text)});
}

std::vector<LogEntry> TestHost::Logs() const {
    std::lock_guard lock(mutex);
    return logs;
}

// Severity must match exactly, so errors are not counted when warnings are asked for. The text may
// stand anywhere in the message, and an empty one matches each message of that severity.
size_t TestHost::LogCount(clap_log_severity severity, std::string_view containing) const {
    std::lock_guard lock(mutex);
    size_t n = 0;
    for (const LogEntry& e : logs)
        if (e.severity == severity && e.message.find(containing) != std::string::npos) ++n;
    return n;
}

std::vector<HostCall> TestHost::Calls() const {
    std::lock_guard lock(mutex);
    return calls;
}

// Compares whole names and keeps the order of recording, so "timer.register" does not bring in
// "timer.unregister".
std::vector<HostCall> TestHost::Calls(std::string_view name) const {
    std::lock_guard lock(mutex);
    std::vector<HostCall> out;
    for (const HostCall& c : calls)
        if (c.name == name) out.push_back(c);
    return out;
}

size_t TestHost::CallCount(std::string_view name) const {
    // Locking is left to Calls; taking the mutex here as well would lock it twice.
    return Calls(name).size();
}

std::vector<std::string> TestHost::QueriedExtensions() const {
    std::lock_guard lock(mutex);
    return queried;
}

// Empties the three lists only. The observer, the callback request flag and the timer counter
// stay, so later timer ids continue from where they were.
void TestHost::ClearRecords() {
    std::lock_guard lock(mutex);
    logs.clear();
    calls.clear();
    queried.clear();
}

// An empty function ends the notifications, as Record tests it before calling.
void TestHost::SetCallObserver(std::function<void(const HostCall&)> onCall) {
    std::lock_guard lock(mutex);
    observer = std::move(onCall);
}

}  // namespace hostkit
