#pragma once
// A minimal LV2 host for timing peer compressors beside Orvane in one run: it loads a plug-in by URI
// through lilv, gives it the features a plain effect needs (URID map and unmap, options with the block
// length, bounded block length), connects every port (audio to float buffers, controls to their
// defaults or the given settings, atom ports to empty sequences) and runs it on the benchmark's drum
// signal block by block, the way a host's audio thread would.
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
        for (size_t i = 0; i < uris_.size(); ++i)
            if (uris_[i] == uri) return static_cast<LV2_URID>(i + 1);
        uris_.emplace_back(uri);
        return static_cast<LV2_URID>(uris_.size());
    }
    const char* Unmap(LV2_URID id) const { return id >= 1 && id <= uris_.size() ? uris_[id - 1].c_str() : nullptr; }

private:
    std::vector<std::string> uris_;
};

class Peer {
public:
    static constexpr int kFramesPerRun = 512;

    // Loads the plug-in with the given URI; settings map port symbols to control values. Ok() tells
    // whether it is installed and instantiated.
    Peer(const char* uri, const std::map<std::string, float>& settings) {
        world_ = lilv_world_new();
        lilv_world_load_all(world_);
        LilvNode* uriNode = lilv_new_uri(world_, uri);
        const LilvPlugin* plugin = lilv_plugins_get_by_uri(lilv_world_get_all_plugins(world_), uriNode);
        lilv_node_free(uriNode);
        if (!plugin) return;

        mapFeature_.handle = &map_;
        mapFeature_.map = [](LV2_URID_Map_Handle h, const char* u) { return static_cast<UridMap*>(h)->Map(u); };
        unmapFeature_.handle = &map_;
        unmapFeature_.unmap = [](LV2_URID_Unmap_Handle h, LV2_URID id) { return static_cast<UridMap*>(h)->Unmap(id); };
        const LV2_URID intType = map_.Map(LV2_ATOM__Int);
        options_ = {
            {LV2_OPTIONS_INSTANCE, 0, map_.Map(LV2_BUF_SIZE__minBlockLength), sizeof(int32_t), intType, &minBlock_},
            {LV2_OPTIONS_INSTANCE, 0, map_.Map(LV2_BUF_SIZE__maxBlockLength), sizeof(int32_t), intType, &maxBlock_},
            {LV2_OPTIONS_INSTANCE, 0, map_.Map(LV2_BUF_SIZE__nominalBlockLength), sizeof(int32_t), intType, &maxBlock_},
            {LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr},
        };
        features_[0] = {LV2_URID__map, &mapFeature_};
        features_[1] = {LV2_URID__unmap, &unmapFeature_};
        features_[2] = {LV2_OPTIONS__options, options_.data()};
        features_[3] = {LV2_BUF_SIZE__boundedBlockLength, nullptr};
        const LV2_Feature* features[] = {&features_[0], &features_[1], &features_[2], &features_[3], nullptr};
        instance_ = lilv_plugin_instantiate(plugin, frame_bench::kFs, features);
        if (!instance_) return;

        sequenceType_ = map_.Map(LV2_ATOM__Sequence);
        chunkType_ = map_.Map(LV2_ATOM__Chunk);
        LilvNode* audio = lilv_new_uri(world_, LV2_CORE__AudioPort);
        LilvNode* control = lilv_new_uri(world_, LV2_CORE__ControlPort);
        LilvNode* atom = lilv_new_uri(world_, LV2_ATOM__AtomPort);
        LilvNode* input = lilv_new_uri(world_, LV2_CORE__InputPort);
        const uint32_t ports = lilv_plugin_get_num_ports(plugin);
        controls_.assign(ports, 0.0f);
        std::vector<float> defaults(ports, 0.0f);
        lilv_plugin_get_port_ranges_float(plugin, nullptr, nullptr, defaults.data());
        for (uint32_t i = 0; i < ports; ++i) {
            const LilvPort* port = lilv_plugin_get_port_by_index(plugin, i);
            const bool isInput = lilv_port_is_a(plugin, port, input);
            if (lilv_port_is_a(plugin, port, audio)) {
                audio_.emplace_back(kFramesPerRun, 0.0f);
                (isInput ? inputs_ : outputs_).push_back(audio_.size() - 1);
                lilv_instance_connect_port(instance_, i, audio_.back().data());
            } else if (lilv_port_is_a(plugin, port, control)) {
                const std::string symbol = lilv_node_as_string(lilv_port_get_symbol(plugin, port));
                const auto it = settings.find(symbol);
                controls_[i] = it != settings.end() ? it->second : (defaults[i] == defaults[i] ? defaults[i] : 0.0f);
                lilv_instance_connect_port(instance_, i, &controls_[i]);
            } else if (lilv_port_is_a(plugin, port, atom)) {
                atoms_.push_back({std::make_unique<uint8_t[]>(kAtomCapacity), isInput});
                lilv_instance_connect_port(instance_, i, atoms_.back().buffer.get());
            } else {
                lilv_instance_connect_port(instance_, i, nullptr);
            }
        }
        lilv_node_free(audio), lilv_node_free(control), lilv_node_free(atom), lilv_node_free(input);

        const std::vector<double>& signal = frame_bench::DrumSignal();
        left_.resize(frame_bench::kSignalFrames), right_.resize(frame_bench::kSignalFrames);
        for (int k = 0; k < frame_bench::kSignalFrames; ++k)
            left_[k] = static_cast<float>(signal[2 * k]), right_[k] = static_cast<float>(signal[2 * k + 1]);
        lilv_instance_activate(instance_);
        frame_bench::DenormalGuard guard;
        for (int k = 0; k < frame_bench::kSignalFrames; k += kFramesPerRun) Run();  // settle
    }

