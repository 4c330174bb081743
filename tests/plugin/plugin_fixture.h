/*
 * Plays the host for one plug-in: construction takes it through init, port selection, activation
 * and start of processing, after which Process sends one block at a time. The port configuration
 * has to be chosen before activation, because CLAP allows that change only while the plug-in is
 * inactive.
 */
#pragma once
// Drives an Orvane object in-process through its CLAP interface while keeping access to its internals.
#include <vector>

#include "framework/clap/clap.h"
#include "plugin/Orvane.h"

// The plug-in is given the addresses of desc and host, so the fixture must stay in place for as
// long as the plug-in lives.
class PluginFixture {
public:
    explicit PluginFixture(int channelCount = 2, double sampleRate = 48000.0, uint32_t maxFrames = 512) {
        // Offers no host extensions, so the plug-in runs without any host-side latency, parameter
        // or state support.
        host.get_extension = [](const clap_host_t*, const char*) -> const void* { return nullptr; };
        host.request_restart = host.request_process = host.request_callback = [](const clap_host_t*) {};
        plugin = new Orvane(&desc, &host);
        clap = plugin->clapPlugin();
        clap->init(clap);
        auto* configs = static_cast<const clap_plugin_audio_ports_config_t*>(
            clap->get_extension(clap, CLAP_EXT_AUDIO_PORTS_CONFIG));
        // Configuration 1 is used for stereo and 0 for any other channel count.
        configs->select(clap, channelCount == 2 ? 1 : 0);
        channels = channelCount;
        clap->activate(clap, sampleRate, 1, maxFrames);
        clap->start_processing(clap);
    }
    // Releases the object created with new, so plugin and clap must not be used or deleted
    // afterwards.
    ~PluginFixture() { clap->destroy(clap); }

    struct Event {
        uint32_t time;
        clap_id param;
        double value;  // as a host sends it: normalised, or own units for stepped parameters
    };

    // Processes one block of 64-bit audio in place of `audio` (channel-major, frames per channel).
    void Process(std::vector<std::vector<double>>& audio, const std::vector<Event>& paramEvents = {}) {
        // The list is a member because the callbacks below cannot capture and reach it through
        // ctx.
        events.clear();
        // Events are passed on in the given order, unsorted; CLAP expects them by ascending time.
        for (const Event& e : paramEvents) {
            clap_event_param_value_t ev{};
            ev.header = {sizeof ev, e.time, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_PARAM_VALUE, 0};
            ev.param_id = e.param;
            // -1 is CLAP's wildcard, so the change is not tied to a note, port, channel or key.
            ev.note_id = -1, ev.port_index = -1, ev.channel = -1, ev.key = -1;
            ev.value = e.value;
            events.push_back(ev);
        }
        clap_input_events_t in{this,
                               [](const clap_input_events_t* list) {
                                   return static_cast<uint32_t>(static_cast<PluginFixture*>(list->ctx)->events.size());
                               },
                               [](const clap_input_events_t* list, uint32_t i) -> const clap_event_header_t* {
                                   // Points into the vector, which therefore must not change while
                                   // process runs.
                                   return &static_cast<PluginFixture*>(list->ctx)->events[i].header;
                               }};
        clap_output_events_t out{nullptr, [](const clap_output_events_t*, const clap_event_header_t*) { return true; }};
        std::vector<double*> inPtrs, outPtrs;
        // Separate, zeroed buffers: input and output never alias, and samples the plug-in leaves
        // unwritten come back as 0.
        std::vector<std::vector<double>> outputs(audio.size(),
                                                 std::vector<double>(audio.empty() ? 0 : audio[0].size()));
        for (size_t c = 0; c < audio.size(); ++c)
            inPtrs.push_back(audio[c].data()), outPtrs.push_back(outputs[c].data());
        clap_audio_buffer_t inBuf{nullptr, inPtrs.data(), static_cast<uint32_t>(audio.size()), 0, 0};
        clap_audio_buffer_t outBuf{nullptr, outPtrs.data(), static_cast<uint32_t>(audio.size()), 0, 0};
        clap_process_t process{};
        // The first channel sets the frame count, so all channels need the same length.
        process.frames_count = audio.empty() ? 0 : static_cast<uint32_t>(audio[0].size());
        process.audio_inputs = &inBuf;
        process.audio_outputs = &outBuf;
        process.audio_inputs_count = process.audio_outputs_count = 1;
        process.in_events = &in;
        process.out_events = &out;
        clap->process(clap, &process);
        // Overwrites the input, so a caller that reuses the buffer feeds this output into the next
        // block.
        audio = outputs;
    }

    Orvane* plugin = nullptr;
    const clap_plugin_t* clap = nullptr;

private:
    clap_plugin_descriptor_t desc{CLAP_VERSION, "org.Halvendt.Orvane", "Orvane", "", "", "", "", "", "", nullptr};
    clap_host_t host{CLAP_VERSION, nullptr, "fixture", "", "", "1.0.0", nullptr, nullptr, nullptr, nullptr};
    std::vector<clap_event_param_value_t> events;
    int channels = 2;
};
