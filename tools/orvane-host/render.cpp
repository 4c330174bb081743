/*
 * Streams an audio file through a plug-in block by block and writes the result to a new file. The
 * plug-in is configured completely before activation: ports, offline mode, state, preset, then
 * single settings. Each block is read interleaved, split into channels for the plug-in, joined
 * again, metered and written. The output goes to a pending file that is committed only after the
 * whole render has succeeded, so any earlier exception leaves the target path alone.
 */
#include "render.h"

#include <csignal>
#include <cstdio>
#include <ostream>

#include "files.h"
#include "hostkit/hostkit.h"
#include "levels.h"
#include "presets.h"
#include "settings.h"
#include "wav_io.h"

namespace orvane_host {

using hostkit::Error;

namespace {

// Files longer than this get a progress line.
constexpr double kProgressAfterSeconds = 5.0;

// Set by the signal handler and polled once per block. A handler may do little more than write
// such a flag, so the throwing is left to the render loop.
volatile std::sig_atomic_t gInterrupted = 0;

// Ctrl-C ends the render through the normal error path, so the temporary output is removed.
class InterruptGuard {
public:
    InterruptGuard() {
        struct sigaction sa {};
        sa.sa_handler = [](int) { gInterrupted = 1; };
        sigemptyset(&sa.sa_mask);
        sigaction(SIGINT, &sa, &oldInt);
        sigaction(SIGTERM, &sa, &oldTerm);
    }
    // Puts back the handlers found at construction, also when an exception unwinds the render.
    ~InterruptGuard() {
        sigaction(SIGINT, &oldInt, nullptr);
        sigaction(SIGTERM, &oldTerm, nullptr);
    }

private:
    struct sigaction oldInt {};
    struct sigaction oldTerm {};
};

class Progress {
public:
    // The line appears only when the file is longer than the threshold, e.g. above 240000 frames
    // at 48 kHz. This also guarantees a total above zero for the division in Update.
    Progress(std::ostream& err, int64_t total, int rate, bool enabled)
        : err(err), total(total), rate(rate), enabled(enabled && total > kProgressAfterSeconds * rate) {}

