/*
 * Plays audio through a plug-in while ticking its offscreen editor, then saves the last picture as
 * a PNG. The audio comes from a file or a generated drum signal and is held in memory as a whole.
 * Processing and editor idling alternate in steps of one idle period, so the picture depends on
 * the audio's length and not on how fast the machine runs. The editor is opened after activation
 * and closed before processing stops.
 */
#include "snapshot.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

#include "DrumBus.h"
#include "files.h"
#include "hostkit/hostkit.h"
#include "plugin/EditorSnapshot.h"
#include "settings.h"
#include "wav_io.h"

namespace orvane_host {

using hostkit::Error;

namespace {

// The editor's idle period; the plug-in's meters fold 10 ms of audio into each record.
constexpr double kIdleSeconds = 0.02;
// Enough for a full four-second history with the needle settled.
constexpr double kGeneratedSeconds = 4.5;

// The defaults describe the generated signal; a file replaces both the rate and the channel count.
struct Audio {
    int rate = 48000;
    int channels = 2;
    std::vector<double> interleaved;
};

Audio LoadAudio(const SnapshotArgs& args) {
    Audio a;
    if (!args.audio) {
        // 4.5 s at 48000 Hz makes 216000 frames.
        const auto frames = static_cast<std::size_t>(kGeneratedSeconds * a.rate);
        const std::vector<float> signal = orvane_demo::DrumBus(frames, a.rate);
        a.interleaved.assign(signal.begin(), signal.end());
        return a;
    }
    WavReader input(*args.audio);
    a.rate = input.SampleRate();
    a.channels = input.Channels();
    if (a.channels != 1 && a.channels != 2)
        throw Error("'" + *args.audio + "' has " + std::to_string(a.channels) +
                    " channels; only mono and stereo files can be played");
    std::vector<double> block(4096 * static_cast<std::size_t>(a.channels));
    // Read returns 0 at the end of the file, and a shorter last block adds only the frames it
    // really holds.
    for (std::size_t n; (n = input.Read(block.data(), 4096)) > 0;)
        a.interleaved.insert(a.interleaved.end(), block.begin(), block.begin() + static_cast<long>(n * a.channels));
    return a;
}

// Each pixel is one 32-bit word with alpha in the top byte, then red, green and blue. The PNG
// writer wants the bytes in the order red, green, blue, alpha, so they are picked by shift,
// independent of the machine's byte order.
void WritePng(const std::string& path, const std::vector<uint32_t>& argb, uint32_t width, uint32_t height) {
    std::vector<uint8_t> rgba(argb.size() * 4);
    for (std::size_t i = 0; i < argb.size(); ++i) {
        const uint32_t p = argb[i];
        const uint32_t a = p >> 24;
        // Straight alpha for the file; the editor is opaque, so this is a copy in practice.
        auto channel = [&](int shift) -> uint8_t {
            const uint32_t c = (p >> shift) & 0xFF;
            // Divides the premultiplied colour by alpha, with a / 2 added for rounding: colour 64
            // at alpha 128 gives (16320 + 64) / 128 = 128. At alpha 255 the value is unchanged.
            // Alpha 0 must be kept out of the division, and the cap covers a colour larger than
            // its alpha.
            return static_cast<uint8_t>(a == 0 ? 0 : std::min<uint32_t>(255, (c * 255 + a / 2) / a));
        };
        rgba[4 * i] = channel(16);
        rgba[4 * i + 1] = channel(8);
        rgba[4 * i + 2] = channel(0);
        rgba[4 * i + 3] = static_cast<uint8_t>(a);
    }
    PendingFile file(path);
    // The image library writes by path, so it gets the temporary one; the target appears only with
    // the commit after a complete write.
    if (!stbi_write_png(file.TempPath().c_str(), static_cast<int>(width), static_cast<int>(height), 4, rgba.data(),
                        static_cast<int>(width) * 4))
        throw Error("cannot write '" + path + "'");
    file.Commit();
}

}  // namespace

void RunSnapshot(const SnapshotArgs& args, std::ostream& out) {
    const Audio audio = LoadAudio(args);
    hostkit::Library library(args.plugin);
    hostkit::HostConfig config;
    config.echo_log = true;
    hostkit::TestHost host(config);
    host.MarkAudioThread();
    hostkit::Instance inst(library, host);
    if (!inst.Init()) throw Error("the plug-in failed to initialise");
    const auto* snapshot = static_cast<const orvane_editor_snapshot_t*>(inst.Extension(ORVANE_EXT_EDITOR_SNAPSHOT));
    if (!snapshot)
        throw Error("the plug-in cannot draw its editor offscreen (" + std::string(ORVANE_EXT_EDITOR_SNAPSHOT) + ")");
    // The configuration id is taken to be the channel count minus one: 0 for mono, 1 for stereo.
    // It has to be selected before activation.
    if (const auto* configs = inst.AudioPortsConfig()) configs->select(inst.Clap(), audio.channels - 1);

    const std::vector<ResolvedSetting> settings = ResolveSettings(inst, args.settings);
    if (!settings.empty()) {
        hostkit::InputEvents events;
        for (const ResolvedSetting& s : settings) events.ParamValue(s.id, s.hostValue);
        // Sent before activation, so the settings hold from the first frame.
        inst.Flush(events);
    }

    // One idle period in frames, 960 at 48 kHz. It is both the largest block announced to the
    // plug-in and the step of the loop below, which would never end with a step of 0; hence the
    // minimum of 1.
    const auto period = static_cast<uint32_t>(std::max(1, static_cast<int>(audio.rate * kIdleSeconds)));
    if (!inst.Activate(audio.rate, 1, period)) throw Error("the plug-in failed to activate");
    if (!snapshot->open(inst.Clap(), args.scale)) throw Error("the plug-in could not open its editor offscreen");
    if (!inst.StartProcessing()) throw Error("the plug-in failed to start processing");

    // One idle tick per 20 ms of audio, on the editor's own clock: the needle and the history see
    // the audio as if it had played in real time.
    const std::size_t frames = audio.interleaved.size() / static_cast<std::size_t>(audio.channels);
    hostkit::AudioIO io(static_cast<uint32_t>(audio.channels), period, hostkit::ESampleSize::F32);
    std::vector<double> planar(period);
    for (std::size_t start = 0; start < frames; start += period) {
        const auto n = static_cast<uint32_t>(std::min<std::size_t>(period, frames - start));
        for (int c = 0; c < audio.channels; ++c) {
            for (uint32_t i = 0; i < n; ++i) planar[i] = audio.interleaved[(start + i) * audio.channels + c];
            io.SetInput(static_cast<uint32_t>(c), std::span(planar.data(), n));
        }
        inst.Process(io, n);
        // The editor's clock advances by the audio just processed, so a short last block counts
        // only for its real length. The generated signal takes 225 ticks of 960 frames.
        snapshot->idle(inst.Clap(), static_cast<double>(n) / audio.rate);
    }

    uint32_t width = 0, height = 0;
    // The first call passes no buffer and only asks for the size; the second one fills a buffer of
    // that size. An empty size is caught before the second call.
    snapshot->render(inst.Clap(), nullptr, 0, &width, &height);
    std::vector<uint32_t> pixels(static_cast<std::size_t>(width) * height);
    if (pixels.empty() ||
        !snapshot->render(inst.Clap(), pixels.data(), static_cast<uint32_t>(pixels.size()), &width, &height))
        throw Error("the plug-in did not draw its editor");
    snapshot->close(inst.Clap());
    inst.StopProcessing();
    inst.Deactivate();
    // The pixels are a copy of our own, so the plug-in can be shut down before the file is
    // written.
    WritePng(args.output, pixels, width, height);
    out << "editor: " << width << " x " << height << " pixels after " << static_cast<double>(frames) / audio.rate
        << " s of audio -> " << args.output << "\n";
}

}  // namespace orvane_host
