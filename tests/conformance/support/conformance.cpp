#include "conformance.h"

#include <cstring>
#include <mutex>

namespace conf {

hostkit::HostConfig host_config(HostKind kind) {
    return kind == HostKind::Bare ? hostkit::HostConfig::bare() : hostkit::HostConfig{};
}

const char* host_name(HostKind kind) {
    return kind == HostKind::Bare ? "BareHost" : "FullHost";
}

void PrintTo(HostKind kind, std::ostream* os) {
    *os << host_name(kind);
}

std::shared_ptr<hostkit::Library> shared_library() {
    static std::mutex mutex;
    static std::weak_ptr<hostkit::Library> current;
    std::lock_guard lock(mutex);
    std::shared_ptr<hostkit::Library> library = current.lock();
    if (!library) {
        library = std::make_shared<hostkit::Library>(ORVANE_CLAP_PATH);
        current = library;
    }
    return library;
}

Plugin::Plugin(HostKind kind) : library(shared_library()), host(host_config(kind)), inst(*library, host, kPluginId) {
    EXPECT_TRUE(inst.init());
}

void Plugin::start(uint32_t channels, double rate, uint32_t max_frames) {
    const clap_plugin_audio_ports_config_t* configs = inst.audio_ports_config();
    ASSERT_NE(configs, nullptr);
    ASSERT_TRUE(configs->select(clap(), channels - 1));
    ASSERT_TRUE(inst.activate(rate, 1, max_frames));
    ASSERT_TRUE(inst.start_processing());
}

const clap_plugin_params_t& Plugin::params() const {
    const clap_plugin_params_t* p = inst.params();
    if (!p) throw hostkit::Error("no clap.params");
    return *p;
}

clap_param_info_t Plugin::info(uint32_t index) const {
    clap_param_info_t info{};
    if (!params().get_info(clap(), index, &info)) throw hostkit::Error("get_info failed");
    return info;
}

std::vector<double> Plugin::values() const {
    std::vector<double> out;
    const uint32_t n = param_count();
    for (uint32_t i = 0; i < n; ++i) {
        double v = 0;
        EXPECT_TRUE(params().get_value(clap(), info(i).id, &v)) << i;
        out.push_back(v);
    }
    return out;
}

void Plugin::flush(const EventList& events) {
    params().flush(clap(), events.clap(), discard_.clap());
    discard_.clear();
}

std::vector<double> Rng::noise(size_t frames, double amplitude) {
    std::vector<double> s(frames);
    for (double& v : s) v = uniform(-amplitude, amplitude);
    return s;
}

std::vector<uint8_t> Rng::bytes(size_t count) {
    std::vector<uint8_t> b(count);
    for (uint8_t& v : b) v = static_cast<uint8_t>(gen_());
    return b;
}

clap_event_header_t header(uint16_t type, uint32_t size, uint32_t time, uint16_t space) {
    return hostkit::header(size, time, space, type);
}

EventList::EventList() {
    list_.ctx = this;
    list_.size = [](const clap_input_events_t* l) { return static_cast<const EventList*>(l->ctx)->size(); };
    list_.get = [](const clap_input_events_t* l, uint32_t i) -> const clap_event_header_t* {
        const auto* self = static_cast<const EventList*>(l->ctx);
        if (i >= self->offsets_.size()) return nullptr;
        return reinterpret_cast<const clap_event_header_t*>(self->storage_.data() + self->offsets_[i]);
    };
}

EventList& EventList::add(const clap_event_header_t& event) {
    const size_t size = std::max<size_t>(event.size, sizeof(clap_event_header_t));
    const size_t at = storage_.size();
    storage_.resize(at + (size + 7) / 8, 0);
    std::memcpy(storage_.data() + at, &event, size);
    offsets_.push_back(at);
    return *this;
}

EventList& EventList::param(clap_id id, double value, uint32_t time, uint16_t space, void* cookie) {
    clap_event_param_value_t e{};
    e.header = header(CLAP_EVENT_PARAM_VALUE, sizeof e, time, space);
    e.param_id = id;
    e.cookie = cookie;
    e.note_id = -1;
    e.port_index = -1;
    e.channel = -1;
    e.key = -1;
    e.value = value;
    return add(e.header);
}

void EventList::clear() {
    storage_.clear();
    offsets_.clear();
}

}  // namespace conf
