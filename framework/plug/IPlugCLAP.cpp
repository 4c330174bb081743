/*
 * Connects a plug-in instance to a CLAP host. Static callback tables recover the instance from the
 * host's pointer and forward to it. A process call applies the host's parameter events, renders
 * the audio in pieces that fit the scratch memory, then sends queued editor changes out; a
 * parameter flush does the same without the audio. Latency and flush notices raised off the main
 * thread are kept as atomic flags, which the idle timer or a main-thread callback turns into host
 * calls. An open editor is pumped by timers and a watched descriptor, or by callbacks that a
 * helper thread requests.
 */
#include "framework/plug/IPlugCLAP.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

#include "framework/plug/HostCallGuard.h"
#include "framework/plug/ScopedFlushToZero.h"

namespace iplug {
namespace {

// The downcast must stay a static_cast on the helper's pointer: IPlugCLAP has several bases, so
// the address of its clap::helpers::Plugin part can differ from that of the whole object.
IPlugCLAP* Self(const clap_plugin_t* plugin) {
    return static_cast<IPlugCLAP*>(clap::helpers::Plugin::from(plugin));
}

// The result is terminated even when the name is cut to CLAP_NAME_SIZE - 1 characters, and a null
// source gives an empty name. The "%s" format keeps a percent sign in a name from being read as a
// conversion.
void CopyName(char (&dst)[CLAP_NAME_SIZE], const char* src) {
    std::snprintf(dst, sizeof dst, "%s", src ? src : "");
}

// Adds up the channels over all ports, so two stereo buffers give 4. A null array counts as no
// channels whatever the count says.
uint32_t TotalChannels(const clap_audio_buffer_t* buffers, uint32_t count) {
    uint32_t total = 0;
    for (uint32_t i = 0; buffers && i < count; ++i) total += buffers[i].channel_count;
    return total;
}

}  // namespace

// The extension tables a host receives; each entry forwards to the instance, and none lets an
// exception escape into the host.
struct ClapExtensions {
    // The entries of this and the following tables are matched by position, so their order must be
    // that of the CLAP struct. A negative latency is reported as 0; cast directly, -1 would become
    // 4294967295.
    static constexpr clap_plugin_latency_t kLatency = {[](const clap_plugin_t* p) noexcept -> uint32_t {
        return static_cast<uint32_t>(std::max(Self(p)->GetLatency(), 0));
    }};

    // The output ends with the input: no tail.
    static constexpr clap_plugin_tail_t kTail = {[](const clap_plugin_t*) noexcept -> uint32_t { return 0; }};

    // The first entry answers that the plug-in has no hard real-time requirement, so a host may
    // render it offline.
    static constexpr clap_plugin_render_t kRender = {
        [](const clap_plugin_t*) noexcept { return false; },
        [](const clap_plugin_t* p, clap_plugin_render_mode mode) noexcept {
            IPlugCLAP* self = Self(p);
            // An unknown mode is reported and refused, and the current mode stays as it was.
            if (mode != CLAP_RENDER_REALTIME && mode != CLAP_RENDER_OFFLINE) {
                char message[128];
                std::snprintf(message, sizeof message,
                              "host called clap_plugin_render.set_mode with an unknown mode : %d", mode);
                self->hostMisbehaving(message);
                return false;
            }
            self->SetRenderingOffline(mode == CLAP_RENDER_OFFLINE);
            return true;
        }};

    // There is at most one port per direction. A direction without channels has no port at all,
    // rather than a port with zero channels.
    static constexpr clap_plugin_audio_ports_t kAudioPorts = {
        [](const clap_plugin_t* p, bool isInput) noexcept -> uint32_t {
            const IOConfig* config = Self(p)->SelectedConfig();
            if (!config) return 0;
            return config->NChannels(isInput) > 0 ? 1u : 0u;
        },
        [](const clap_plugin_t* p, uint32_t index, bool isInput, clap_audio_port_info_t* info) noexcept {
            return info && Self(p)->FillPortInfo(index, isInput, info);
        }};

    static constexpr clap_plugin_audio_ports_config_t kAudioPortsConfig = {
        [](const clap_plugin_t* p) noexcept -> uint32_t { return static_cast<uint32_t>(Self(p)->IOConfigs().size()); },
        [](const clap_plugin_t* p, uint32_t index, clap_audio_ports_config_t* config) noexcept {
            return config && Self(p)->FillConfigInfo(index, config);
        },
        [](const clap_plugin_t* p, clap_id id) noexcept {
            IPlugCLAP* self = Self(p);
            // The ports must not change under a running processor, so the choice is refused while
            // active. The id is the index given out by FillConfigInfo, and comparing it unsigned
            // also rejects CLAP_INVALID_ID.
            if (id >= self->IOConfigs().size() || self->isActive()) return false;
            self->selectedConfig = static_cast<int>(id);
            return true;
        }};

    // A parameter's id is its index. Continuous parameters cross this interface as 0 to 1 and
    // stepped ones in their plain units; the entries for info, value, text and events have to
    // agree on that.
    static constexpr clap_plugin_params_t kParams = {
        [](const clap_plugin_t* p) noexcept -> uint32_t { return static_cast<uint32_t>(Self(p)->NParams()); },
        [](const clap_plugin_t* p, uint32_t index, clap_param_info_t* info) noexcept {
            return info && Self(p)->ParamInfo(index, info);
        },
        [](const clap_plugin_t* p, clap_id id, double* value) noexcept {
            return value && Self(p)->ParamValue(id, value);
        },
        [](const clap_plugin_t* p, clap_id id, double value, char* out, uint32_t capacity) noexcept {
            return out && GuardHostCall(false, [&] { return Self(p)->ParamValueToText(id, value, out, capacity); });
        },
        [](const clap_plugin_t* p, clap_id id, const char* text, double* value) noexcept {
            return text && value && GuardHostCall(false, [&] { return Self(p)->ParamTextToValue(id, text, value); });
        },
        [](const clap_plugin_t* p, const clap_input_events_t* in, const clap_output_events_t* out) noexcept {
            GuardHostCall([&] { Self(p)->ParamsFlush(in, out); });
        }};