    void Update(int64_t done) {
        if (!enabled) return;
        const int percent = static_cast<int>(100 * done / total);
        // Redraws only when the whole percentage changes, however small the blocks are: 120000 of
        // 480000 frames gives 25, and the line stays until 26 is reached.
        if (percent == lastPercent) return;
        lastPercent = percent;
        char line[96];
        std::snprintf(line, sizeof line, "\rprocessing: %3d%% (%.1f of %.1f s)", percent, double(done) / rate,
                      double(total) / rate);
        err << line << std::flush;
    }
    void Finish() {
        // The progress text ends without a newline, so one is added here, but only if something
        // was drawn.
        if (enabled && lastPercent >= 0) err << "\n" << std::flush;
    }

private:
    std::ostream& err;
    int64_t total;
    int rate;
    bool enabled;
    int lastPercent = -1;
};

// Makes the plug-in's ports match the file: configuration 0 for mono, 1 for stereo where the plug-in
// offers configurations, and checks the resulting main ports either way.
void SelectPorts(const hostkit::Instance& inst, int channels) {
    // The search goes by the main ports' channel counts, not by position, and the first match is
    // selected. CLAP allows this only while the plug-in is deactivated, so it must run before
    // Activate.
    if (const auto* configs = inst.AudioPortsConfig()) {
        const uint32_t n = configs->count(inst.Clap());
        bool selected = false;
        for (uint32_t i = 0; i < n && !selected; ++i) {
            clap_audio_ports_config_t c{};
            if (configs->get(inst.Clap(), i, &c) && c.has_main_input && c.has_main_output &&
                c.main_input_channel_count == uint32_t(channels) && c.main_output_channel_count == uint32_t(channels))
                selected = configs->select(inst.Clap(), c.id);
        }
        if (!selected)
            throw Error("the plug-in has no " + std::to_string(channels) + "-channel in/out port configuration");
    }
    const auto* ports = inst.AudioPorts();
    if (!ports) throw Error("the plug-in offers no audio ports (clap.audio-ports)");
    // Port 0 in each direction is taken as the main port. It is checked even after a configuration
    // was selected, because the render loop relies on both sides having the file's channel count.
    for (bool input : {true, false}) {
        clap_audio_port_info_t info{};
        if (ports->count(inst.Clap(), input) < 1 || !ports->get(inst.Clap(), 0, input, &info) ||
            info.channel_count != uint32_t(channels))
            throw Error(std::string("the plug-in's main ") + (input ? "input" : "output") + " port is not " +
                        std::to_string(channels) + "-channel");
    }
}

}  // namespace

void RunProcess(const ProcessArgs& args, std::ostream& out, std::ostream& err, bool progressLine) {
    WavReader input(args.input);
    const int channels = input.Channels();
    if (channels != 1 && channels != 2)
        throw Error("'" + args.input + "' has " + std::to_string(channels) +
                    " channels; only mono and stereo files can be processed");
    const int rate = input.SampleRate();
    // Read before the library is loaded, so an unreadable state file fails early.
    const std::vector<uint8_t> stateIn = args.stateIn ? ReadFile(*args.stateIn) : std::vector<uint8_t>{};

    hostkit::Library library(args.plugin);
    hostkit::HostConfig config;
    config.echo_log = true;
    hostkit::TestHost host(config);
    host.MarkAudioThread();  // offline: one thread plays both parts
    // Locals are destroyed in reverse order, so the instance goes before the host and the library
    // it was built on; keep the declarations in this order.
    hostkit::Instance inst(library, host);
    if (!inst.Init()) throw Error("the plug-in failed to initialise");

    SelectPorts(inst, channels);
    if (const auto* render = inst.Render()) {
        if (!render->set(inst.Clap(), CLAP_RENDER_OFFLINE)) throw Error("the plug-in refused offline rendering");
    }

    if (args.stateIn && !inst.LoadState(stateIn))
        throw Error("the plug-in rejected the state in '" + *args.stateIn + "' (" + std::to_string(stateIn.size()) +
                    " bytes)");

    // State, preset and settings are applied in this order so that the more specific one has the
    // last word: a setting overrides the same parameter in the preset, and the preset overrides
    // the state.
    if (args.preset) LoadPreset(library, inst, *args.preset, err);

    // Flushed before activation, on the main thread, so they are in force from the first frame.
    const std::vector<ResolvedSetting> settings = ResolveSettings(inst, args.settings);
    if (!settings.empty()) {
        hostkit::InputEvents events;
        for (const ResolvedSetting& s : settings) events.ParamValue(s.id, s.hostValue);
        inst.Flush(events);
        for (const ResolvedSetting& s : settings) err << s.name << " = " << s.text << "\n";
    }

    // Block sizes from 1 to args.block are announced, because the last block of a file may be
    // shorter than the rest.
    if (!inst.Activate(rate, 1, args.block))
        throw Error("the plug-in failed to activate at " + std::to_string(rate) + " Hz");
    if (!inst.StartProcessing()) throw Error("the plug-in failed to start processing");

    // Created only once the plug-in is running, so setup errors never touch the output path. The
    // writer is declared after it and is therefore destroyed first, while the descriptor is still
    // owned here.
    PendingFile outFile(args.output);
    WavWriter output(outFile, rate, channels, OutputSubtype(input.Format()), input.Frames());
    hostkit::AudioIO io(static_cast<uint32_t>(channels), args.block, hostkit::ESampleSize::F64);
    std::vector<double> interleaved(size_t(args.block) * channels);
    std::vector<double> planar(args.block);
    LevelMeter inLevels, outLevels;
    Progress progress(err, input.Frames(), rate, progressLine);
    InterruptGuard interrupts;
    gInterrupted = 0;

    int64_t done = 0;
    for (;;) {
        if (gInterrupted) throw Error("interrupted");
        const size_t n = input.Read(interleaved.data(), args.block);
        if (n == 0) break;
        inLevels.Add(interleaved.data(), n * channels);
        for (int c = 0; c < channels; ++c) {
            // Frame i of channel c sits at i * channels + c; in stereo, frame 2 of the right
            // channel is element 5.
            for (size_t i = 0; i < n; ++i) planar[i] = interleaved[i * channels + c];
            io.SetInput(static_cast<uint32_t>(c), std::span(planar.data(), n));
        }
        if (inst.Process(io, static_cast<uint32_t>(n)) == CLAP_PROCESS_ERROR)
            throw Error("the plug-in reported a processing error at frame " + std::to_string(done));
        for (int c = 0; c < channels; ++c) {
            const std::vector<double> rendered = io.Output(static_cast<uint32_t>(c), static_cast<uint32_t>(n));
            for (size_t i = 0; i < n; ++i) interleaved[i * channels + c] = rendered[i];
        }
        // Measured before the writer converts the samples, so a peak above 0 dBFS shows up here
        // even where an integer format will clip it.
        outLevels.Add(interleaved.data(), n * channels);
        output.Write(interleaved.data(), n);
        done += static_cast<int64_t>(n);
        progress.Update(done);
    }
    progress.Finish();
    inst.StopProcessing();
    inst.Deactivate();

    std::optional<std::vector<uint8_t>> stateOut;
    if (args.stateOut) {
        // Saved before the audio is committed, so a plug-in that cannot save its state leaves no
        // output file either.
        stateOut = inst.SaveState();
        if (!stateOut) throw Error("the plug-in failed to save its state");
    }
    // Closing completes the file and reports late write errors, so it has to come before the
    // commit.
    output.Close();
    outFile.Commit();
    if (stateOut) WriteFileAtomically(*args.stateOut, *stateOut);

    out << "input:  " << DescribeLevels(inLevels) << "\n";
    out << "output: " << DescribeLevels(outLevels) << "\n";
}

}  // namespace orvane_host
