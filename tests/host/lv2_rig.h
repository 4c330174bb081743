#pragma once
// A small LV2 host for the tests: loads the built bundle's Orvane.so by path (no description is
// read), maps URIDs, connects every port to its own buffer and drives instantiate, activate, run and
// the state extension as LV2 hosts do.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <lv2/atom/atom.h>
#include <lv2/core/lv2.h>
#include <lv2/state/state.h>
#include <lv2/urid/urid.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace orvane_test {

inline constexpr char kUri[] = "https://halvendt.org/plugins/orvane";
inline constexpr char kStateKey[] = "https://halvendt.org/plugins/orvane#state";
// The atom type of the meter records the notify port carries to the editor.
inline constexpr char kEditorMessage[] = "https://halvendt.org/plugins/orvane#editor-message";

// The port indices of the bundle.
inline constexpr uint32_t kInL = 0, kInR = 1, kOutL = 2, kOutR = 3, kFirstControl = 4, kNumControls = 12, kLatency = 16,
                          kNotify = 17, kDelta = 18, kNumPorts = 19;

// A URID map and unmap over one table.
class Urids {
public:
    Urids() : uridMap{this, MapUri}, uridUnmap{this, UnmapUrid} {}
    LV2_URID Map(const char* uri) { return MapUri(this, uri); }
    const LV2_Feature* MapFeature() { return &mapFeature; }
    const LV2_Feature* UnmapFeature() { return &unmapFeature; }

private:
    static LV2_URID MapUri(LV2_URID_Map_Handle h, const char* uri) {
        auto* self = static_cast<Urids*>(h);
        auto [it, added] = self->ids.try_emplace(uri, static_cast<LV2_URID>(self->uris.size() + 1));
        if (added) self->uris.push_back(uri);
        return it->second;
    }
    static const char* UnmapUrid(LV2_URID_Unmap_Handle h, LV2_URID id) {
        auto* self = static_cast<Urids*>(h);
        return id >= 1 && id <= self->uris.size() ? self->uris[id - 1].c_str() : nullptr;
    }
    std::map<std::string, LV2_URID> ids;
    std::vector<std::string> uris;
    LV2_URID_Map uridMap;
    LV2_URID_Unmap uridUnmap;
    LV2_Feature mapFeature{LV2_URID__map, &uridMap};
    LV2_Feature unmapFeature{LV2_URID__unmap, &uridUnmap};
};

class LV2Library {
public:
    LV2Library() : handle(dlopen(ORVANE_LV2_SO, RTLD_NOW | RTLD_LOCAL)) {
        if (!handle) ADD_FAILURE() << dlerror();
        using Entry = const LV2_Descriptor* (*)(uint32_t);
        auto entry = handle ? reinterpret_cast<Entry>(dlsym(handle, "lv2_descriptor")) : nullptr;
        descriptor = entry ? entry(0) : nullptr;
        if (entry && entry(1) != nullptr) ADD_FAILURE() << "a second descriptor";
    }
    ~LV2Library() {
        if (handle) dlclose(handle);
    }
    LV2Library(const LV2Library&) = delete;
    LV2Library& operator=(const LV2Library&) = delete;

    const LV2_Descriptor* descriptor = nullptr;

private:
    void* handle;
};

// One instance with every port connected. Audio buffers hold `capacity` frames.
class LV2Instance {
public:
    static constexpr uint32_t kNotifyCapacity = 4096;

    explicit LV2Instance(LV2Library& lib, double rate = 48000, uint32_t capacity = 4096, bool withMap = true)
        : lib(lib), in(2, std::vector<float>(capacity)), out(2, std::vector<float>(capacity)) {
        const LV2_Feature* features[] = {urids.UnmapFeature(), withMap ? urids.MapFeature() : nullptr, nullptr};
        handle = lib.descriptor->instantiate(lib.descriptor, rate, "/nowhere/Orvane.lv2/", features);
        if (!handle) return;
        const double defaults[kNumControls] = {-18, 2, 30, 150, 6, 80, 100, 100, 0, 0, 1, 0};
        for (uint32_t i = 0; i < kNumControls; ++i) controls[i] = static_cast<float>(defaults[i]);
        Connect(kInL, in[0].data());
        Connect(kInR, in[1].data());
        Connect(kOutL, out[0].data());
        Connect(kOutR, out[1].data());
        for (uint32_t i = 0; i < kNumControls; ++i) Connect(kFirstControl + i, &controls[i]);
        Connect(kLatency, &latency);
        Connect(kNotify, notifyBuffer.data());
    }
    ~LV2Instance() {
        if (!handle) return;
        if (active) lib.descriptor->deactivate(handle);
        lib.descriptor->cleanup(handle);
    }
    LV2Instance(const LV2Instance&) = delete;
    LV2Instance& operator=(const LV2Instance&) = delete;

