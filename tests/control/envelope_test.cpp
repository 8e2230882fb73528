// The control side driving the signal side: a function box's saved breakpoints, banged, make a
// line~ ramp through them to the sample.
#include <gtest/gtest.h>

#include "harness.h"

using loom::test::Harness;

namespace {

TEST(Envelope, FunctionBreakpointsDriveLineToTheSample) {
  Harness h;
  // Up to 1 over 10 ms, down to 0.5 over the next 20 ms (saved as x y flag triples).
  t_object *fn = h.make("function @addpoints 0 0 0 10 1 0 30 0.5 0 @domain 30");
  t_object *ramp = h.make("line~");
  ASSERT_NE(fn, nullptr);
  ASSERT_NE(ramp, nullptr);
  h.connect(fn, 1, ramp, 0);
  const auto &out = h.probe(ramp, 0);
  h.dsp(10, 1000);  // one sample a millisecond
  h.send(fn, 0, "bang");
  h.tick(4);
  ASSERT_EQ(out.size(), 40u);
  // A segment of T ms takes T samples and reaches its target on its last one.
  EXPECT_NEAR(out[0], 0.1f, 1e-6);
  EXPECT_NEAR(out[4], 0.5f, 1e-6);
  EXPECT_NEAR(out[9], 1.0f, 1e-6);
  EXPECT_NEAR(out[19], 0.75f, 1e-6);
  EXPECT_NEAR(out[29], 0.5f, 1e-6);
  EXPECT_EQ(out[39], 0.5f);
}

}  // namespace
