/*
 * Library opens the shared object and fetches its descriptor, and Instance drives that descriptor
 * from instantiate to cleanup over buffers it owns. A test sets controls and input, calls activate
 * and then run, and reads the output, the latency and the notify sequence. Both URID features work
 * on one table, so ids mapped by the plug-in equal those mapped by the test. State passes through
 * a map from key to property, which a test can inspect or alter before restoring it. A Library
 * must outlive its Instances, whose destructors still call through its descriptor.
 */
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

#include <cstring>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace orvane_lv2_test {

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
    // The feature structures point back into this object, so it has to stay where it is while a
    // plug-in holds them.
    Urids() : map_{this, Map}, unmap_{this, Unmap} {}
    LV2_URID map(const char* uri) { return Map(this, uri); }
    const LV2_Feature* map_feature() { return &mapFeature_; }
    const LV2_Feature* unmap_feature() { return &unmapFeature_; }

private:
    static LV2_URID Map(LV2_URID_Map_Handle h, const char* uri) {
        auto* self = static_cast<Urids*>(h);
        // Ids count from 1, since 0 means "no URID" in LV2: the first URI gets 1 and sits at
        // uris_[0]. A known URI keeps its id and adds nothing.
        auto [it, added] = self->ids_.try_emplace(uri, static_cast<LV2_URID>(self->uris_.size() + 1));
        if (added) self->uris_.push_back(uri);
        return it->second;
    }
    static const char* Unmap(LV2_URID_Unmap_Handle h, LV2_URID id) {
        auto* self = static_cast<Urids*>(h);
        // Id 0 and ids not handed out yet give null.
        return id >= 1 && id <= self->uris_.size() ? self->uris_[id - 1].c_str() : nullptr;
    }
    std::map<std::string, LV2_URID> ids_;
    std::vector<std::string> uris_;
    LV2_URID_Map map_;
    LV2_URID_Unmap unmap_;
    LV2_Feature mapFeature_{LV2_URID__map, &map_};
    LV2_Feature unmapFeature_{LV2_URID__unmap, &unmap_};
};

class Library {
public:
    // RTLD_NOW resolves the library's functions at once, so an unresolved one fails here and not
    // in the middle of a run. A failure is only recorded, and construction goes on with a null
    // descriptor.
    Library() : handle_(dlopen(ORVANE_LV2_SO, RTLD_NOW | RTLD_LOCAL)) {
        if (!handle_) ADD_FAILURE() << dlerror();
        using Entry = const LV2_Descriptor* (*)(uint32_t);
        auto entry = handle_ ? reinterpret_cast<Entry>(dlsym(handle_, "lv2_descriptor")) : nullptr;
        descriptor = entry ? entry(0) : nullptr;
        // Hosts count the index up until they get null, so a library with one plug-in must answer
        // null for index 1.
        if (entry && entry(1) != nullptr) ADD_FAILURE() << "a second descriptor";
    }
    ~Library() {
        if (handle_) dlclose(handle_);
    }
    Library(const Library&) = delete;
    Library& operator=(const Library&) = delete;

    // Null when loading failed; it has to be set before an Instance is made, which calls through
    // it.
    const LV2_Descriptor* descriptor = nullptr;

private:
    void* handle_;
};

// One instance with every port connected. Audio buffers hold `capacity` frames.
class Instance {
public:
    static constexpr uint32_t kNotifyCapacity = 4096;

    explicit Instance(Library& lib, double rate = 48000, uint32_t capacity = 4096, bool withMap = true)
        : lib_(lib), in_(2, std::vector<float>(capacity)), out_(2, std::vector<float>(capacity)) {
        // The unmap feature comes first, so that without the map the list ends right after it: the
        // null in the second place is already the terminator.
        const LV2_Feature* features[] = {urids.unmap_feature(), withMap ? urids.map_feature() : nullptr, nullptr};
        handle_ = lib.descriptor->instantiate(lib.descriptor, rate, "/nowhere/Orvane.lv2/", features);
        // A refused instance leaves its ports unconnected; tests ask valid() before using it.
        if (!handle_) return;
        // In port order from kFirstControl: port 4 starts at -18, port 5 at 2 and port 14 at 1.
        const double defaults[kNumControls] = {-18, 2, 30, 150, 6, 80, 100, 100, 0, 0, 1, 0};
        for (uint32_t i = 0; i < kNumControls; ++i) controls[i] = static_cast<float>(defaults[i]);
        connect(kInL, in_[0].data());
        connect(kInR, in_[1].data());
        connect(kOutL, out_[0].data());
        connect(kOutR, out_[1].data());
        for (uint32_t i = 0; i < kNumControls; ++i) connect(kFirstControl + i, &controls[i]);
        connect(kLatency, &latency);
        connect(kNotify, notify_.data());
    }
    ~Instance() {
        if (!handle_) return;
        // LV2 wants an active instance deactivated before cleanup; active_ remembers whether that
        // is due.
        if (active_) lib_.descriptor->deactivate(handle_);
        lib_.descriptor->cleanup(handle_);
    }
    Instance(const Instance&) = delete;
    Instance& operator=(const Instance&) = delete;

