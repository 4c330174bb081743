// Renders a fixed stereo signal through a plug-in library with a few fixed settings and writes the
// output as raw little-endian doubles, or compares two such files. The Linux and the Windows builds
// render the same input with the same settings, and their outputs are compared.
//
//   orvane_audio_print render PLUGIN.clap OUT.raw
//   orvane_audio_print compare A.raw B.raw TOLERANCE
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "hostkit/dynamic_library.h"
#include "hostkit/hostkit.h"

namespace {

constexpr double kRate = 48000;
constexpr uint32_t kBlock = 256;
constexpr size_t kFrames = 24000;

// Drum-bus-like bursts of noise with decaying envelopes, built only from integer steps and the four
// basic operations, which every platform rounds alike: the input is the same bit for bit everywhere.
hostkit::Signal TestSignal() {
    hostkit::Signal s(2, std::vector<double>(kFrames));
    uint32_t seed = 12345;
    double envelope = 0.0;
    for (size_t i = 0; i < kFrames; ++i) {
        if (i % 6000 == 0) envelope = (i / 6000) % 2 ? 0.5 : 0.95;
        envelope *= 0.9995;
        for (size_t c = 0; c < 2; ++c) {
            seed = seed * 1664525u + 1013904223u;
            const double noise = static_cast<double>(static_cast<int32_t>(seed)) / 2147483648.0;
            const double tone = ((i / (c ? 60 : 45)) % 2 ? 0.3 : -0.3);
            s[c][i] = envelope * (0.7 * noise + tone);
        }
    }
    return s;
}

struct Setting {
    std::string name;
    std::string text;
};

struct Case {
    double rate;
    hostkit::ESampleSize sampleSize;
    std::vector<Setting> settings;
};

// Both characters at link 0, 50 and 100 with level match on, at 44.1 to 192 kHz, through 32- and 64-bit
// buffers; and the detector filter, knee, mix and output gain.
std::vector<Case> Cases() {
    std::vector<Case> cases;
    const double rates[] = {44100, 48000, 96000, 192000};
    int n = 0;
    for (double rate : rates)
        for (const char* mode : {"CLEAN", "GLUE"})
            for (const char* link : {"0", "50", "100"})
                cases.push_back({rate,
                                 n++ % 2 ? hostkit::ESampleSize::F32 : hostkit::ESampleSize::F64,
                                 {{"Mode", mode},
                                  {"Threshold", "-24"},
                                  {"Ratio", "4"},
                                  {"Attack", "10"},
                                  {"Release", "300"},
                                  {"Stereo Link", link},
                                  {"Level Match", "on"}}});
    cases.push_back({48000,
                     hostkit::ESampleSize::F64,
                     {{"Mode", "CLEAN"},
                      {"Threshold", "-30"},
                      {"Ratio", "6"},
                      {"Attack", "1"},
                      {"Release", "50"},
                      {"Knee", "12"},
                      {"Detector HPF", "250"},
                      {"Stereo Link", "40"},
                      {"Mix", "60"}}});
    cases.push_back({96000,
                     hostkit::ESampleSize::F32,
                     {{"Mode", "GLUE"},
                      {"Threshold", "-12"},
                      {"Ratio", "2"},
                      {"Knee", "0"},
                      {"Stereo Link", "0"},
                      {"Level Match", "on"},
                      {"Output", "6"}}});
    return cases;
}

int Render(const std::string& plugin, const std::string& outPath) {
    hostkit::Library library(plugin);
    const hostkit::Signal input = TestSignal();
    std::vector<double> all;
    for (const Case& c : Cases()) {
        hostkit::TestHost host;
        hostkit::Instance inst(library, host);
        if (!inst.Init()) throw hostkit::Error("init failed");
        hostkit::InputEvents events;
        for (const Setting& s : c.settings) {
            const auto info = inst.FindParam(s.name.c_str());
            const auto value = info ? inst.Parse(info->id, s.text.c_str()) : std::nullopt;
            if (!value) throw hostkit::Error("cannot set " + s.name + " to " + s.text);
            events.ParamValue(info->id, *value);
        }
        inst.Flush(events);
        if (!inst.Activate(c.rate, 1, kBlock) || !inst.StartProcessing()) throw hostkit::Error("activation failed");
        hostkit::AudioIO io(2, kBlock, c.sampleSize);
        const hostkit::Signal out = hostkit::ProcessSignal(inst, io, input, kBlock);
        for (size_t i = 0; i < kFrames; ++i)
            for (const auto& channel : out) all.push_back(channel[i]);
    }
    std::ofstream file(hostkit::Utf8Path(outPath), std::ios::binary);
    file.write(reinterpret_cast<const char*>(all.data()), static_cast<std::streamsize>(all.size() * sizeof(double)));
    if (!file) throw hostkit::Error("cannot write " + outPath);
    return 0;
}

std::vector<double> Read(const std::string& path) {
    std::ifstream file(hostkit::Utf8Path(path), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (!file.good() && !file.eof()) throw hostkit::Error("cannot read " + path);
    std::vector<double> v(bytes.size() / sizeof(double));
    std::copy(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(v.size() * sizeof(double)),
              reinterpret_cast<char*>(v.data()));
    return v;
}

int Compare(const std::string& a, const std::string& b, double tolerance) {
    const std::vector<double> x = Read(a), y = Read(b);
    if (x.empty() || x.size() != y.size()) {
        std::printf("different lengths: %zu and %zu samples\n", x.size(), y.size());
        return 1;
    }
    double worst = 0.0;
    size_t where = 0, differing = 0;
    for (size_t i = 0; i < x.size(); ++i) {
        const double d = std::fabs(x[i] - y[i]);
        if (!(d <= worst)) worst = d, where = i;  // NaN counts as the worst
        differing += std::memcmp(&x[i], &y[i], sizeof(double)) != 0;
    }
    std::printf("%zu samples, %zu differ, largest difference %.3g at sample %zu (tolerance %.3g)\n", x.size(),
                differing, worst, where, tolerance);
    // Tolerance 0: the same bits, signed zeros included.
    return worst <= tolerance && (tolerance > 0 || differing == 0) ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        const std::string mode = argc > 1 ? argv[1] : "";
        if (mode == "render" && argc == 4) return Render(argv[2], argv[3]);
        if (mode == "compare" && argc == 5) return Compare(argv[2], argv[3], std::strtod(argv[4], nullptr));
        std::fprintf(stderr,
                     "usage: orvane_audio_print render PLUGIN.clap OUT.raw\n"
                     "       orvane_audio_print compare A.raw B.raw TOLERANCE\n");
        return 2;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "orvane_audio_print: %s\n", e.what());
        return 1;
    }
}
