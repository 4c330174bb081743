// The base of a window test suite: one private Xvfb server for the suite, started by the suite's
// SetUpTestSuite with the screen it needs, and a host-side connection to it for each test.
#pragma once

#include "x11_test_host.h"
#include "xvfb_server.h"

#include <X11/Xatom.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace orvane_test {

class XvfbTest : public ::testing::Test {
public:
    static void TearDownTestSuite() { server.reset(); }

    // The screen is WIDTHxHEIGHTxDEPTH, room for the largest window the suite reads back.
    static void StartServer(const std::string& screen) { server = std::make_unique<XvfbServer>(screen); }

    // A suite's SetUp calls this first, under ASSERT_NO_FATAL_FAILURE.
    void SetUp() override {
        ASSERT_TRUE(server) << "no SetUpTestSuite started the server";
        ASSERT_FALSE(server->Name().empty()) << server->Error();
        x = std::make_unique<X11TestHost>();
        if (!x->GetDisplay()) x.reset();  // so that TearDown sees that SetUp made nothing
        ASSERT_TRUE(x) << "no connection to " << server->Name();
    }
    // A suite's TearDown returns at once without x, and calls this last, once its windows are gone.
    void TearDown() override { x.reset(); }

    // The server's resource database holds only Xft.dpi (none for 0), as `xrdb` leaves it.
    void SetDpi(int dpi) {
        const Atom resources = XInternAtom(x->GetDisplay(), "RESOURCE_MANAGER", False);
        if (dpi) {
            const std::string text = "Xft.dpi:\t" + std::to_string(dpi) + "\n";
            XChangeProperty(x->GetDisplay(), x->Root(), resources, XA_STRING, 8, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
        } else {
            XDeleteProperty(x->GetDisplay(), x->Root(), resources);
        }
        XSync(x->GetDisplay(), False);
    }

    static inline std::unique_ptr<XvfbServer> server;
    std::unique_ptr<X11TestHost> x;
};

}  // namespace orvane_test
