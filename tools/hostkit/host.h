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
enum class EOffer { None, Full, Partial };

// Which host extensions the test host answers to. Partial variants null out: params.request_flush,
// latency.changed, tail.changed, gui.request_resize.
struct HostConfig {
    bool log = true;
    bool thread_check = true;
    EOffer params = EOffer::Full;
    EOffer latency = EOffer::Full;
    EOffer tail = EOffer::Full;
    EOffer gui = EOffer::Full;
    bool state = true;
    bool audio_ports = true;
    bool audio_ports_config = true;
    bool timer_support = true;
    bool posix_fd_support = true;
    bool preset_load = true;
    // gui.request_resize's answer: false as a host whose frame cannot take the size asked for.
    bool accept_resize = true;
    // Also print each log message to stderr as it arrives (command-line use).
    bool echo_log = false;

    // A host that offers no extension at all.
    static HostConfig Bare();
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
    explicit TestHost(HostConfig hostConfig = {});
    TestHost(const TestHost&) = delete;
    TestHost& operator=(const TestHost&) = delete;

    const clap_host_t* Clap() const { return &host; }
    const HostConfig& Config() const { return config; }

    void MarkAudioThread(std::thread::id id = std::this_thread::get_id()) { audioThread.store(id); }
    void ClearAudioThread() { audioThread.store(std::thread::id{}); }
    // Instance::init brackets the plug-in's init() with these, so that calls made inside it show.
    void SetInInit(bool on) { inInit.store(on); }
    bool IsMainThread() const { return std::this_thread::get_id() == mainThread; }
    bool IsAudioThread() const { return std::this_thread::get_id() == audioThread.load(); }

    std::vector<LogEntry> Logs() const;
    // Log entries of one severity whose message contains the given text.
    size_t LogCount(clap_log_severity severity, std::string_view containing) const;
    std::vector<HostCall> Calls() const;
    std::vector<HostCall> Calls(std::string_view name) const;
    size_t CallCount(std::string_view name) const;
    // Extension ids the plug-in asked for, in order, repeats included.
    std::vector<std::string> QueriedExtensions() const;
    void ClearRecords();

    // request_callback sets this; Instance::run_main_thread_callbacks consumes it.
    bool TakeCallbackRequest() { return callbackRequested.exchange(false); }

    // Hook called for every recorded call (after recording), e.g. to answer request_callback at once.
    void SetCallObserver(std::function<void(const HostCall&)> onCall);

private:
    static TestHost* Self(const clap_host_t* host);
    static const void* GetExtension(const clap_host_t* host, const char* id);
    void Record(std::string name, uint32_t a = 0, uint32_t b = 0, std::string text = {});
    void Log(clap_log_severity severity, const char* message);

    HostConfig config;
    clap_host_t host{};
    std::thread::id mainThread;
    std::atomic<std::thread::id> audioThread{};
    std::atomic<bool> callbackRequested{false};
    std::atomic<bool> inInit{false};

    mutable std::mutex mutex;
    std::vector<LogEntry> logs;
    std::vector<HostCall> calls;
    std::vector<std::string> queried;
    std::function<void(const HostCall&)> observer;
    uint32_t nextTimerId = 1;

    clap_host_log_t log{};
    clap_host_thread_check_t threadCheck{};
    clap_host_params_t params{};
    clap_host_latency_t latency{};
    clap_host_tail_t tail{};
    clap_host_gui_t gui{};
    clap_host_state_t state{};
    clap_host_audio_ports_t audioPorts{};
    clap_host_audio_ports_config_t audioPortsConfig{};
    clap_host_timer_support_t timerSupport{};
    clap_host_posix_fd_support_t posixFdSupport{};
    clap_host_preset_load_t presetLoad{};
};

}  // namespace hostkit
