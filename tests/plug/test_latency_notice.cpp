// When the binding tells a host about the plug-in's latency: only when the host would otherwise be wrong.
// Some hosts (Qtractor among them) restart the plug-in from inside latency changed(), so an
// unnecessary notice at activation recurses until the stack runs out.
#include <gtest/gtest.h>

#include <string_view>

#include "framework/plug/IPlugCLAP.h"

namespace {

// A plug-in that declares whatever latency the test sets, at each reset, as plug-ins do.
class LatencyPlugin : public iplug::IPlugCLAP {
public:
    LatencyPlugin(const clap_plugin_descriptor_t* desc, const clap_host_t* host)
        : IPlugCLAP(MakeConfig(), desc, host) {}
    void ProcessBlock(double**, double**, int) override {}
    void OnReset() override { SetLatency(latency); }
    int latency = 0;

private:
    static iplug::Config MakeConfig() {
        iplug::Config config;
        config.channelIOStr = "2-2";
        return config;
    }
};

// A host whose latency changed() restarts the plug-in at once, before returning.
struct RestartingHost {
    RestartingHost() {
        host.host_data = this;
        host.get_extension = [](const clap_host_t* h, const char* id) -> const void* {
            auto* self = static_cast<RestartingHost*>(h->host_data);
            return std::string_view(id) == CLAP_EXT_LATENCY ? &self->latency : nullptr;
        };
        host.request_restart = host.request_process = host.request_callback = [](const clap_host_t*) {};
        latency.changed = [](const clap_host_t* h) {
            auto* self = static_cast<RestartingHost*>(h->host_data);
            ++self->notices;
            // Deep enough to show a loop, far from overflowing the stack.
            if (!self->restart || ++self->depth > 8) return;
            self->plugin->deactivate(self->plugin);
            self->plugin->activate(self->plugin, 48000, 1, 1024);
            --self->depth;
        };
    }

    clap_host_t host{CLAP_VERSION, nullptr, "restarting", "", "", "0.9.31", nullptr, nullptr, nullptr, nullptr};
    clap_host_latency_t latency{};
    const clap_plugin_t* plugin = nullptr;
    bool restart = true;
    int notices = 0;
    int depth = 0;
};

struct Fixture {
    Fixture() {
        object = new LatencyPlugin(&desc, &host.host);
        clap = object->clapPlugin();
        host.plugin = clap;
        EXPECT_TRUE(clap->init(clap));
    }
    ~Fixture() { clap->destroy(clap); }

    clap_plugin_descriptor_t desc{CLAP_VERSION, "test.latency", "Latency", "", "", "", "", "", "", nullptr};
    RestartingHost host;
    LatencyPlugin* object = nullptr;
    const clap_plugin_t* clap = nullptr;
};

TEST(LatencyNotice, UnchangedLatencyIsNeverAnnounced) {
    Fixture f;
    for (int cycle = 0; cycle < 3; ++cycle) {
        ASSERT_TRUE(f.clap->activate(f.clap, 48000, 1, 512));
        ASSERT_TRUE(f.clap->start_processing(f.clap));
        f.clap->reset(f.clap);
        f.clap->stop_processing(f.clap);
        f.clap->deactivate(f.clap);
    }
    EXPECT_EQ(f.host.notices, 0);
}

TEST(LatencyNotice, ANewLatencyIsAnnouncedOnceEvenToAHostThatRestartsFromTheNotice) {
    Fixture f;
    f.object->latency = 64;
    ASSERT_TRUE(f.clap->activate(f.clap, 48000, 1, 512));
    EXPECT_EQ(f.host.notices, 1);
    EXPECT_EQ(f.host.depth, 0) << "the restart inside changed() must not announce again";

    // The host knows 64 now: further activations stay quiet until the value moves again.
    f.clap->deactivate(f.clap);
    ASSERT_TRUE(f.clap->activate(f.clap, 48000, 1, 512));
    EXPECT_EQ(f.host.notices, 1);
    f.clap->deactivate(f.clap);
    f.object->latency = 0;
    ASSERT_TRUE(f.clap->activate(f.clap, 48000, 1, 512));
    EXPECT_EQ(f.host.notices, 2);
    f.clap->deactivate(f.clap);
}

}  // namespace
