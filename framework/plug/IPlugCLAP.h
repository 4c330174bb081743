#pragma once
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "framework/plug/ClapPluginBase.h"
#include "framework/plug/IPlugAPIBase.h"
#include "framework/plug/IPlugProcessor.h"

namespace iplug {

// Binds a plug-in to the CLAP ABI: extensions, activation, the processing frame and the editor calls.
class IPlugCLAP : public IPlugAPIBase, public IPlugProcessor, public clap::helpers::Plugin {
public:
    // The most channels a configuration has: one stereo bus.
    static constexpr int kMaxChannels = 2;
    // Declared block sizes above this are treated as this; longer host blocks are processed in parts.
    static constexpr int kMaxBlockSize = 65536;

    IPlugCLAP(const Config& config, const clap_plugin_descriptor_t* desc, const clap_host_t* host);
    ~IPlugCLAP() override;

    void SetLatency(int samples) override;

protected:
    // The editor wants another size: asks the host, and applies it (IEditor::OnHostResize) once the
    // host accepts; a refused size leaves everything as it was.
    void EditorResizeFromUI(int width, int height) override;
    // Closes the editor if one is open; the editor-closed hook runs either way.
    void CloseEditor();

    void RequestParamFlush() override;

    // clap::helpers::Plugin
    bool init() override;
    bool activate(double sampleRate, uint32_t minFrames, uint32_t maxFrames) override;
    void deactivate() override;
    void reset() override;
    clap_process_status process(const clap_process_t* process) override;
    const void* extension(const char* id) override;
    void onMainThread() override;
    void onDestroy() override;

private:
    friend struct ClapExtensions;

    void ProcessInputEvents(const clap_input_events_t* in);
    void EmitParamChangesToHost(const clap_output_events_t* out);
    void ProcessAudio(const clap_process_t* process);
    void SendLatencyChanged();

    // audio ports and configurations
    const IOConfig* SelectedConfig() const;
    bool FillPortInfo(uint32_t index, bool isInput, clap_audio_port_info_t* info) const;
    bool FillConfigInfo(uint32_t index, clap_audio_ports_config_t* config) const;

    // params
    bool ParamInfo(uint32_t index, clap_param_info_t* info) const;
    bool ParamValue(clap_id id, double* value) const;
    bool ParamValueToText(clap_id id, double value, char* out, uint32_t capacity) const;
    bool ParamTextToValue(clap_id id, const char* text, double* value) const;
    void ParamsFlush(const clap_input_events_t* in, const clap_output_events_t* out);

    // state
    bool StateSave(const clap_ostream_t* stream);
    bool StateLoad(const clap_istream_t* stream);

    // gui
    bool GuiIsApiSupported(const char* api, bool isFloating) const;
    bool GuiCreate(const char* api, bool isFloating);
    void GuiDestroy();
    bool GuiSetParent(const clap_window_t* window);
    bool GuiShow();
    bool OpenEditor(uintptr_t parent);

    // Main-thread ticks: the idle timer (always, where the host offers timers), and while an editor
    // is open its window's events and redraws, from the host's timers and descriptor watch or, on
    // a host without timers, from a thread of ours that asks for main-thread callbacks.
    void RunMainThreadTasks();
    void IdleTick();
    // Shows the editor parameter values that changed elsewhere (host automation, a flush).
    void SyncEditorToParams();
    void OnTimer(clap_id timerId);
    void OnFd(int fd);
    void StartEditorTicks();
    void StopEditorTicks();
    void StartIdleTimer();
    bool RegisterTimer(uint32_t periodMs, clap_id& id);
    void UnregisterTimer(clap_id& id);

    const int defaultConfig;
    int selectedConfig = 0;
    // The latency the host was last told of, or could read before the first activation.
    std::atomic<int> latencyHostKnows{0};
    bool hostHasTail = false;
    std::atomic<bool> latencyChangedPending{false};
    std::atomic<bool> flushRequested{false};

    // 64-bit scratch channels for 32-bit hosts and for channels a host leaves out.
    std::vector<double> scratch;
    int scratchFrames = 0;

    // editor
    bool guiCreated = false;
    uintptr_t parentWindow = 0;
    bool resizeRequestInFlight = false;
    std::vector<double> valuesShownInEditor;

    clap_id idleTimer;
    bool idleTimerAsked = false;
    clap_id frameTimer;
    int watchedFd = -1;
    std::thread tickThread;
    std::mutex tickMutex;
    std::condition_variable tickWake;
    bool tickThreadStop = false;
    std::atomic<bool> tickDue{false};
};

}  // namespace iplug
