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

    const clap_plugin_t* Clap() const { return plugin; }
    TestHost& Host() const { return host; }

    bool Init();
    bool Activate(double sampleRate, uint32_t minFrames, uint32_t maxFrames);
    void Deactivate();
    bool StartProcessing();
    void StopProcessing();
    void Reset();
    bool Active() const { return active; }
    bool Processing() const { return processing; }

    // One process call over the first `frames` frames of io. Null event lists mean empty ones.
    clap_process_status Process(AudioIO& io, uint32_t frames, const InputEvents* in = nullptr,
                                OutputEvents* out = nullptr);
    // A parameter flush with the given events.
    void Flush(const InputEvents& in, OutputEvents* out = nullptr);
    // Calls on_main_thread if the plug-in asked for a callback since the last call; true if it did.
    bool RunMainThreadCallbacks();

    const void* Extension(const char* id) const;
    template <class T>
    const T* Ext(const char* id) const {
        return static_cast<const T*>(Extension(id));
    }
    const clap_plugin_params_t* Params() const { return Ext<clap_plugin_params_t>(CLAP_EXT_PARAMS); }
    const clap_plugin_state_t* State() const { return Ext<clap_plugin_state_t>(CLAP_EXT_STATE); }
    const clap_plugin_audio_ports_t* AudioPorts() const { return Ext<clap_plugin_audio_ports_t>(CLAP_EXT_AUDIO_PORTS); }
    const clap_plugin_audio_ports_config_t* AudioPortsConfig() const {
        return Ext<clap_plugin_audio_ports_config_t>(CLAP_EXT_AUDIO_PORTS_CONFIG);
    }
    const clap_plugin_gui_t* Gui() const { return Ext<clap_plugin_gui_t>(CLAP_EXT_GUI); }
    const clap_plugin_latency_t* Latency() const { return Ext<clap_plugin_latency_t>(CLAP_EXT_LATENCY); }
    const clap_plugin_tail_t* Tail() const { return Ext<clap_plugin_tail_t>(CLAP_EXT_TAIL); }
    const clap_plugin_render_t* Render() const { return Ext<clap_plugin_render_t>(CLAP_EXT_RENDER); }

    // Parameter helpers over clap.params; they throw Error if the plug-in lacks the extension.
    std::vector<clap_param_info_t> ParamInfos() const;
    // Matches the parameter name without regard to case.
    std::optional<clap_param_info_t> FindParam(std::string_view name) const;
    std::optional<double> Value(clap_id id) const;
    std::optional<std::string> Text(clap_id id, double value, uint32_t capacity = 256) const;
    std::optional<double> Parse(clap_id id, const std::string& text) const;

    // State helpers over clap.state; they throw Error if the plug-in lacks the extension.
    std::optional<std::vector<uint8_t>> SaveState() const;
    bool LoadState(std::span<const uint8_t> bytes, size_t maxPerRead = kUnlimited) const;

private:
    const clap_plugin_params_t& RequireParams() const;
    const clap_plugin_state_t& RequireState() const;

    TestHost& host;
    const clap_plugin_t* plugin = nullptr;
    bool active = false;
    bool processing = false;
    int64_t steadyTime = 0;
    InputEvents noInput;
    OutputEvents discard;
};

// A thread of its own that the host knows as its audio thread. run() executes a job there and waits
// for it; nothing in the hand-over allocates or locks on the audio thread while the job runs.
class AudioThread {
public:
    explicit AudioThread(TestHost& host);
    ~AudioThread();
    AudioThread(const AudioThread&) = delete;
    AudioThread& operator=(const AudioThread&) = delete;

    void Run(const std::function<void()>& work);

private:
    void Loop();

    std::mutex mutex;
    std::condition_variable cv;
    const std::function<void()>* job = nullptr;
    bool done = false;
    bool quit = false;
    std::thread thread;
};

// Runs a whole signal through the instance, block by block, and returns the output. The instance
// must be active and processing; io's channel count must match the signal's.
Signal ProcessSignal(Instance& instance, AudioIO& io, const Signal& input, uint32_t block);

}  // namespace hostkit
