// State restores on the main thread while the audio thread processes: the published parameter set must
// arrive whole or not at all. Meant to run under ThreadSanitizer as well as in a normal build.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

#include "plugin_fixture.h"

namespace {

// A set whose twelve values all derive from one number, so a mix of two sets is detectable.
void MakeSet(int k, double (&values)[kNumParams]) {
    for (int i = 0; i < kNumParams; ++i) values[i] = k * 16.0 + i;
}

bool IsWholeSet(const double (&values)[kNumParams]) {
    const double k = values[0] / 16.0;
    for (int i = 0; i < kNumParams; ++i)
        if (values[i] != k * 16.0 + i) return false;
    return true;
}

TEST(SequenceLock, ReaderNeverAcceptsAMixOfTwoSets) {
    PublishedParams published;
    std::atomic<bool> done{false};
    std::thread writer([&] {
        double values[kNumParams];
        for (int k = 1; k <= 20000; ++k) {
            MakeSet(k, values);
            published.Publish(values);
        }
        done = true;
    });
    int taken = 0;
    double out[kNumParams];
    while (!done.load()) {
        if (published.TryTake(out)) {
            ++taken;
            ASSERT_TRUE(IsWholeSet(out));
        }
    }
    writer.join();
    if (published.TryTake(out)) {
        ++taken;
        ASSERT_TRUE(IsWholeSet(out));
    }
    EXPECT_GT(taken, 0);
    EXPECT_EQ(out[0], 20000 * 16.0);  // the last set is taken in the end
}

int64_t ReadChunk(const clap_istream_t* stream, void* buffer, uint64_t size) {
    auto* chunk = static_cast<std::pair<const iplug::IByteChunk*, int>*>(stream->ctx);
    const int left = chunk->first->Size() - chunk->second;
    const int n = std::min<int>(left, static_cast<int>(size));
    std::memcpy(buffer, chunk->first->GetData() + chunk->second, static_cast<size_t>(n));
    chunk->second += n;
    return n;
}

TEST(StateRestore, LoadsWhileTheAudioThreadProcesses) {
    PluginFixture f;
    auto* state = static_cast<const clap_plugin_state_t*>(f.clap->get_extension(f.clap, CLAP_EXT_STATE));
    std::atomic<bool> done{false};
    std::thread audio([&] {
        std::vector<std::vector<double>> block(2, std::vector<double>(64, 0.1));
        while (!done.load()) {
            f.Process(block);
            for (auto& channel : block) std::fill(channel.begin(), channel.end(), 0.1);
        }
    });
    for (int k = 0; k < 2000; ++k) {
        iplug::IByteChunk chunk;
        const double threshold = -(k % 36);
        for (double v : {threshold, 2.0, 30.0, 150.0, 6.0, 80.0, 100.0, 100.0, 0.0, double(k % 2), 1.0, 0.0})
            chunk.PutDouble(v);
        std::pair<const iplug::IByteChunk*, int> ctx{&chunk, 0};
        clap_istream_t stream{&ctx, ReadChunk};
        ASSERT_TRUE(state->load(f.clap, &stream));
    }
    done = true;
    audio.join();
    // The last set restored is what the audio thread runs with.
    std::vector<std::vector<double>> block(2, std::vector<double>(64, 0.1));
    f.Process(block);
    EXPECT_EQ(f.plugin->Core().Target(orvane::CompressorCore::kCtlThreshold), -(1999 % 36));
    EXPECT_EQ(f.plugin->Core().Target(orvane::CompressorCore::kCtlMode), 1999 % 2);
}

}  // namespace
