#pragma once
// A minimal LV2 host for timing peer compressors beside Orvane in one run: it loads a plug-in by URI
// through lilv, gives it the features a plain effect needs (URID map and unmap, options with the block
// length, bounded block length), connects every port (audio to float buffers, controls to their
// defaults or the given settings, atom ports to empty sequences) and runs it on the benchmark's drum
// signal block by block, the way a host's audio thread would. Controls given as moves alternate between
// two values every 64 frames, each run split there the way a host applies automation to LV2 controls.
#include <lilv/lilv.h>
#include <lv2/atom/atom.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/options/options.h>
#include <lv2/urid/urid.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench/common/frame_bench.h"

namespace lv2_peer {

// Ids for URIs, assigned on first sight; used while a plug-in instantiates, not while it runs.
class UridMap {
public:
    LV2_URID Map(const char* uri) {
        for (size_t i = 0; i < uris.size(); ++i)
            if (uris[i] == uri) return static_cast<LV2_URID>(i + 1);
        uris.emplace_back(uri);
        return static_cast<LV2_URID>(uris.size());
    }
    const char* Unmap(LV2_URID id) const { return id >= 1 && id <= uris.size() ? uris[id - 1].c_str() : nullptr; }

private:
    std::vector<std::string> uris;
};

// A control that alternates between two values.
struct Move {
    std::string symbol;
    float low, high;
};

class Peer {
public:
    static constexpr int kFramesPerRun = 512;
    static constexpr int kMoveFrames = 64;

    // Loads the plug-in with the given URI; settings map port symbols to control values. Ok() tells
    // whether it is installed and instantiated, with every move's control found.
    Peer(const char* uri, const std::map<std::string, float>& settings, const std::vector<Move>& moves = {}) {
        world = lilv_world_new();
        lilv_world_load_all(world);
        LilvNode* uriNode = lilv_new_uri(world, uri);
        const LilvPlugin* plugin = lilv_plugins_get_by_uri(lilv_world_get_all_plugins(world), uriNode);
        lilv_node_free(uriNode);
        if (!plugin) return;

        mapFeature.handle = &map;
        mapFeature.map = [](LV2_URID_Map_Handle h, const char* u) { return static_cast<UridMap*>(h)->Map(u); };
        unmapFeature.handle = &map;
        unmapFeature.unmap = [](LV2_URID_Unmap_Handle h, LV2_URID id) { return static_cast<UridMap*>(h)->Unmap(id); };
        const LV2_URID intType = map.Map(LV2_ATOM__Int);
        options = {
            {LV2_OPTIONS_INSTANCE, 0, map.Map(LV2_BUF_SIZE__minBlockLength), sizeof(int32_t), intType, &minBlock},
            {LV2_OPTIONS_INSTANCE, 0, map.Map(LV2_BUF_SIZE__maxBlockLength), sizeof(int32_t), intType, &maxBlock},
            {LV2_OPTIONS_INSTANCE, 0, map.Map(LV2_BUF_SIZE__nominalBlockLength), sizeof(int32_t), intType, &maxBlock},
            {LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr},
        };
        features[0] = {LV2_URID__map, &mapFeature};
        features[1] = {LV2_URID__unmap, &unmapFeature};
        features[2] = {LV2_OPTIONS__options, options.data()};
        features[3] = {LV2_BUF_SIZE__boundedBlockLength, nullptr};
        const LV2_Feature* featureList[] = {&features[0], &features[1], &features[2], &features[3], nullptr};
        instance = lilv_plugin_instantiate(plugin, orvane_bench::kFs, featureList);
        if (!instance) return;

        sequenceType = map.Map(LV2_ATOM__Sequence);
        chunkType = map.Map(LV2_ATOM__Chunk);
        LilvNode* audioPort = lilv_new_uri(world, LV2_CORE__AudioPort);
        LilvNode* control = lilv_new_uri(world, LV2_CORE__ControlPort);
        LilvNode* atom = lilv_new_uri(world, LV2_ATOM__AtomPort);
        LilvNode* input = lilv_new_uri(world, LV2_CORE__InputPort);
        const uint32_t ports = lilv_plugin_get_num_ports(plugin);
        controls.assign(ports, 0.0f);
        std::vector<float> defaults(ports, 0.0f);
        lilv_plugin_get_port_ranges_float(plugin, nullptr, nullptr, defaults.data());
        for (uint32_t i = 0; i < ports; ++i) {
            const LilvPort* port = lilv_plugin_get_port_by_index(plugin, i);
            const bool isInput = lilv_port_is_a(plugin, port, input);
            if (lilv_port_is_a(plugin, port, audioPort)) {
                audio.emplace_back(kFramesPerRun, 0.0f);
                (isInput ? inputs : outputs).push_back(audio.size() - 1);
                audioPorts.push_back(i);
                lilv_instance_connect_port(instance, i, audio.back().data());
            } else if (lilv_port_is_a(plugin, port, control)) {
                const std::string symbol = lilv_node_as_string(lilv_port_get_symbol(plugin, port));
                const auto it = settings.find(symbol);
                controls[i] = it != settings.end() ? it->second : (defaults[i] == defaults[i] ? defaults[i] : 0.0f);
                lilv_instance_connect_port(instance, i, &controls[i]);
                for (const Move& m : moves)
                    if (m.symbol == symbol) moving.push_back({i, m.low, m.high});
            } else if (lilv_port_is_a(plugin, port, atom)) {
                atoms.push_back({std::make_unique<uint8_t[]>(kAtomCapacity), isInput});
                lilv_instance_connect_port(instance, i, atoms.back().buffer.get());
            } else {
                lilv_instance_connect_port(instance, i, nullptr);
            }
        }
        lilv_node_free(audioPort), lilv_node_free(control), lilv_node_free(atom), lilv_node_free(input);
        if (moving.size() != moves.size()) {
            lilv_instance_free(instance);
            instance = nullptr;
            return;
        }

        const std::vector<double>& signal = orvane_bench::DrumSignal();
        left.resize(orvane_bench::kSignalFrames), right.resize(orvane_bench::kSignalFrames);
        for (int k = 0; k < orvane_bench::kSignalFrames; ++k)
            left[k] = static_cast<float>(signal[2 * k]), right[k] = static_cast<float>(signal[2 * k + 1]);
        lilv_instance_activate(instance);
        orvane_bench::DenormalGuard guard;
        for (int k = 0; k < orvane_bench::kSignalFrames; k += kFramesPerRun) Run();  // settle
    }

