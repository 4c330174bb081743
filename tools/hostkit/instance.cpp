/*
 * Drives one CLAP plug-in through its life for a test host: create, init, activate, start
 * processing, process, then those steps undone in reverse. Two flags record which steps succeeded,
 * and the destructor relies on them to undo just what is still up. The parameter and state helpers
 * look their extension up at each use and throw Error when it is missing. A worker thread takes
 * one job at a time through a mutex and condition variable, and a free function slices a long
 * signal into process calls.
 */
#include "hostkit/instance.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace hostkit {

namespace {

// The size check comes first because std::equal would otherwise read past the end of a shorter b.
// The casts are needed as std::tolower is undefined for negative char values.
bool SameIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

}  // namespace

Instance::Instance(const Library& library, TestHost& host, std::string_view id) : host(host) {
    // The factory needs a null-terminated string, which a string_view does not promise, hence the
    // copy.
    std::string pluginId(id);
    if (pluginId.empty()) {
        const clap_plugin_descriptor_t* d = library.Descriptor(0);
        if (!d || !d->id) throw Error("'" + library.Path() + "' describes no plug-in");
        pluginId = d->id;
    }
    plugin = library.Factory()->create_plugin(library.Factory(), host.Clap(), pluginId.c_str());
    if (!plugin) throw Error("'" + library.Path() + "' cannot create plug-in \"" + pluginId + "\"");
}

Instance::~Instance() {
    if (processing) StopProcessing();
    if (active) Deactivate();
    plugin->destroy(plugin);
}

bool Instance::Init() {
    host.SetInInit(true);
    const bool ok = plugin->init(plugin);
    host.SetInInit(false);
    return ok;
}

bool Instance::Activate(double sampleRate, uint32_t minFrames, uint32_t maxFrames) {
    // Keeps the plug-in's answer, so that after a refused activation the destructor does not call
    // deactivate.
    active = plugin->activate(plugin, sampleRate, minFrames, maxFrames);
    return active;
}

void Instance::Deactivate() {
    plugin->deactivate(plugin);
    active = false;
}

bool Instance::StartProcessing() {
    processing = plugin->start_processing(plugin);
    return processing;
}

void Instance::StopProcessing() {
    plugin->stop_processing(plugin);
    processing = false;
}

void Instance::Reset() {
    plugin->reset(plugin);
}

clap_process_status Instance::Process(AudioIO& io, uint32_t frames, const InputEvents* in, OutputEvents* out) {
    if (frames > io.Capacity()) throw Error("process: more frames than the audio buffers hold");
    clap_process_t p{};
    // The frames of earlier calls: after blocks of 512 and 256 the next call gets 768. Reset and
    // Deactivate do not set it back.
    p.steady_time = steadyTime;
    p.frames_count = frames;
    p.transport = nullptr;
    p.audio_inputs = io.Inputs();
    p.audio_outputs = io.Outputs();
    p.audio_inputs_count = 1;
    p.audio_outputs_count = 1;
    p.in_events = (in ? in : &noInput)->Clap();
    p.out_events = (out ? out : &discard)->Clap();
    const clap_process_status status = plugin->process(plugin, &p);
    steadyTime += frames;
    // Drops what the plug-in sent when the caller gave no list, so events do not pile up across
    // calls. A caller's own list is not cleared here.
    if (!out) discard.Clear();
    return status;
}

void Instance::Flush(const InputEvents& in, OutputEvents* out) {
    RequireParams().flush(plugin, in.Clap(), (out ? out : &discard)->Clap());
    if (!out) discard.Clear();
}

bool Instance::RunMainThreadCallbacks() {
    // The request is taken before the call, so one made from inside on_main_thread stays pending
    // for the next round.
    if (!host.TakeCallbackRequest()) return false;
    plugin->on_main_thread(plugin);
    return true;
}

const void* Instance::Extension(const char* id) const {
    return plugin->get_extension(plugin, id);
}

const clap_plugin_params_t& Instance::RequireParams() const {
    const clap_plugin_params_t* p = Params();
    if (!p) throw Error("the plug-in offers no parameters (clap.params)");
    return *p;
}

const clap_plugin_state_t& Instance::RequireState() const {
    const clap_plugin_state_t* s = State();
    if (!s) throw Error("the plug-in offers no state (clap.state)");
    return *s;
}

