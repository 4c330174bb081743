// The hand-over of a restored parameter set to the audio thread, one thread at a time; the two-thread
// case runs in test_concurrency.cpp.
#include <gtest/gtest.h>

#include "plugin/ParamEvent.h"

namespace {

void Fill(double value, double (&values)[kNumParams]) {
    for (double& v : values) v = value;
}

TEST(PublishedParams, WholeSetIsTakenOnce) {
    PublishedParams published;
    double set[kNumParams], out[kNumParams];
    Fill(0.0, out);
    EXPECT_FALSE(published.TryTake(out));  // nothing published yet
    Fill(-24.0, set);
    published.Publish(set);
    ASSERT_TRUE(published.TryTake(out));
    for (double v : out) EXPECT_EQ(v, -24.0);
    Fill(1.0, out);
    EXPECT_FALSE(published.TryTake(out));
    for (double v : out) EXPECT_EQ(v, 1.0);  // untouched when nothing new is there
}

TEST(PublishedParams, SetBeingWrittenIsNotTaken) {
    PublishedParams published;
    double out[kNumParams];
    Fill(0.0, out);
    published.sequence.fetch_add(1);  // a writer in the middle of its stores
    published.values[0].store(-24.0);
    EXPECT_FALSE(published.TryTake(out));
    EXPECT_EQ(out[0], 0.0);
    published.sequence.fetch_add(1);  // the writer finishes
    ASSERT_TRUE(published.TryTake(out));
    EXPECT_EQ(out[0], -24.0);
}

}  // namespace
