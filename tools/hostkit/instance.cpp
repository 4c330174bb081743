#include "hostkit/instance.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace hostkit {

namespace {

bool same_ignoring_case(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

}  // namespace

Instance::Instance(const Library& library, TestHost& host, std::string_view id) : host_(host) {
    std::string plugin_id(id);
    if (plugin_id.empty()) {
        const clap_plugin_descriptor_t* d = library.descriptor(0);
        if (!d || !d->id) throw Error("'" + library.path() + "' describes no plug-in");
        plugin_id = d->id;
    }
    plugin_ = library.factory()->create_plugin(library.factory(), host.clap(), plugin_id.c_str());
    if (!plugin_) throw Error("'" + library.path() + "' cannot create plug-in \"" + plugin_id + "\"");
}

Instance::~Instance() {
    if (processing_) stop_processing();
    if (active_) deactivate();
    plugin_->destroy(plugin_);
}

bool Instance::init() {
    host_.set_in_init(true);
    const bool ok = plugin_->init(plugin_);
    host_.set_in_init(false);
    return ok;
}

bool Instance::activate(double sample_rate, uint32_t min_frames, uint32_t max_frames) {
    active_ = plugin_->activate(plugin_, sample_rate, min_frames, max_frames);
    return active_;
}

void Instance::deactivate() {
    plugin_->deactivate(plugin_);
    active_ = false;
}

bool Instance::start_processing() {
    processing_ = plugin_->start_processing(plugin_);
    return processing_;
}

void Instance::stop_processing() {
    plugin_->stop_processing(plugin_);
    processing_ = false;
}

void Instance::reset() {
    plugin_->reset(plugin_);
}

clap_process_status Instance::process(AudioIO& io, uint32_t frames, const InputEvents* in, OutputEvents* out) {
    if (frames > io.capacity()) throw Error("process: more frames than the audio buffers hold");
    clap_process_t p{};
    p.steady_time = steadyTime_;
    p.frames_count = frames;
    p.transport = nullptr;
    p.audio_inputs = io.inputs();
    p.audio_outputs = io.outputs();
    p.audio_inputs_count = 1;
    p.audio_outputs_count = 1;
    p.in_events = (in ? in : &noInput_)->clap();
    p.out_events = (out ? out : &discard_)->clap();
    const clap_process_status status = plugin_->process(plugin_, &p);
    steadyTime_ += frames;
    if (!out) discard_.clear();
    return status;
}

void Instance::flush(const InputEvents& in, OutputEvents* out) {
    require_params().flush(plugin_, in.clap(), (out ? out : &discard_)->clap());
    if (!out) discard_.clear();
}

bool Instance::run_main_thread_callbacks() {
    if (!host_.take_callback_request()) return false;
    plugin_->on_main_thread(plugin_);
    return true;
}

const void* Instance::extension(const char* id) const {
    return plugin_->get_extension(plugin_, id);
}

const clap_plugin_params_t& Instance::require_params() const {
    const clap_plugin_params_t* p = params();
    if (!p) throw Error("the plug-in offers no parameters (clap.params)");
    return *p;
}

const clap_plugin_state_t& Instance::require_state() const {
    const clap_plugin_state_t* s = state();
    if (!s) throw Error("the plug-in offers no state (clap.state)");
    return *s;
}

std::vector<clap_param_info_t> Instance::param_infos() const {
    const clap_plugin_params_t& p = require_params();
    std::vector<clap_param_info_t> infos;
    const uint32_t n = p.count(plugin_);
    for (uint32_t i = 0; i < n; ++i) {
        clap_param_info_t info{};
        if (!p.get_info(plugin_, i, &info)) throw Error("params.get_info failed for index " + std::to_string(i));
        infos.push_back(info);
    }
    return infos;
}

std::optional<clap_param_info_t> Instance::find_param(std::string_view name) const {
    for (const clap_param_info_t& info : param_infos())
        if (same_ignoring_case(info.name, name)) return info;
    return std::nullopt;
}

std::optional<double> Instance::value(clap_id id) const {
    double v = 0;
    if (!require_params().get_value(plugin_, id, &v)) return std::nullopt;
    return v;
}

std::optional<std::string> Instance::text(clap_id id, double value, uint32_t capacity) const {
    std::vector<char> buf(std::max<uint32_t>(capacity, 1), '\0');
    if (!require_params().value_to_text(plugin_, id, value, buf.data(), capacity)) return std::nullopt;
    buf.back() = '\0';
    return std::string(buf.data());
}

std::optional<double> Instance::parse(clap_id id, const std::string& text) const {
    double v = 0;
    if (!require_params().text_to_value(plugin_, id, text.c_str(), &v)) return std::nullopt;
    return v;
}

std::optional<std::vector<uint8_t>> Instance::save_state() const {
    OStream out;
    if (!require_state().save(plugin_, out.clap())) return std::nullopt;
    return out.bytes();
}

bool Instance::load_state(std::span<const uint8_t> bytes, size_t max_per_read) const {
    IStream in(std::vector<uint8_t>(bytes.begin(), bytes.end()), max_per_read);
    return require_state().load(plugin_, in.clap());
}

AudioThread::AudioThread(TestHost& host) {
    thread_ = std::thread([this, &host] {
        host.mark_audio_thread();
        loop();
    });
}

AudioThread::~AudioThread() {
    {
        std::lock_guard lock(mutex_);
        quit_ = true;
    }
    cv_.notify_all();
    thread_.join();
}

void AudioThread::run(const std::function<void()>& job) {
    std::unique_lock lock(mutex_);
    job_ = &job;
    done_ = false;
    cv_.notify_all();
    cv_.wait(lock, [this] { return done_; });
}

void AudioThread::loop() {
    std::unique_lock lock(mutex_);
    for (;;) {
        cv_.wait(lock, [this] { return quit_ || job_ != nullptr; });
        if (quit_) return;
        const std::function<void()>* job = job_;
        job_ = nullptr;
        lock.unlock();
        (*job)();
        lock.lock();
        done_ = true;
        cv_.notify_all();
    }
}

Signal process_signal(Instance& instance, AudioIO& io, const Signal& input, uint32_t block) {
    if (input.size() != io.channels()) throw Error("process_signal: channel count mismatch");
    const size_t frames = input.empty() ? 0 : input[0].size();
    Signal output(input.size(), std::vector<double>(frames));
    block = std::min(block, io.capacity());
    for (size_t pos = 0; pos < frames; pos += block) {
        const auto n = static_cast<uint32_t>(std::min<size_t>(block, frames - pos));
        for (uint32_t c = 0; c < io.channels(); ++c) io.set_input(c, std::span(input[c]).subspan(pos, n));
        instance.process(io, n);
        for (uint32_t c = 0; c < io.channels(); ++c) {
            const std::vector<double> out = io.output(c, n);
            std::copy(out.begin(), out.end(), output[c].begin() + static_cast<std::ptrdiff_t>(pos));
        }
    }
    return output;
}

}  // namespace hostkit
