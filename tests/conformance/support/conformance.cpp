/*
 * Implements the shared pieces of the conformance checks: host setup, library loading, a plug-in
 * instance, random data and event lists. A Plugin holds a share of the library for as long as its
 * instance lives, and Start must succeed before audio is processed. Setup problems surface either
 * as GoogleTest failures or as hostkit::Error.
 */
#include "conformance.h"

#include <cstring>
#include <mutex>

namespace orvane_test {

hostkit::HostConfig HostConfig(EHostKind kind) {
    return kind == EHostKind::Bare ? hostkit::HostConfig::Bare() : hostkit::HostConfig{};
}

const char* HostName(EHostKind kind) {
    return kind == EHostKind::Bare ? "BareHost" : "FullHost";
}

void PrintTo(EHostKind kind, std::ostream* os) {
    *os << HostName(kind);
}

std::shared_ptr<hostkit::Library> SharedLibrary() {
    // The lock spans both the lookup and the load, so two threads cannot each load a library. The
    // weak pointer keeps nothing alive: once the last holder is gone, the next call loads afresh.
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

Plugin::Plugin(EHostKind kind) : library(SharedLibrary()), host(HostConfig(kind)), inst(*library, host, kPluginId) {
    EXPECT_TRUE(inst.Init());
}

// The port configuration is chosen before activation, since CLAP allows the change only while
// inactive. Its id is the channel count less one: 0 for mono, 1 for stereo. A failed ASSERT leaves
// only this method, and the caller runs on.
void Plugin::Start(uint32_t channels, double rate, uint32_t maxFrames) {
    const clap_plugin_audio_ports_config_t* configs = inst.AudioPortsConfig();
    ASSERT_NE(configs, nullptr);
    ASSERT_TRUE(configs->select(Clap(), channels - 1));
    ASSERT_TRUE(inst.Activate(rate, 1, maxFrames));
    ASSERT_TRUE(inst.StartProcessing());
}

const clap_plugin_params_t& Plugin::Params() const {
    const clap_plugin_params_t* p = inst.Params();
    if (!p) throw hostkit::Error("no clap.params");
    return *p;
}

clap_param_info_t Plugin::Info(uint32_t index) const {
    clap_param_info_t info{};
    if (!Params().get_info(Clap(), index, &info)) throw hostkit::Error("get_info failed");
    return info;
}

std::vector<double> Plugin::Values() const {
    std::vector<double> out;
    const uint32_t n = ParamCount();
    for (uint32_t i = 0; i < n; ++i) {
        double v = 0;
        // A failed read is reported but still adds an entry, so positions in the result stay
        // parameter indices.
        EXPECT_TRUE(Params().get_value(Clap(), Info(i).id, &v)) << i;
        out.push_back(v);
    }
    return out;
}

void Plugin::Flush(const EventList& events) {
    Params().flush(Clap(), events.Clap(), discard.Clap());
    discard.Clear();
}

std::vector<double> Rng::Noise(size_t frames, double amplitude) {
    std::vector<double> s(frames);
    for (double& v : s) v = Uniform(-amplitude, amplitude);
    return s;
}

std::vector<uint8_t> Rng::Bytes(size_t count) {
    std::vector<uint8_t> b(count);
    for (uint8_t& v : b) v = static_cast<uint8_t>(gen());
    return b;
}

clap_event_header_t Header(uint16_t type, uint32_t size, uint32_t time, uint16_t space) {
    return hostkit::Header(size, time, space, type);
}

// The C callbacks find their list through ctx, which holds this object's address; a copied list
// would still point at the old object, hence the deleted copy operations.
EventList::EventList() {
    list.ctx = this;
    list.size = [](const clap_input_events_t* l) { return static_cast<const EventList*>(l->ctx)->size(); };
    list.get = [](const clap_input_events_t* l, uint32_t i) -> const clap_event_header_t* {
        const auto* self = static_cast<const EventList*>(l->ctx);
        if (i >= self->offsets.size()) return nullptr;
        return reinterpret_cast<const clap_event_header_t*>(self->storage.data() + self->offsets[i]);
    };
}

// The event must be the header of an object at least event.size bytes long, since that many bytes
// are copied. Storage grows in 8-byte words to keep events aligned: 20 bytes take (20 + 7) / 8 = 3
// words. Offsets are kept instead of pointers because growth may move the storage.
EventList& EventList::Add(const clap_event_header_t& event) {
    const size_t size = std::max<size_t>(event.size, sizeof(clap_event_header_t));
    const size_t at = storage.size();
    storage.resize(at + (size + 7) / 8, 0);
    std::memcpy(storage.data() + at, &event, size);
    offsets.push_back(at);
    return *this;
}

EventList& EventList::Param(clap_id id, double value, uint32_t time, uint16_t space, void* cookie) {
    clap_event_param_value_t e{};
    e.header = Header(CLAP_EVENT_PARAM_VALUE, sizeof e, time, space);
    e.param_id = id;
    e.cookie = cookie;
    // In CLAP, -1 is the wildcard, so the value applies to the whole parameter and not to one
    // note, port, channel or key.
    e.note_id = -1;
    e.port_index = -1;
    e.channel = -1;
    e.key = -1;
    e.value = value;
    return Add(e.header);
}

void EventList::Clear() {
    storage.clear();
    offsets.clear();
}

}  // namespace orvane_test
