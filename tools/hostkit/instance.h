#pragma once
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "framework/clap/clap.h"
#include "hostkit/audio.h"
#include "hostkit/events.h"
#include "hostkit/host.h"
#include "hostkit/library.h"
#include "hostkit/streams.h"

namespace hostkit {

// One plug-in instance and the lifecycle calls a host makes on it. The destructor unwinds whatever
// is still up (stop processing, deactivate) and destroys the instance.
class Instance {
public:
    // Creates through the library's factory; an empty id means the first descriptor's id. Throws
    // Error if the factory returns null.
    Instance(const Library& library, TestHost& host, std::string_view id = {});
    ~Instance();
    Instance(const Instance&) = delete;
    Instance& operator=(const Instance&) = delete;

    const clap_plugin_t* clap() const { return plugin_; }
    TestHost& host() const { return host_; }

    bool init();
    bool activate(double sample_rate, uint32_t min_frames, uint32_t max_frames);
    void deactivate();
    bool start_processing();
    void stop_processing();
    void reset();
    bool active() const { return active_; }
    bool processing() const { return processing_; }

    // One process call over the first `frames` frames of io. Null event lists mean empty ones.
    clap_process_status process(AudioIO& io, uint32_t frames, const InputEvents* in = nullptr,
                                OutputEvents* out = nullptr);
    // A parameter flush with the given events.
    void flush(const InputEvents& in, OutputEvents* out = nullptr);
    // Calls on_main_thread if the plug-in asked for a callback since the last call; true if it did.
    bool run_main_thread_callbacks();

    const void* extension(const char* id) const;
    template <class T>
    const T* ext(const char* id) const {
        return static_cast<const T*>(extension(id));
    }
    const clap_plugin_params_t* params() const { return ext<clap_plugin_params_t>(CLAP_EXT_PARAMS); }
    const clap_plugin_state_t* state() const { return ext<clap_plugin_state_t>(CLAP_EXT_STATE); }
    const clap_plugin_audio_ports_t* audio_ports() const {
        return ext<clap_plugin_audio_ports_t>(CLAP_EXT_AUDIO_PORTS);
    }
    const clap_plugin_audio_ports_config_t* audio_ports_config() const {
        return ext<clap_plugin_audio_ports_config_t>(CLAP_EXT_AUDIO_PORTS_CONFIG);
    }
    const clap_plugin_gui_t* gui() const { return ext<clap_plugin_gui_t>(CLAP_EXT_GUI); }
    const clap_plugin_latency_t* latency() const { return ext<clap_plugin_latency_t>(CLAP_EXT_LATENCY); }
    const clap_plugin_tail_t* tail() const { return ext<clap_plugin_tail_t>(CLAP_EXT_TAIL); }
    const clap_plugin_render_t* render() const { return ext<clap_plugin_render_t>(CLAP_EXT_RENDER); }

    // Parameter helpers over clap.params; they throw Error if the plug-in lacks the extension.
    std::vector<clap_param_info_t> param_infos() const;
    // Matches the parameter name without regard to case.
    std::optional<clap_param_info_t> find_param(std::string_view name) const;
    std::optional<double> value(clap_id id) const;
    std::optional<std::string> text(clap_id id, double value, uint32_t capacity = 256) const;
    std::optional<double> parse(clap_id id, const std::string& text) const;

    // State helpers over clap.state; they throw Error if the plug-in lacks the extension.
    std::optional<std::vector<uint8_t>> save_state() const;
    bool load_state(std::span<const uint8_t> bytes, size_t max_per_read = kUnlimited) const;

private:
    const clap_plugin_params_t& require_params() const;
    const clap_plugin_state_t& require_state() const;

    TestHost& host_;
    const clap_plugin_t* plugin_ = nullptr;
    bool active_ = false;
    bool processing_ = false;
    int64_t steadyTime_ = 0;
    InputEvents noInput_;
    OutputEvents discard_;
};

// A thread of its own that the host knows as its audio thread. run() executes a job there and waits
// for it; nothing in the hand-over allocates or locks on the audio thread while the job runs.
class AudioThread {
public:
    explicit AudioThread(TestHost& host);
    ~AudioThread();
    AudioThread(const AudioThread&) = delete;
    AudioThread& operator=(const AudioThread&) = delete;

    void run(const std::function<void()>& job);

private:
    void loop();

    std::mutex mutex_;
    std::condition_variable cv_;
    const std::function<void()>* job_ = nullptr;
    bool done_ = false;
    bool quit_ = false;
    std::thread thread_;
};

// Runs a whole signal through the instance, block by block, and returns the output. The instance
// must be active and processing; io's channel count must match the signal's.
Signal process_signal(Instance& instance, AudioIO& io, const Signal& input, uint32_t block);

}  // namespace hostkit
