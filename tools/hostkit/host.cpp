#include "hostkit/host.h"

#include <cstdio>
#include <cstring>

namespace hostkit {

namespace {
std::string or_empty(const char* s) {
    return s ? s : "";
}
}  // namespace

HostConfig HostConfig::bare() {
    HostConfig c;
    c.log = false;
    c.thread_check = false;
    c.params = Offer::None;
    c.latency = Offer::None;
    c.tail = Offer::None;
    c.gui = Offer::None;
    c.state = false;
    c.audio_ports = false;
    c.audio_ports_config = false;
    c.timer_support = false;
    c.posix_fd_support = false;
    c.preset_load = false;
    return c;
}

TestHost* TestHost::self(const clap_host_t* host) {
    return static_cast<TestHost*>(host->host_data);
}

TestHost::TestHost(HostConfig config) : config_(config), mainThread_(std::this_thread::get_id()) {
    host_.clap_version = CLAP_VERSION;
    host_.host_data = this;
    host_.name = "orvane-host";
    host_.vendor = "Orvane";
    host_.url = "";
    host_.version = "1.0.0";
    host_.get_extension = &TestHost::get_extension;
    host_.request_restart = [](const clap_host_t* h) { self(h)->record("host.request_restart"); };
    host_.request_process = [](const clap_host_t* h) { self(h)->record("host.request_process"); };
    host_.request_callback = [](const clap_host_t* h) {
        self(h)->callbackRequested_.store(true);
        self(h)->record("host.request_callback");
    };

    log_.log = [](const clap_host_t* h, clap_log_severity s, const char* m) { self(h)->log(s, m); };

    threadCheck_.is_main_thread = [](const clap_host_t* h) { return self(h)->is_main_thread(); };
    threadCheck_.is_audio_thread = [](const clap_host_t* h) { return self(h)->is_audio_thread(); };

    params_.rescan = [](const clap_host_t* h, clap_param_rescan_flags f) { self(h)->record("params.rescan", f); };
    params_.clear = [](const clap_host_t* h, clap_id id, clap_param_clear_flags f) {
        self(h)->record("params.clear", id, f);
    };
    if (config_.params != Offer::Partial)
        params_.request_flush = [](const clap_host_t* h) { self(h)->record("params.request_flush"); };

    if (config_.latency != Offer::Partial)
        latency_.changed = [](const clap_host_t* h) { self(h)->record("latency.changed"); };
    if (config_.tail != Offer::Partial) tail_.changed = [](const clap_host_t* h) { self(h)->record("tail.changed"); };

    gui_.resize_hints_changed = [](const clap_host_t* h) { self(h)->record("gui.resize_hints_changed"); };
    if (config_.gui != Offer::Partial)
        gui_.request_resize = [](const clap_host_t* h, uint32_t w, uint32_t ht) {
            self(h)->record("gui.request_resize", w, ht);
            return true;
        };
    gui_.request_show = [](const clap_host_t* h) {
        self(h)->record("gui.request_show");
        return true;
    };
    gui_.request_hide = [](const clap_host_t* h) {
        self(h)->record("gui.request_hide");
        return true;
    };
    gui_.closed = [](const clap_host_t* h, bool destroyed) { self(h)->record("gui.closed", destroyed ? 1 : 0); };

    state_.mark_dirty = [](const clap_host_t* h) { self(h)->record("state.mark_dirty"); };

    audioPorts_.is_rescan_flag_supported = [](const clap_host_t* h, uint32_t flag) {
        self(h)->record("audio_ports.is_rescan_flag_supported", flag);
        return true;
    };
    audioPorts_.rescan = [](const clap_host_t* h, uint32_t flags) { self(h)->record("audio_ports.rescan", flags); };
    audioPortsConfig_.rescan = [](const clap_host_t* h) { self(h)->record("audio_ports_config.rescan"); };

    timerSupport_.register_timer = [](const clap_host_t* h, uint32_t period, clap_id* id) {
        TestHost* t = self(h);
        {
            std::lock_guard lock(t->mutex_);
            *id = t->nextTimerId_++;
        }
        t->record("timer.register", period, *id);
        return true;
    };
    timerSupport_.unregister_timer = [](const clap_host_t* h, clap_id id) {
        self(h)->record("timer.unregister", id);
        return true;
    };

    posixFdSupport_.register_fd = [](const clap_host_t* h, int fd, clap_posix_fd_flags f) {
        self(h)->record("posix_fd.register", static_cast<uint32_t>(fd), f);
        return true;
    };
    posixFdSupport_.modify_fd = [](const clap_host_t* h, int fd, clap_posix_fd_flags f) {
        self(h)->record("posix_fd.modify", static_cast<uint32_t>(fd), f);
        return true;
    };
    presetLoad_.on_error = [](const clap_host_t* h, uint32_t kind, const char*, const char*, int32_t os_error,
                              const char* message) {
        self(h)->record("preset_load.on_error", kind, static_cast<uint32_t>(os_error), or_empty(message));
    };
    presetLoad_.loaded = [](const clap_host_t* h, uint32_t kind, const char* location, const char* key) {
        self(h)->record("preset_load.loaded", kind, 0, or_empty(location) + "|" + or_empty(key));
    };
    posixFdSupport_.unregister_fd = [](const clap_host_t* h, int fd) {
        self(h)->record("posix_fd.unregister", static_cast<uint32_t>(fd));
        return true;
    };
}

const void* TestHost::get_extension(const clap_host_t* host, const char* id) {
    TestHost* t = self(host);
    if (!id) return nullptr;
    {
        std::lock_guard lock(t->mutex_);
        t->queried_.emplace_back(id);
    }
    const HostConfig& c = t->config_;
    auto is = [id](const char* name) { return std::strcmp(id, name) == 0; };
    if (is(CLAP_EXT_LOG)) return c.log ? &t->log_ : nullptr;
    if (is(CLAP_EXT_THREAD_CHECK)) return c.thread_check ? &t->threadCheck_ : nullptr;
    if (is(CLAP_EXT_PARAMS)) return c.params != Offer::None ? &t->params_ : nullptr;
    if (is(CLAP_EXT_LATENCY)) return c.latency != Offer::None ? &t->latency_ : nullptr;
    if (is(CLAP_EXT_TAIL)) return c.tail != Offer::None ? &t->tail_ : nullptr;
    if (is(CLAP_EXT_GUI)) return c.gui != Offer::None ? &t->gui_ : nullptr;
    if (is(CLAP_EXT_STATE)) return c.state ? &t->state_ : nullptr;
    if (is(CLAP_EXT_AUDIO_PORTS)) return c.audio_ports ? &t->audioPorts_ : nullptr;
    if (is(CLAP_EXT_AUDIO_PORTS_CONFIG)) return c.audio_ports_config ? &t->audioPortsConfig_ : nullptr;
    if (is(CLAP_EXT_TIMER_SUPPORT)) return c.timer_support ? &t->timerSupport_ : nullptr;
    if (is(CLAP_EXT_POSIX_FD_SUPPORT)) return c.posix_fd_support ? &t->posixFdSupport_ : nullptr;
    if (is(CLAP_EXT_PRESET_LOAD)) return c.preset_load ? &t->presetLoad_ : nullptr;
    return nullptr;
}

void TestHost::record(std::string name, uint32_t a, uint32_t b, std::string text) {
    HostCall call{std::move(name), a, b, is_main_thread(), is_audio_thread(), inInit_.load(), std::move(text)};
    std::function<void(const HostCall&)> observer;
    {
        std::lock_guard lock(mutex_);
        calls_.push_back(call);
        observer = observer_;
    }
    if (observer) observer(call);
}

void TestHost::log(clap_log_severity severity, const char* message) {
    std::string text = message ? message : "";
    if (config_.echo_log) std::fprintf(stderr, "plug-in log [%d]: %s\n", static_cast<int>(severity), text.c_str());
    std::lock_guard lock(mutex_);
    logs_.push_back({severity, std::move(text)});
}

std::vector<LogEntry> TestHost::logs() const {
    std::lock_guard lock(mutex_);
    return logs_;
}

size_t TestHost::log_count(clap_log_severity severity, std::string_view containing) const {
    std::lock_guard lock(mutex_);
    size_t n = 0;
    for (const LogEntry& e : logs_)
        if (e.severity == severity && e.message.find(containing) != std::string::npos) ++n;
    return n;
}

std::vector<HostCall> TestHost::calls() const {
    std::lock_guard lock(mutex_);
    return calls_;
}

std::vector<HostCall> TestHost::calls(std::string_view name) const {
    std::lock_guard lock(mutex_);
    std::vector<HostCall> out;
    for (const HostCall& c : calls_)
        if (c.name == name) out.push_back(c);
    return out;
}

size_t TestHost::call_count(std::string_view name) const {
    return calls(name).size();
}

std::vector<std::string> TestHost::queried_extensions() const {
    std::lock_guard lock(mutex_);
    return queried_;
}

void TestHost::clear_records() {
    std::lock_guard lock(mutex_);
    logs_.clear();
    calls_.clear();
    queried_.clear();
}

void TestHost::set_call_observer(std::function<void(const HostCall&)> observer) {
    std::lock_guard lock(mutex_);
    observer_ = std::move(observer);
}

}  // namespace hostkit