std::vector<clap_param_info_t> Instance::ParamInfos() const {
    const clap_plugin_params_t& p = RequireParams();
    std::vector<clap_param_info_t> infos;
    const uint32_t n = p.count(plugin);
    for (uint32_t i = 0; i < n; ++i) {
        clap_param_info_t info{};
        if (!p.get_info(plugin, i, &info)) throw Error("params.get_info failed for index " + std::to_string(i));
        infos.push_back(info);
    }
    return infos;
}

std::optional<clap_param_info_t> Instance::FindParam(std::string_view name) const {
    for (const clap_param_info_t& info : ParamInfos())
        if (SameIgnoringCase(info.name, name)) return info;
    return std::nullopt;
}

std::optional<double> Instance::Value(clap_id id) const {
    double v = 0;
    if (!RequireParams().get_value(plugin, id, &v)) return std::nullopt;
    return v;
}

std::optional<std::string> Instance::Text(clap_id id, double value, uint32_t capacity) const {
    // At least one byte, so that buf.back() exists even for capacity 0.
    std::vector<char> buf(std::max<uint32_t>(capacity, 1), '\0');
    if (!RequireParams().value_to_text(plugin, id, value, buf.data(), capacity)) return std::nullopt;
    // Ends the text even if the plug-in filled the buffer: with capacity 4 and the bytes "1.25"
    // the result is "1.2".
    buf.back() = '\0';
    return std::string(buf.data());
}

std::optional<double> Instance::Parse(clap_id id, const std::string& text) const {
    double v = 0;
    if (!RequireParams().text_to_value(plugin, id, text.c_str(), &v)) return std::nullopt;
    return v;
}

std::optional<std::vector<uint8_t>> Instance::SaveState() const {
    OStream out;
    if (!RequireState().save(plugin, out.Clap())) return std::nullopt;
    return out.Bytes();
}

bool Instance::LoadState(std::span<const uint8_t> bytes, size_t maxPerRead) const {
    IStream in(std::vector<uint8_t>(bytes.begin(), bytes.end()), maxPerRead);
    return RequireState().load(plugin, in.Clap());
}

AudioThread::AudioThread(TestHost& host) {
    thread = std::thread([this, &host] {
        // Marked from inside the new thread, since the id defaults to the calling thread's, and
        // before Loop, so that the first job already runs as the audio thread.
        host.MarkAudioThread();
        Loop();
    });
}

AudioThread::~AudioThread() {
    {
        std::lock_guard lock(mutex);
        quit = true;
    }
    cv.notify_all();
    thread.join();
}

// A pointer to work is enough because this blocks until the job is done. There is a single job
// slot, so callers must take turns, and a job must not call Run itself or it would wait for its
// own end. An exception leaving a job would end the program.
void AudioThread::Run(const std::function<void()>& work) {
    std::unique_lock lock(mutex);
    job = &work;
    done = false;
    cv.notify_all();
    cv.wait(lock, [this] { return done; });
}

void AudioThread::Loop() {
    std::unique_lock lock(mutex);
    for (;;) {
        cv.wait(lock, [this] { return quit || job != nullptr; });
        if (quit) return;
        const std::function<void()>* next = job;
        // Emptied before the job runs, so the next wait does not pick the same job up again.
        job = nullptr;
        lock.unlock();
        (*next)();
        lock.lock();
        done = true;
        cv.notify_all();
    }
}

// Frames are counted on channel 0, so the other channels must be at least as long, and block must
// be above 0 for the loop to advance. With 1000 frames, block 512 and capacity 256, the calls take
// 256, 256, 256 and 232 frames.
Signal ProcessSignal(Instance& instance, AudioIO& io, const Signal& input, uint32_t block) {
    if (input.size() != io.Channels()) throw Error("process_signal: channel count mismatch");
    const size_t frames = input.empty() ? 0 : input[0].size();
    Signal output(input.size(), std::vector<double>(frames));
    block = std::min(block, io.Capacity());
    for (size_t pos = 0; pos < frames; pos += block) {
        const auto n = static_cast<uint32_t>(std::min<size_t>(block, frames - pos));
        for (uint32_t c = 0; c < io.Channels(); ++c) io.SetInput(c, std::span(input[c]).subspan(pos, n));
        instance.Process(io, n);
        for (uint32_t c = 0; c < io.Channels(); ++c) {
            const std::vector<double> out = io.Output(c, n);
            std::copy(out.begin(), out.end(), output[c].begin() + static_cast<std::ptrdiff_t>(pos));
        }
    }
    return output;
}

}  // namespace hostkit