    static constexpr clap_plugin_state_t kState = {
        [](const clap_plugin_t* p, const clap_ostream_t* stream) noexcept {
            return GuardHostCall(false, [&] { return Self(p)->StateSave(stream); });
        },
        [](const clap_plugin_t* p, const clap_istream_t* stream) noexcept {
            return GuardHostCall(false, [&] { return Self(p)->StateLoad(stream); });
        }};

    static constexpr clap_plugin_timer_support_t kTimerSupport = {
        [](const clap_plugin_t* p, clap_id id) noexcept { GuardHostCall([&] { Self(p)->OnTimer(id); }); }};

    static constexpr clap_plugin_posix_fd_support_t kPosixFdSupport = {
        [](const clap_plugin_t* p, int fd, clap_posix_fd_flags) noexcept {
            GuardHostCall([&] { Self(p)->OnFd(fd); });
        }};

    // In table order: no preferred API is named, but resizing is announced as possible; the hints
    // then say in which directions.
    static constexpr clap_plugin_gui_t kGui = {
        [](const clap_plugin_t* p, const char* api, bool isFloating) noexcept {
            return Self(p)->GuiIsApiSupported(api, isFloating);
        },
        [](const clap_plugin_t*, const char**, bool*) noexcept { return false; },
        [](const clap_plugin_t* p, const char* api, bool isFloating) noexcept {
            return GuardHostCall(false, [&] { return Self(p)->GuiCreate(api, isFloating); });
        },
        [](const clap_plugin_t* p) noexcept { GuardHostCall([&] { Self(p)->GuiDestroy(); }); },
        // Hosts that never call this leave the editor with the window system's own scale; before
        // create there is no editor to apply it to.
        [](const clap_plugin_t* p, double scale) noexcept {
            return GuardHostCall(false, [&] {
                IEditor* editor = Self(p)->GetEditor();
                return Self(p)->guiCreated && editor && editor->SetHostScale(scale);
            });
        },
        [](const clap_plugin_t* p, uint32_t* width, uint32_t* height) noexcept {
            const IEditor* editor = Self(p)->GetEditor();
            if (!width || !height || !editor) return false;
            *width = static_cast<uint32_t>(editor->Width());
            *height = static_cast<uint32_t>(editor->Height());
            return true;
        },
        [](const clap_plugin_t*) noexcept { return true; },
        [](const clap_plugin_t* p, clap_gui_resize_hints_t* hints) noexcept {
            const IEditor* editor = Self(p)->GetEditor();
            if (!hints || !editor) return false;
            const EditorResizeHints h = editor->ResizeHints();
            hints->can_resize_horizontally = h.canResizeHorizontally;
            hints->can_resize_vertically = h.canResizeVertically;
            hints->preserve_aspect_ratio = h.preserveAspectRatio;
            hints->aspect_ratio_width = h.aspectRatioWidth;
            hints->aspect_ratio_height = h.aspectRatioHeight;
            return true;
        },
        [](const clap_plugin_t* p, uint32_t* width, uint32_t* height) noexcept {
            const IEditor* editor = Self(p)->GetEditor();
            if (!width || !height || !editor) return false;
            // The editor changes the two numbers in place, which hands the size it can accept back
            // to the host.
            editor->AdjustSize(*width, *height);
            return true;
        },
        [](const clap_plugin_t* p, uint32_t width, uint32_t height) noexcept {
            return GuardHostCall(false, [&] {
                // The sizes are capped before the cast, because a value above INT_MAX would turn
                // negative as an int.
                if (IEditor* editor = Self(p)->GetEditor())
                    editor->OnHostResize(static_cast<int>(std::min<uint32_t>(width, INT_MAX)),
                                         static_cast<int>(std::min<uint32_t>(height, INT_MAX)));
                return true;
            });
        },
        [](const clap_plugin_t* p, const clap_window_t* window) noexcept {
            return GuardHostCall(false, [&] { return Self(p)->GuiSetParent(window); });
        },
        // Floating windows are not offered, so there is nothing to be transient for.
        [](const clap_plugin_t*, const clap_window_t*) noexcept { return false; },
        [](const clap_plugin_t*, const char*) noexcept {},
        [](const clap_plugin_t* p) noexcept { return GuardHostCall(false, [&] { return Self(p)->GuiShow(); }); },
        [](const clap_plugin_t* p) noexcept {
            // Hiding closes the editor but keeps parentWindow, so a later show can open it again
            // in the same window.
            GuardHostCall([&] { Self(p)->CloseEditor(); });
            return true;
        }};
};

// Both timers start as CLAP_INVALID_ID, which RegisterTimer and UnregisterTimer read as not
// registered.
IPlugCLAP::IPlugCLAP(const Config& config, const clap_plugin_descriptor_t* desc, const clap_host_t* host)
    : IPlugAPIBase(config),
      IPlugProcessor(config),
      clap::helpers::Plugin(desc, host),
      defaultConfig(config.defaultIOConfig),
      idleTimer(CLAP_INVALID_ID),
      frameTimer(CLAP_INVALID_ID) {}

// The tick thread uses this object and must have been joined before the members go; destroying a
// std::thread that is still joinable would end the process.
IPlugCLAP::~IPlugCLAP() {
    StopEditorTicks();
}

// ---- life-cycle

// Idle work runs about every 20 ms; an open editor redraws at up to 60 frames per second.
constexpr uint32_t kIdlePeriodMs = 20;
// 16 ms is 62.5 ticks a second, the shortest whole-millisecond step from 60.
constexpr uint32_t kFramePeriodMs = 16;

// Puts the default channel configuration in force; the host may select another one while the
// plug-in is inactive.
bool IPlugCLAP::init() {
    selectedConfig = defaultConfig;
    return true;
}

// The idle tick also delivers queued main-thread work: some hosts never call on_main_thread. It is
// registered at the first main-thread call after init(), never inside it: strict hosts read the
// plug-in's timer extension only once init() has returned and end a plug-in that registers before.
void IPlugCLAP::StartIdleTimer() {
    // The flag is set before the attempt, so a host that has no timers or refuses one is asked a
    // single time.
    if (idleTimerAsked) return;
    idleTimerAsked = true;
    RegisterTimer(kIdlePeriodMs, idleTimer);
}

// Prepares all that processing needs, in this order: scratch memory, block size and sample rate,
// the activation hook, the parameter values, then the reset. The later hooks can thus rely on the
// rate and on the values. Running out of memory makes the activation fail instead of throwing into
// the host.
bool IPlugCLAP::activate(double sampleRate, uint32_t minFrames, uint32_t maxFrames) {
    (void)minFrames;
    StartIdleTimer();
    // Checked here, on the main thread, so that a reset on the audio thread never has to report it.
    if (mHostLatency && !mHostLatency->changed) {
        hostMisbehaving("clap_host_latency is partially implemented");
        mHostLatency = nullptr;
    }
    // A host may announce larger blocks than kMaxBlockSize; ProcessAudio cuts those into pieces of
    // scratchFrames.
    const int blockSize = static_cast<int>(std::min<uint32_t>(maxFrames, kMaxBlockSize));
    try {
        // At least 1, because ProcessAudio advances by this number and would not get past a
        // non-empty block with 0.
        scratchFrames = std::max(blockSize, 1);
        // One allocation holds kMaxChannels input channels, as many output channels and one
        // channel of silence. With a maximum of 2 channels and 512 frames that would be 5 * 512 =
        // 2560 doubles. The zero fill is what makes the last channel silent, so nothing may write
        // to it afterwards.
        scratch.assign(static_cast<std::size_t>(scratchFrames) * (2 * kMaxChannels + 1), 0.0);
        SetBlockSize(blockSize);
        SetSampleRate(sampleRate);
        OnActivate(true);
        // Every parameter is announced again, since what the plug-in derives from it may depend on
        // the new sample rate. The -1 stands for no position within a block.
        for (int i = 0; i < NParams(); ++i) OnParamChange(i, kReset, -1);
        OnReset();
    } catch (const std::bad_alloc&) {
        return false;
    }
    // A latency set by the hooks above is announced before activation ends, without waiting for an
    // idle tick.
    if (latencyChangedPending.exchange(false)) SendLatencyChanged();
    // Decided once here, so that process picks its return status from a plain bool.
    hostHasTail = mHostTail != nullptr;
    if (mHostTail && !mHostTail->changed) {
        hostMisbehaving("clap_host_tail is partially implemented");
        hostHasTail = false;
    }
    return true;
}

void IPlugCLAP::deactivate() {
    OnActivate(false);
}

void IPlugCLAP::reset() {
    OnReset();
}

// The editor goes first: closing it stops the frame timer, the descriptor watch and the tick
// thread. Host timers have to be given back here, while the host still expects calls from the
// plug-in.
void IPlugCLAP::onDestroy() {
    if (guiCreated) GuiDestroy();
    UnregisterTimer(idleTimer);
    idleTimerAsked = true;  // the main-thread call that ends destroy registers nothing
}

// Answers request_callback, which may have been called for a latency notice, a flush or an editor
// tick. Only the tick thread sets tickDue, so a callback for another reason does not run the idle
// work.
void IPlugCLAP::onMainThread() {
    StartIdleTimer();
    RunMainThreadTasks();
    if (tickDue.exchange(false)) IdleTick();
}

// Each flag is cleared before its call is made, so a request raised during that call stays set for
// the next round instead of being lost.
void IPlugCLAP::RunMainThreadTasks() {
    if (latencyChangedPending.exchange(false)) SendLatencyChanged();
    if (flushRequested.exchange(false) && mHostParams && mHostParams->request_flush) mHostParams->request_flush(host());
}

// Runs with or without an editor up to the GetUI check. Parameter values go to the editor before
// it is pumped, so the same tick can draw them.
void IPlugCLAP::IdleTick() {
    RunMainThreadTasks();
    OnIdle();
    if (!GetUI()) return;
    SyncEditorToParams();
    GetEditor()->Pump();
}

// Finds changes by comparing with the values last sent, so the audio thread never has to call into
// the editor. New entries start at -1, outside the normalised range, and so count as changed: a
// parameter at 0.5 is sent on the first pass and skipped on the next while it stays at 0.5.
void IPlugCLAP::SyncEditorToParams() {
    valuesShownInEditor.resize(static_cast<std::size_t>(NParams()), -1.0);
    for (int i = 0; i < NParams(); ++i) {
        const double v = GetParam(i)->GetNormalized();
        if (v == valuesShownInEditor[static_cast<std::size_t>(i)]) continue;
        valuesShownInEditor[static_cast<std::size_t>(i)] = v;
        SendParameterValueFromDelegate(i, v, false);
    }
}

void IPlugCLAP::OnTimer(clap_id timerId) {
    // Needed because both timer members hold this same value while unregistered; without the check
    // it would match idleTimer and run a tick.
    if (timerId == CLAP_INVALID_ID) return;
    if (timerId == idleTimer)
        IdleTick();
    else if (timerId == frameTimer && GetUI())
        GetEditor()->Pump();
}

void IPlugCLAP::OnFd(int fd) {
    // The negative test matters for the same reason: watchedFd is -1 while nothing is watched.
    if (fd >= 0 && fd == watchedFd && GetUI()) GetEditor()->Pump();
}

// Returns true when the timer runs, also when it was registered earlier, so repeated calls do not
// stack timers. The id is written only after the host has accepted.
bool IPlugCLAP::RegisterTimer(uint32_t periodMs, clap_id& id) {
    if (id != CLAP_INVALID_ID) return true;
    if (!mHostTimerSupport) return false;
    if (!mHostTimerSupport->register_timer || !mHostTimerSupport->unregister_timer) {
        hostMisbehaving("clap_host_timer_support is partially implemented");
        // Dropping the pointer makes later calls take the path for hosts without timers, and the
        // fault is reported once.
        mHostTimerSupport = nullptr;
        return false;
    }
    clap_id newId = CLAP_INVALID_ID;
    if (!mHostTimerSupport->register_timer(host(), periodMs, &newId)) return false;
    id = newId;
    return id != CLAP_INVALID_ID;
}

// Resetting the id makes a second call harmless and allows the timer to be registered again later.
void IPlugCLAP::UnregisterTimer(clap_id& id) {
    if (id == CLAP_INVALID_ID || !mHostTimerSupport) return;
    mHostTimerSupport->unregister_timer(host(), id);
    id = CLAP_INVALID_ID;
}

// Watching the descriptor lets window events be handled as they arrive, but redrawing still needs
// a steady tick, so the frame timer is set up as well. The editor must already be open, since its
// descriptor is read here.
void IPlugCLAP::StartEditorTicks() {
    const int fd = GetEditor()->EventFd();
    if (fd >= 0 && mHostPosixFdSupport) {
        if (mHostPosixFdSupport->register_fd && mHostPosixFdSupport->modify_fd && mHostPosixFdSupport->unregister_fd) {
            if (mHostPosixFdSupport->register_fd(host(), fd, CLAP_POSIX_FD_READ | CLAP_POSIX_FD_ERROR)) watchedFd = fd;
        } else {
            hostMisbehaving("clap_host_posix_fd_support is partially implemented");
            mHostPosixFdSupport = nullptr;
        }
    }
    if (RegisterTimer(kFramePeriodMs, frameTimer)) return;
    // A host without timers: a thread of ours asks for main-thread callbacks, which do the work.
    if (tickThread.joinable() || !host() || !host()->request_callback) return;
    // Written without the lock because the thread that reads it does not exist yet.
    tickThreadStop = false;
    tickThread = std::thread([this] {
        std::unique_lock lock(tickMutex);
        // wait_for returns false when the 16 ms run out, which runs the body, and true once a stop
        // is asked for, which ends the loop without waiting out the period. The body touches no
        // editor state: it sets a flag and asks for a callback, which CLAP allows from any thread.
        while (!tickWake.wait_for(lock, std::chrono::milliseconds(kFramePeriodMs), [this] { return tickThreadStop; })) {
            tickDue.store(true);
            host()->request_callback(host());
        }
    });
}

// Undoes StartEditorTicks and may be called when nothing is running. After it returns no further
// tick is produced.
void IPlugCLAP::StopEditorTicks() {
    if (watchedFd >= 0 && mHostPosixFdSupport) mHostPosixFdSupport->unregister_fd(host(), watchedFd);
    watchedFd = -1;
    UnregisterTimer(frameTimer);
    if (tickThread.joinable()) {
        {
            // The flag is changed under the mutex, so the change cannot fall between the thread's
            // test and its wait, where the wake-up would be missed.
            std::lock_guard lock(tickMutex);
            tickThreadStop = true;
        }
        tickWake.notify_all();
        tickThread.join();
    }
    // Cleared after the join, when nobody can set it again; a callback the host still has pending
    // then does no tick.
    tickDue.store(false);
}

// May run on the audio thread, where the host must not be notified directly, so it leaves a flag
// for the main thread.
void IPlugCLAP::SetLatency(int samples) {
    IPlugProcessor::SetLatency(samples);
    if (!mHostLatency || !mHostLatency->changed) return;
    // Only a value the host does not know yet is announced: hosts such as Qtractor restart the plug-in
    // from inside changed(), so a notice at every activation would recurse without end.
    if (samples != latencyHostKnows.load()) {
        latencyChangedPending.store(true);
        // While inactive no callback is requested; activate, or an earlier idle tick, picks the
        // flag up.
        if (isActive() && host() && host()->request_callback) host()->request_callback(host());
    }
}

// Compares again at the time of sending. If the host knows 0 and the latency goes to 64 and back
// to 0 before the main thread runs, the flag is still set but nothing is announced.
void IPlugCLAP::SendLatencyChanged() {
    const int latency = GetLatency();
    // Recorded before the call, so that a host restarting the plug-in from inside it hears nothing more.
    if (latency == latencyHostKnows.exchange(latency)) return;
    if (mHostLatency && mHostLatency->changed) mHostLatency->changed(host());
}

// The changes stay in the queue whichever way is taken; this only makes sure that the host comes
// to fetch them. CLAP forbids request_flush on the audio thread, so off the main thread the
// request goes through a flag and a callback.
void IPlugCLAP::RequestParamFlush() {
    if (isProcessing()) return;  // the next process call delivers the changes
    if (isMainThread()) {
        if (mHostParams && mHostParams->request_flush) mHostParams->request_flush(host());
    } else {
        flushRequested.store(true);
        if (host() && host()->request_callback) host()->request_callback(host());
    }
}

// ---- processing

void IPlugCLAP::ProcessInputEvents(const clap_input_events_t* in) {
    if (!in || !in->size || !in->get) return;
    const uint32_t count = in->size(in);
    for (uint32_t i = 0; i < count; ++i) {
        const clap_event_header_t* header = in->get(in, i);
        // Type numbers have a meaning only within their event space, so foreign spaces are skipped
        // before the type is looked at.
        if (!header || header->space_id != CLAP_CORE_EVENT_SPACE_ID) continue;
        // The size is checked before the cast below, so a shorter event is not read past its end.
        if (header->type != CLAP_EVENT_PARAM_VALUE || header->size < sizeof(clap_event_param_value_t)) continue;
        const auto* event = reinterpret_cast<const clap_event_param_value_t*>(header);
        // Compared as an unsigned id: after the cast to int, an id above INT_MAX would be negative
        // and pass an upper-bound test.
        if (event->param_id >= static_cast<clap_id>(NParams())) continue;
        const int index = static_cast<int>(event->param_id);
        IParam* param = GetParam(index);
        // Stepped parameters arrive in plain units, others normalised. On a linear range from 0 to
        // 200 a continuous 0.5 becomes 100, while a stepped 3 stays 3.
        const double value = param->GetStepped() ? event->value : param->FromNormalized(event->value);
        // A NaN compares false with any limit and could pass through a clamp into the audio, so
        // the old value is kept.
        if (std::isnan(value)) continue;
        param->Set(value);
        OnParamChange(index, kHost, static_cast<int>(std::min<uint32_t>(header->time, INT_MAX)));
    }
}

// Takes the consumer's side of a single-consumer queue from both process and flush. That holds
// because CLAP hosts do not run the two at the same time for one plug-in.
void IPlugCLAP::EmitParamChangesToHost(const clap_output_events_t* out) {
    if (!out || !out->try_push) return;
    ParamChangeToHost change;
    // Looks at the oldest change without removing it; it leaves the queue once the host has taken
    // it, so a full output list loses nothing and the order of gesture begin, value and end is
    // kept.
    while (paramChangesToHost.Front(change)) {
        const IParam* param = GetParam(change.paramIdx);
        bool pushed;
        if (change.kind == ParamChangeToHost::kValue) {
            clap_event_param_value_t event{};
            // The fields are size, time, space, type and flags. Time 0 places the change at the
            // start of the block.
            event.header = {sizeof event, 0, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_PARAM_VALUE, 0};
            event.param_id = static_cast<clap_id>(change.paramIdx);
            // -1 is CLAP's wildcard: the value applies to the parameter as a whole, not to one
            // note, port, channel or key.
            event.note_id = -1, event.port_index = -1, event.channel = -1, event.key = -1;
            // The queue holds normalised values; a stepped one is turned back into the plain units
            // announced by ParamInfo.
            event.value = param->GetStepped() ? param->FromNormalized(change.value) : change.value;
            pushed = out->try_push(out, &event.header);
        } else {
            clap_event_param_gesture_t event{};
            const uint16_t type = change.kind == ParamChangeToHost::kBeginGesture ? CLAP_EVENT_PARAM_GESTURE_BEGIN
                                                                                  : CLAP_EVENT_PARAM_GESTURE_END;
            event.header = {sizeof event, 0, CLAP_CORE_EVENT_SPACE_ID, type, 0};
            event.param_id = static_cast<clap_id>(change.paramIdx);
            pushed = out->try_push(out, &event.header);
        }
        if (!pushed) break;  // keep the rest for the next call
        paramChangesToHost.Pop(change);
    }
}

// Gathers the channels of all ports into flat arrays of doubles and processes them in pieces of at
// most scratchFrames. With 512 scratch frames, a block of 1200 runs as 512, 512 and 176. Memory
// comes from activate, so nothing is allocated here.
void IPlugCLAP::ProcessAudio(const clap_process_t* process) {
    // The 32-bit conversions happen here, outside the block processor's own flush-to-zero scope: a
    // subnormal float input, or an output too small for a float, would otherwise reach the host as a
    // subnormal.
    ScopedFlushToZero flushToZero;
    const uint32_t inputCount = process->audio_inputs ? process->audio_inputs_count : 0;
    const uint32_t outputCount = process->audio_outputs ? process->audio_outputs_count : 0;
    const int nIn =
        static_cast<int>(std::min<uint32_t>(TotalChannels(process->audio_inputs, inputCount), kMaxChannels));
    const int nOut =
        static_cast<int>(std::min<uint32_t>(TotalChannels(process->audio_outputs, outputCount), kMaxChannels));

    // The sample format follows the first input buffer, or the first output buffer without inputs.
    bool use64;
    // Tests the channels and not the port count, so input ports without channels leave the choice
    // to the outputs.
    if (nIn > 0)
        use64 = process->audio_inputs[0].data64 != nullptr;
    else if (outputCount > 0)
        use64 = process->audio_outputs[0].data64 != nullptr;
    else
        use64 = false;

    // Splits the scratch memory as activate laid it out: inputs, outputs, silence.
    double* scratchIn = scratch.data();
    double* scratchOut = scratchIn + static_cast<std::size_t>(kMaxChannels) * scratchFrames;
    double* silence = scratchOut + static_cast<std::size_t>(kMaxChannels) * scratchFrames;

    SetChannelConnections(nIn, nOut);
    const uint32_t total = process->frames_count;
    // A block of zero frames still makes one pass, so ProcessBlock gets called; the break at the
    // end is what stops it, as start would not advance.
    for (uint32_t start = 0; start < total || (total == 0 && start == 0);) {
        const int frames = static_cast<int>(std::min<uint32_t>(total - start, static_cast<uint32_t>(scratchFrames)));
        // All kMaxChannels pointers are filled in whatever the host connects, so the block
        // processor never meets an unset one.
        double* inputs[kMaxChannels];
        double* outputs[kMaxChannels];
        // Where a channel goes when the host's buffer is not the 64-bit one processed into: a host
        // that breaks the sample-size contract still hears this block, never its buffer's old contents.
        float* outputs32[kMaxChannels] = {};
        double* outputs64[kMaxChannels] = {};
        // Runs on across ports: two stereo inputs fill channels 0 to 3.
        int c = 0;
        for (uint32_t b = 0; b < inputCount; ++b) {
            const clap_audio_buffer_t& buffer = process->audio_inputs[b];
            for (uint32_t ch = 0; ch < buffer.channel_count && c < kMaxChannels; ++ch, ++c) {
                double* spare = scratchIn + static_cast<std::size_t>(c) * scratchFrames;
                // 64-bit buffers are processed in place of a copy, while 32-bit ones are widened
                // into scratch memory first.
                if (use64 && buffer.data64 && buffer.data64[ch]) {
                    inputs[c] = buffer.data64[ch] + start;
                } else if (!use64 && buffer.data32 && buffer.data32[ch]) {
                    const float* src = buffer.data32[ch] + start;
                    for (int k = 0; k < frames; ++k) spare[k] = src[k];
                    inputs[c] = spare;
                } else {
                    // Reached when the channel is missing or in a format other than the one chosen
                    // for this block.
                    inputs[c] = silence;
                }
            }
        }
        for (; c < kMaxChannels; ++c) inputs[c] = silence;
        c = 0;
        for (uint32_t b = 0; b < outputCount; ++b) {
            const clap_audio_buffer_t& buffer = process->audio_outputs[b];
            for (uint32_t ch = 0; ch < buffer.channel_count && c < kMaxChannels; ++ch, ++c) {
                double* spare = scratchOut + static_cast<std::size_t>(c) * scratchFrames;
                if (use64 && buffer.data64 && buffer.data64[ch]) {
                    outputs[c] = buffer.data64[ch] + start;
                } else {
                    outputs[c] = spare;
                    if (buffer.data32 && buffer.data32[ch])
                        outputs32[c] = buffer.data32[ch] + start;
                    else if (buffer.data64 && buffer.data64[ch])
                        outputs64[c] = buffer.data64[ch] + start;
                }
            }
        }
        // Outputs the host did not connect each get memory of their own to write to; what lands
        // there is dropped.
        for (; c < kMaxChannels; ++c) outputs[c] = scratchOut + static_cast<std::size_t>(c) * scratchFrames;

        ProcessBlock(inputs, outputs, frames);

        // Channels written straight into the host's buffer have neither pointer set and need no
        // copy.
        for (c = 0; c < nOut; ++c) {
            if (outputs32[c])
                for (int k = 0; k < frames; ++k) outputs32[c][k] = static_cast<float>(outputs[c][k]);
            else if (outputs64[c])
                std::copy(outputs[c], outputs[c] + frames, outputs64[c]);
        }
        // Channels past the most the plug-in processes are silent.
        for (uint32_t b = 0, first = 0; b < outputCount; first += process->audio_outputs[b].channel_count, ++b) {
            const clap_audio_buffer_t& buffer = process->audio_outputs[b];
            for (uint32_t ch = 0; ch < buffer.channel_count; ++ch) {
                // first is the flat index of the buffer's first channel. If 8 channels were the
                // maximum, a second port starting at 6 would have its channels 0 and 1 left alone
                // and those from 2 on cleared. Each pass clears its own piece of the block.
                if (first + ch < static_cast<uint32_t>(kMaxChannels)) continue;
                if (buffer.data32 && buffer.data32[ch]) std::fill_n(buffer.data32[ch] + start, frames, 0.0f);
                if (buffer.data64 && buffer.data64[ch]) std::fill_n(buffer.data64[ch] + start, frames, 0.0);
            }
        }
        if (total == 0) break;
        start += static_cast<uint32_t>(frames);
    }
}

// Events come first so that this block already hears them, and the editor's changes go out last.
// With a tail extension the host is told to ask for the tail length; otherwise it may stop calling
// once the output is quiet.
clap_process_status IPlugCLAP::process(const clap_process_t* process) {
    ProcessInputEvents(process->in_events);
    ProcessAudio(process);
    EmitParamChangesToHost(process->out_events);
    return hostHasTail ? CLAP_PROCESS_TAIL : CLAP_PROCESS_CONTINUE_IF_NOT_QUIET;
}

// ---- extensions

const void* IPlugCLAP::extension(const char* id) {
    // The tables are static constants, so a pointer handed out here stays valid independently of
    // the instance.
    if (!std::strcmp(id, CLAP_EXT_STATE)) return &ClapExtensions::kState;
    if (!std::strcmp(id, CLAP_EXT_RENDER)) return &ClapExtensions::kRender;
    if (!std::strcmp(id, CLAP_EXT_LATENCY)) return &ClapExtensions::kLatency;
    if (!std::strcmp(id, CLAP_EXT_AUDIO_PORTS)) return &ClapExtensions::kAudioPorts;
    if (!std::strcmp(id, CLAP_EXT_AUDIO_PORTS_CONFIG)) return &ClapExtensions::kAudioPortsConfig;
    if (!std::strcmp(id, CLAP_EXT_PARAMS)) return &ClapExtensions::kParams;
    if (!std::strcmp(id, CLAP_EXT_GUI)) return &ClapExtensions::kGui;
    if (!std::strcmp(id, CLAP_EXT_TAIL)) return &ClapExtensions::kTail;
    if (!std::strcmp(id, CLAP_EXT_TIMER_SUPPORT)) return &ClapExtensions::kTimerSupport;
    if (!std::strcmp(id, CLAP_EXT_POSIX_FD_SUPPORT)) return &ClapExtensions::kPosixFdSupport;
    return nullptr;
}

// Null when the selection lies outside the list; the callers then report no ports.
const IOConfig* IPlugCLAP::SelectedConfig() const {
    const auto& configs = IOConfigs();
    if (selectedConfig < 0 || selectedConfig >= static_cast<int>(configs.size())) return nullptr;
    return &configs[selectedConfig];
}

// Null leaves the layout unspecified in CLAP, as for 6 channels, which are neither mono nor
// stereo.
static const char* PortType(int channels) {
    return channels == 1 ? CLAP_PORT_MONO : channels == 2 ? CLAP_PORT_STEREO : nullptr;
}

bool IPlugCLAP::FillPortInfo(uint32_t index, bool isInput, clap_audio_port_info_t* info) const {
    const IOConfig* config = SelectedConfig();
    if (!config) return false;
    const int channels = config->NChannels(isInput);
    if (index != 0 || channels <= 0) return false;
    *info = {};
    info->id = index;
    CopyName(info->name, isInput ? "Input" : "Output");
    // Requiring a common sample size is what lets ProcessAudio choose the format from a single
    // buffer. 64 bits are preferred because processing is in double and needs no conversion then.
    info->flags = CLAP_AUDIO_PORT_IS_MAIN | CLAP_AUDIO_PORT_SUPPORTS_64BITS | CLAP_AUDIO_PORT_PREFERS_64BITS |
                  CLAP_AUDIO_PORT_REQUIRES_COMMON_SAMPLE_SIZE;
    info->channel_count = static_cast<uint32_t>(channels);
    info->port_type = PortType(channels);
    // Tells the host not to use one buffer as both input and output.
    info->in_place_pair = CLAP_INVALID_ID;
    return true;
}

bool IPlugCLAP::FillConfigInfo(uint32_t index, clap_audio_ports_config_t* config) const {
    const auto& configs = IOConfigs();
    if (index >= configs.size()) return false;
    const IOConfig& io = configs[index];
    *config = {};
    // The same number comes back in the select call, which uses it as an index into IOConfigs.
    config->id = index;
    CopyName(config->name, io.name.c_str());
    config->input_port_count = io.inputChannels > 0 ? 1u : 0u;
    config->output_port_count = io.outputChannels > 0 ? 1u : 0u;
    config->has_main_input = io.inputChannels > 0;
    // A negative channel count is reported as 0, since the field is unsigned.
    config->main_input_channel_count = static_cast<uint32_t>(std::max(io.inputChannels, 0));
    config->main_input_port_type = PortType(io.inputChannels);
    config->has_main_output = io.outputChannels > 0;
    config->main_output_channel_count = static_cast<uint32_t>(std::max(io.outputChannels, 0));
    config->main_output_port_type = PortType(io.outputChannels);
    return true;
}

bool IPlugCLAP::ParamInfo(uint32_t index, clap_param_info_t* info) const {
    // Capped so that a huge index does not become negative; GetParam is expected to give null for
    // an index out of range.
    const IParam* param = GetParam(static_cast<int>(std::min<uint32_t>(index, INT_MAX)));
    if (!param) return false;
    *info = {};
    // Hosts store automation under this id, so moving a parameter to another index would attach
    // existing automation to the wrong one.
    info->id = index;
    info->flags = CLAP_PARAM_IS_AUTOMATABLE | CLAP_PARAM_REQUIRES_PROCESS;
    if (param->GetStepped()) info->flags |= CLAP_PARAM_IS_STEPPED;
    // Without a cookie, events are resolved through their parameter id.
    info->cookie = nullptr;
    CopyName(info->name, param->GetName());
    if (param->GetStepped()) {
        info->min_value = param->GetMin();
        info->max_value = param->GetMax();
        info->default_value = param->GetDefault();
    } else {
        // Continuous parameters show the host a plain 0 to 1 range; their real range appears in
        // the text conversions.
        info->min_value = 0.0;
        info->max_value = 1.0;
        info->default_value = param->GetDefault(true);
    }
    return true;
}

bool IPlugCLAP::ParamValue(clap_id id, double* value) const {
    const IParam* param = GetParam(static_cast<int>(std::min<clap_id>(id, INT_MAX)));
    if (!param) return false;
    *value = param->GetStepped() ? param->Value() : param->GetNormalized();
    return true;
}

bool IPlugCLAP::ParamValueToText(clap_id id, double value, char* out, uint32_t capacity) const {
    const IParam* param = GetParam(static_cast<int>(std::min<clap_id>(id, INT_MAX)));
    if (!param || std::isnan(value)) return false;
    // Converts to plain units first, then constrains, so the host gets a text even for a value
    // outside the range.
    const double plain = param->Constrain(param->GetStepped() ? value : param->FromNormalized(value));
    return param->GetDisplayWithLabel(plain, out, capacity) >= 0;
}

// The reverse of ParamValueToText: the text is read in plain units and goes back normalised unless
// stepped. On a linear range from 0 to 200, a text read as 50 returns 0.25.
bool IPlugCLAP::ParamTextToValue(clap_id id, const char* text, double* value) const {
    const IParam* param = GetParam(static_cast<int>(std::min<clap_id>(id, INT_MAX)));
    if (!param) return false;
    const double plain = param->StringToValue(text);
    *value = param->GetStepped() ? plain : param->ToNormalized(plain);
    return true;
}

void IPlugCLAP::ParamsFlush(const clap_input_events_t* in, const clap_output_events_t* out) {
    // Inactive, a flush comes from the main thread.
    if (!isActive()) StartIdleTimer();
    // The host's values are applied before the editor's are sent, the same order as in process.
    ProcessInputEvents(in);
    EmitParamChangesToHost(out);
}

// ---- state

bool IPlugCLAP::StateSave(const clap_ostream_t* stream) {
    StartIdleTimer();
    if (!stream || !stream->write) return false;
    IByteChunk chunk;
    if (!SerializeState(chunk)) return false;
    const uint8_t* data = chunk.GetData();
    uint64_t remaining = static_cast<uint64_t>(chunk.Size());
    while (remaining > 0) {
        const int64_t written = stream->write(stream, data, remaining);
        // 0 counts as failure too; trying again on a stream that takes nothing could go on
        // forever.
        if (written < 1) return false;
        // Guards against a host that reports more than it was offered, which would make the
        // unsigned remainder wrap round.
        const uint64_t advance = std::min<uint64_t>(static_cast<uint64_t>(written), remaining);
        data += advance;
        remaining -= advance;
    }
    return true;
}

bool IPlugCLAP::StateLoad(const clap_istream_t* stream) {
    StartIdleTimer();
    if (!stream || !stream->read) return false;
    // Read to its end in bounded pieces, so that a failing stream fails the load, but only what the
    // layout can use is kept: a longer stream's further bytes are skipped, never held in memory.
    IByteChunk chunk;
    uint8_t buffer[4096];
    const uint64_t wanted = static_cast<uint64_t>(std::max(StateBytesUsed(), 0));
    for (;;) {
        const int64_t read = stream->read(stream, buffer, sizeof buffer);
        if (read == 0) break;
        if (read < 0) return false;
        const uint64_t held = static_cast<uint64_t>(chunk.Size());
        // If 5000 bytes are wanted, a first read of 4096 is kept whole, a second gives 904, and
        // later ones 0. Because held never exceeds wanted, the subtraction cannot wrap.
        const uint64_t keep = std::min({static_cast<uint64_t>(read), uint64_t{sizeof buffer}, wanted - held});
        if (keep > 0 && !chunk.PutBytes(buffer, static_cast<std::size_t>(keep))) return false;
    }
    if (UnserializeState(chunk, 0) < 0) return false;
    // Runs before the rescan, so a host that reads the values from inside that call sees the
    // restored state. An open editor follows at the next idle tick.
    OnRestoreState();
    if (mHostParams) {
        if (mHostParams->rescan && mHostParams->clear && mHostParams->request_flush) {
            mHostParams->rescan(host(), CLAP_PARAM_RESCAN_VALUES);
        } else {
            hostMisbehaving("clap_host_params is partially implemented");
        }
    }
    return true;
}

// ---- editor

// Only embedded windows of an API the editor can open; a host that asked for anything else would
// offer an editor that never comes.
bool IPlugCLAP::GuiIsApiSupported(const char* api, bool isFloating) const {
    return api && !isFloating && GetEditor() && GetEditor()->SupportsApi(api);
}

// Opens no window yet, as the parent is not known before set_parent.
bool IPlugCLAP::GuiCreate(const char* api, bool isFloating) {
    if (!GuiIsApiSupported(api, isFloating)) return false;
    StartIdleTimer();
    guiCreated = true;
    GetEditor()->OnCreate();
    return true;
}

// The parent is forgotten as well, so a later show cannot open into a window the host has
// destroyed.
void IPlugCLAP::GuiDestroy() {
    CloseEditor();
    parentWindow = 0;
    guiCreated = false;
}

bool IPlugCLAP::GuiSetParent(const clap_window_t* window) {
    if (!guiCreated || !window) return false;
    // The handle is a union whose member depends on the API. An X11 id is an unsigned long, which
    // is narrower than a pointer on 64-bit Windows, so the win32 member must be read there.
    const bool win32 = window->api && !std::strcmp(window->api, CLAP_WINDOW_API_WIN32);
    const uintptr_t parent = win32 ? reinterpret_cast<uintptr_t>(window->win32) : static_cast<uintptr_t>(window->x11);
    if (!parent) return false;
    // A host may set a new parent while the editor is open; the old window is closed before the
    // new one opens.
    if (GetUI()) CloseEditor();
    parentWindow = parent;
    return OpenEditor(parent);
}

bool IPlugCLAP::GuiShow() {
    // set_parent opened the editor already; show after it is the usual order and succeeds.
    if (GetUI()) return true;
    if (!parentWindow) return false;
    return OpenEditor(parentWindow);
}

bool IPlugCLAP::OpenEditor(uintptr_t parent) {
    if (!GetEditor()->Open(parent)) return false;
    // The editor-opened hook showed every value; later changes follow at the idle ticks.
    valuesShownInEditor.clear();
    // With the list just cleared, this pass treats every parameter as changed and so records the
    // values the editor starts from.
    SyncEditorToParams();
    StartEditorTicks();
    return true;
}

// Ticks stop before the window closes, so the descriptor is unregistered while it is still open
// and no pump reaches an editor that is going away.
void IPlugCLAP::CloseEditor() {
    StopEditorTicks();
    if (GetUI())
        GetEditor()->Close();
    else
        OnUIClose();
}

// Handles a size change that starts in the editor and needs the host's consent.
void IPlugCLAP::EditorResizeFromUI(int width, int height) {
    IEditor* editor = GetEditor();
    if (!editor) return;
    const bool changed = width != editor->Width() || height != editor->Height();
    // The host may set a size from inside request_resize, which can lead back here; the flag keeps
    // that from sending a second request within the first.
    if (!changed || resizeRequestInFlight) return;
    if (mHostGui && mHostGui->request_resize && mHostGui->resize_hints_changed && mHostGui->request_show &&
        mHostGui->request_hide && mHostGui->closed) {
        // Recorded first: hosts may call get_size, adjust_size and set_size from inside request_resize.
        const int oldWidth = editor->Width(), oldHeight = editor->Height();
        editor->SetSize(width, height);
        resizeRequestInFlight = true;
        const bool accepted =
            mHostGui->request_resize(host(), static_cast<uint32_t>(width), static_cast<uint32_t>(height));
        resizeRequestInFlight = false;
        // After a refusal the old size returns only if the editor still has the requested one. If
        // 800 x 600 asked for 1000 x 700 and the host set 900 x 650 meanwhile, 900 x 650 stays.
        if (accepted)
            editor->OnHostResize(width, height);
        else if (editor->Width() == width && editor->Height() == height)
            editor->SetSize(oldWidth, oldHeight);
    } else if (mHostGui) {
        hostMisbehaving("clap_host_gui is partially implemented");
    }
}

}  // namespace iplug