    bool valid() const { return handle_ != nullptr; }
    void connect(uint32_t port, void* data) { lib_.descriptor->connect_port(handle_, port, data); }
    void activate() {
        lib_.descriptor->activate(handle_);
        active_ = true;
    }
    void deactivate() {
        lib_.descriptor->deactivate(handle_);
        active_ = false;
    }
    // Runs over the first `frames` frames; the atom output is offered its whole capacity, as hosts do.
    void run(uint32_t frames) {
        auto* seq = reinterpret_cast<LV2_Atom_Sequence*>(notify_.data());
        // The plug-in replaces this size with that of the sequence it writes, so it is set anew
        // before each run. It counts the body only: 4096 - 8 = 4088 bytes.
        seq->atom.size = kNotifyCapacity - sizeof(LV2_Atom);
        seq->atom.type = 0;
        lib_.descriptor->run(handle_, frames);
    }
    const LV2_Atom_Sequence* notify() const { return reinterpret_cast<const LV2_Atom_Sequence*>(notify_.data()); }

    // The samples must fit the capacity given at construction, as nothing is checked here.
    void set_input(uint32_t ch, std::span<const double> samples) {
        for (size_t i = 0; i < samples.size(); ++i) in_[ch][i] = static_cast<float>(samples[i]);
    }
    std::vector<double> output(uint32_t ch, uint32_t frames) const {
        return std::vector<double>(out_[ch].begin(), out_[ch].begin() + frames);
    }

    const LV2_State_Interface* state() const {
        return static_cast<const LV2_State_Interface*>(lib_.descriptor->extension_data(LV2_STATE__interface));
    }
    // The properties a save stored, by key.
    struct Property {
        std::vector<uint8_t> bytes;
        uint32_t type = 0, flags = 0;
    };
    // Collects what the plug-in stores. The callback is a plain C function pointer and cannot
    // capture, so the map travels through the handle.
    std::map<LV2_URID, Property> save_state() {
        std::map<LV2_URID, Property> stored;
        const LV2_State_Status status = state()->save(
            handle_,
            [](LV2_State_Handle h, uint32_t key, const void* value, size_t size, uint32_t type, uint32_t flags) {
                // The bytes are copied, because the plug-in's pointer need not stay valid after
                // the callback returns. Storing a key twice keeps the later value.
                const auto* bytes = static_cast<const uint8_t*>(value);
                (*static_cast<std::map<LV2_URID, Property>*>(h))[key] = {{bytes, bytes + size}, type, flags};
                return LV2_STATE_SUCCESS;
            },
            &stored, LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE, nullptr);
        EXPECT_EQ(status, LV2_STATE_SUCCESS);
        return stored;
    }
    // The chunk a save stores under the plug-in's key.
    std::vector<uint8_t> saved_chunk() {
        auto stored = save_state();
        // Checked before the lookup below, which would itself add an empty entry if the key were
        // absent.
        EXPECT_EQ(stored.size(), 1u);
        const Property& p = stored[urids.map(kStateKey)];
        EXPECT_EQ(p.type, urids.map(LV2_ATOM__Chunk));
        return p.bytes;
    }
    // The counterpart of save_state: the plug-in asks for keys and gets pointers into props, which
    // stay valid for the length of the call.
    LV2_State_Status restore_state(const std::map<LV2_URID, Property>& props) {
        return state()->restore(
            handle_,
            [](LV2_State_Handle h, uint32_t key, size_t* size, uint32_t* type, uint32_t* flags) -> const void* {
                const auto& all = *static_cast<const std::map<LV2_URID, Property>*>(h);
                const auto it = all.find(key);
                // Null tells the plug-in that the key was not saved.
                if (it == all.end()) return nullptr;
                *size = it->second.bytes.size();
                *type = it->second.type;
                *flags = it->second.flags;
                // An empty vector may have a null data pointer, which would read as "not saved".
                // The address of a dummy byte keeps an empty property distinct from an absent one.
                static const uint8_t kNoBytes = 0;
                return it->second.bytes.empty() ? &kNoBytes : it->second.bytes.data();
            },
            const_cast<std::map<LV2_URID, Property>*>(&props), 0, nullptr);
    }
    // Lets a test restore bytes of its own choosing, such as a saved chunk it has altered, under
    // the key and type that saved_chunk expects.
    LV2_State_Status restore_chunk(const std::vector<uint8_t>& bytes) {
        return restore_state({{urids.map(kStateKey), {bytes, urids.map(LV2_ATOM__Chunk), LV2_STATE_IS_POD}}});
    }

    Urids urids;
    float controls[kNumControls] = {};
    // Starts at a value no latency has, so a test can tell that the plug-in wrote the port.
    float latency = -1;

private:
    Library& lib_;
    LV2_Handle handle_ = nullptr;
    bool active_ = false;
    std::vector<std::vector<float>> in_, out_;
    // Held as 64-bit words because LV2 atoms need 8-byte alignment: 4096 / 8 = 512 words.
    std::vector<uint64_t> notify_ = std::vector<uint64_t>(kNotifyCapacity / 8);
};

}  // namespace orvane_lv2_test