    bool Valid() const { return handle != nullptr; }
    void Connect(uint32_t port, void* data) { lib.descriptor->connect_port(handle, port, data); }
    void Activate() {
        lib.descriptor->activate(handle);
        active = true;
    }
    void Deactivate() {
        lib.descriptor->deactivate(handle);
        active = false;
    }
    // Runs over the first `frames` frames; the atom output is offered its whole capacity, as hosts do.
    void Run(uint32_t frames) {
        auto* seq = reinterpret_cast<LV2_Atom_Sequence*>(notifyBuffer.data());
        seq->atom.size = kNotifyCapacity - sizeof(LV2_Atom);
        seq->atom.type = 0;
        lib.descriptor->run(handle, frames);
    }
    const LV2_Atom_Sequence* Notify() const { return reinterpret_cast<const LV2_Atom_Sequence*>(notifyBuffer.data()); }

    void SetInput(uint32_t ch, std::span<const double> samples) {
        for (size_t i = 0; i < samples.size(); ++i) in[ch][i] = static_cast<float>(samples[i]);
    }
    // Fills the outputs with a value no run computes, to see what a run leaves unwritten.
    void PoisonOutput() {
        for (auto& channel : out) std::fill(channel.begin(), channel.end(), 12345.0f);
    }
    std::vector<double> Output(uint32_t ch, uint32_t frames) const {
        return std::vector<double>(out[ch].begin(), out[ch].begin() + frames);
    }

    const LV2_State_Interface* State() const {
        return static_cast<const LV2_State_Interface*>(lib.descriptor->extension_data(LV2_STATE__interface));
    }
    // The properties a save stored, by key.
    struct Property {
        std::vector<uint8_t> bytes;
        uint32_t type = 0, flags = 0;
    };
    std::map<LV2_URID, Property> SaveState() {
        std::map<LV2_URID, Property> stored;
        const LV2_State_Status status = State()->save(
            handle,
            [](LV2_State_Handle h, uint32_t key, const void* value, size_t size, uint32_t type, uint32_t flags) {
                const auto* bytes = static_cast<const uint8_t*>(value);
                (*static_cast<std::map<LV2_URID, Property>*>(h))[key] = {{bytes, bytes + size}, type, flags};
                return LV2_STATE_SUCCESS;
            },
            &stored, LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE, nullptr);
        EXPECT_EQ(status, LV2_STATE_SUCCESS);
        return stored;
    }
    // The chunk a save stores under the plug-in's key.
    std::vector<uint8_t> SavedChunk() {
        auto stored = SaveState();
        EXPECT_EQ(stored.size(), 1u);
        const Property& p = stored[urids.Map(kStateKey)];
        EXPECT_EQ(p.type, urids.Map(LV2_ATOM__Chunk));
        return p.bytes;
    }
    LV2_State_Status RestoreState(const std::map<LV2_URID, Property>& props) {
        return State()->restore(
            handle,
            [](LV2_State_Handle h, uint32_t key, size_t* size, uint32_t* type, uint32_t* flags) -> const void* {
                const auto& all = *static_cast<const std::map<LV2_URID, Property>*>(h);
                const auto it = all.find(key);
                if (it == all.end()) return nullptr;
                *size = it->second.bytes.size();
                *type = it->second.type;
                *flags = it->second.flags;
                static const uint8_t kNoBytes = 0;
                return it->second.bytes.empty() ? &kNoBytes : it->second.bytes.data();
            },
            const_cast<std::map<LV2_URID, Property>*>(&props), 0, nullptr);
    }
    LV2_State_Status RestoreChunk(const std::vector<uint8_t>& bytes) {
        return RestoreState({{urids.Map(kStateKey), {bytes, urids.Map(LV2_ATOM__Chunk), LV2_STATE_IS_POD}}});
    }

    Urids urids;
    float controls[kNumControls] = {};
    float latency = -1;

private:
    LV2Library& lib;
    LV2_Handle handle = nullptr;
    bool active = false;
    std::vector<std::vector<float>> in, out;
    std::vector<uint64_t> notifyBuffer = std::vector<uint64_t>(kNotifyCapacity / 8);
};

}  // namespace orvane_test