    ~Peer() {
        if (instance) {
            lilv_instance_deactivate(instance);
            lilv_instance_free(instance);
        }
        lilv_world_free(world);
    }

    bool Ok() const { return instance != nullptr && inputs.size() == outputs.size() && !inputs.empty(); }
    size_t Channels() const { return inputs.size(); }

    // One block: the next frames of the signal into the inputs, the plug-in's run (one per 64 frames
    // while controls move).
    void Run() {
        std::memcpy(audio[inputs[0]].data(), left.data() + pos, sizeof(float) * kFramesPerRun);
        if (inputs.size() > 1) std::memcpy(audio[inputs[1]].data(), right.data() + pos, sizeof(float) * kFramesPerRun);
        if (moving.empty()) {
            ResetAtoms();
            lilv_instance_run(instance, kFramesPerRun);
        } else {
            for (int offset = 0; offset < kFramesPerRun; offset += kMoveFrames) {
                high = !high;
                for (const MovingControl& m : moving) controls[m.port] = high ? m.high : m.low;
                for (size_t a = 0; a < audioPorts.size(); ++a)
                    lilv_instance_connect_port(instance, audioPorts[a], audio[a].data() + offset);
                ResetAtoms();
                lilv_instance_run(instance, kMoveFrames);
            }
        }
        pos = (pos + kFramesPerRun) % orvane_bench::kSignalFrames;
    }

private:
    static constexpr uint32_t kAtomCapacity = 8192;
    struct AtomPort {
        std::unique_ptr<uint8_t[]> buffer;
        bool input;
    };
    struct MovingControl {
        uint32_t port;
        float low, high;
    };

    // Input sequences empty, output sequences with their whole capacity, before each run.
    void ResetAtoms() {
        for (AtomPort& a : atoms) {
            auto* seq = reinterpret_cast<LV2_Atom_Sequence*>(a.buffer.get());
            if (a.input) {
                seq->atom.size = sizeof(LV2_Atom_Sequence_Body);
                seq->atom.type = sequenceType;
                seq->body.unit = seq->body.pad = 0;
            } else {
                seq->atom.size = kAtomCapacity - sizeof(LV2_Atom);
                seq->atom.type = chunkType;
            }
        }
    }

    LilvWorld* world = nullptr;
    LilvInstance* instance = nullptr;
    UridMap map;
    LV2_URID_Map mapFeature{};
    LV2_URID_Unmap unmapFeature{};
    int32_t minBlock = 1, maxBlock = kFramesPerRun;
    std::vector<LV2_Options_Option> options;
    LV2_Feature features[4];
    LV2_URID sequenceType = 0, chunkType = 0;
    std::vector<float> controls;
    std::vector<std::vector<float>> audio;
    std::vector<size_t> inputs, outputs;
    std::vector<uint32_t> audioPorts;  // the port of each audio buffer
    std::vector<AtomPort> atoms;
    std::vector<MovingControl> moving;
    bool high = false;
    std::vector<float> left, right;
    int pos = 0;
};

}  // namespace lv2_peer