    ~Peer() {
        if (instance_) {
            lilv_instance_deactivate(instance_);
            lilv_instance_free(instance_);
        }
        lilv_world_free(world_);
    }

    bool Ok() const { return instance_ != nullptr && inputs_.size() == outputs_.size() && !inputs_.empty(); }
    size_t Channels() const { return inputs_.size(); }

    // One block: the next frames of the signal into the inputs, the plug-in's run.
    void Run() {
        std::memcpy(audio_[inputs_[0]].data(), left_.data() + pos_, sizeof(float) * kFramesPerRun);
        if (inputs_.size() > 1)
            std::memcpy(audio_[inputs_[1]].data(), right_.data() + pos_, sizeof(float) * kFramesPerRun);
        for (AtomPort& a : atoms_) {
            auto* seq = reinterpret_cast<LV2_Atom_Sequence*>(a.buffer.get());
            if (a.input) {
                seq->atom.size = sizeof(LV2_Atom_Sequence_Body);
                seq->atom.type = sequenceType_;
                seq->body.unit = seq->body.pad = 0;
            } else {
                seq->atom.size = kAtomCapacity - sizeof(LV2_Atom);
                seq->atom.type = chunkType_;
            }
        }
        lilv_instance_run(instance_, kFramesPerRun);
        pos_ = (pos_ + kFramesPerRun) % frame_bench::kSignalFrames;
    }

private:
    static constexpr uint32_t kAtomCapacity = 8192;
    struct AtomPort {
        std::unique_ptr<uint8_t[]> buffer;
        bool input;
    };

    LilvWorld* world_ = nullptr;
    LilvInstance* instance_ = nullptr;
    UridMap map_;
    LV2_URID_Map mapFeature_{};
    LV2_URID_Unmap unmapFeature_{};
    int32_t minBlock_ = 1, maxBlock_ = kFramesPerRun;
    std::vector<LV2_Options_Option> options_;
    LV2_Feature features_[4];
    LV2_URID sequenceType_ = 0, chunkType_ = 0;
    std::vector<float> controls_;
    std::vector<std::vector<float>> audio_;
    std::vector<size_t> inputs_, outputs_;
    std::vector<AtomPort> atoms_;
    std::vector<float> left_, right_;
    int pos_ = 0;
};

}  // namespace lv2_peer
