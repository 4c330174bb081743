#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "framework/clap/clap.h"

namespace hostkit {

// How the host offers one of its extensions. Partial leaves one function pointer null, which a
// plug-in must detect and treat as a host fault rather than call through.
enum class Offer { None, Full, Partial };

// Which host extensions the test host answers to. Partial variants null out: params.request_flush,
// latency.changed, tail.changed, gui.request_resize.
struct HostConfig {
    bool log = true;
    bool thread_check = true;
    Offer params = Offer::Full;
    Offer latency = Offer::Full;
    Offer tail = Offer::Full;
    Offer gui = Offer::Full;
    bool state = true;
    bool audio_ports = true;
    bool audio_ports_config = true;
    bool timer_support = true;
    bool posix_fd_support = true;
    bool preset_load = true;
    // Also print each log message to stderr as it arrives (command-line use).
    bool echo_log = false;

    // A host that offers no extension at all.
    static HostConfig bare();
};

struct LogEntry {
    clap_log_severity severity;
    std::string message;
};

// One call the plug-in made into the host, with where it came from.
struct HostCall {
    std::string name;  // e.g. "params.rescan", "latency.changed", "gui.request_resize"
    uint32_t a = 0;    // first argument where there is one (flags, width, fd, period...)
    uint32_t b = 0;    // second argument (height, flags...)
    bool on_main_thread = false;
    bool on_audio_thread = false;
    bool during_init = false;  // made from inside the plug-in's init()
    std::string text;          // a text argument where there is one (an error message, a location)
};

// The host side of the CLAP ABI for tests and tools. The main thread is the thread that built it;
// the audio thread is whichever thread the caller marks. Every call the plug-in makes is recorded.
// Thread-check answers are lock-free, so they may be asked from a real-time thread.
class TestHost {
public:
    explicit TestHost(HostConfig config = {});
    TestHost(const TestHost&) = delete;
    TestHost& operator=(const TestHost&) = delete;

    const clap_host_t* clap() const { return &host_; }
    const HostConfig& config() const { return config_; }

    void mark_audio_thread(std::thread::id id = std::this_thread::get_id()) { audioThread_.store(id); }
    void clear_audio_thread() { audioThread_.store(std::thread::id{}); }
    // Instance::init brackets the plug-in's init() with these, so that calls made inside it show.
    void set_in_init(bool inInit) { inInit_.store(inInit); }
    bool is_main_thread() const { return std::this_thread::get_id() == mainThread_; }
    bool is_audio_thread() const { return std::this_thread::get_id() == audioThread_.load(); }

    std::vector<LogEntry> logs() const;
    // Log entries of one severity whose message contains the given text.
    size_t log_count(clap_log_severity severity, std::string_view containing) const;
    std::vector<HostCall> calls() const;
    std::vector<HostCall> calls(std::string_view name) const;
    size_t call_count(std::string_view name) const;
    // Extension ids the plug-in asked for, in order, repeats included.
    std::vector<std::string> queried_extensions() const;
    void clear_records();

    // request_callback sets this; Instance::run_main_thread_callbacks consumes it.
    bool take_callback_request() { return callbackRequested_.exchange(false); }

    // Hook called for every recorded call (after recording), e.g. to answer request_callback at once.
    void set_call_observer(std::function<void(const HostCall&)> observer);

private:
    static TestHost* self(const clap_host_t* host);
    static const void* get_extension(const clap_host_t* host, const char* id);
    void record(std::string name, uint32_t a = 0, uint32_t b = 0, std::string text = {});
    void log(clap_log_severity severity, const char* message);

    HostConfig config_;
    clap_host_t host_{};
    std::thread::id mainThread_;
    std::atomic<std::thread::id> audioThread_{};
    std::atomic<bool> callbackRequested_{false};
    std::atomic<bool> inInit_{false};

    mutable std::mutex mutex_;
    std::vector<LogEntry> logs_;
    std::vector<HostCall> calls_;
    std::vector<std::string> queried_;
    std::function<void(const HostCall&)> observer_;
    uint32_t nextTimerId_ = 1;

    clap_host_log_t log_{};
    clap_host_thread_check_t threadCheck_{};
    clap_host_params_t params_{};
    clap_host_latency_t latency_{};
    clap_host_tail_t tail_{};
    clap_host_gui_t gui_{};
    clap_host_state_t state_{};
    clap_host_audio_ports_t audioPorts_{};
    clap_host_audio_ports_config_t audioPortsConfig_{};
    clap_host_timer_support_t timerSupport_{};
    clap_host_posix_fd_support_t posixFdSupport_{};
    clap_host_preset_load_t presetLoad_{};
};

}  // namespace hostkit
