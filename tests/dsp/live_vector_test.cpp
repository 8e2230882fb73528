// A vector of the chain, as a live driver's audio callback runs it, allocates nothing, even
// when the patch has changed and waits for the main thread to compile it again.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "session.h"

namespace {
std::atomic<long> allocations{0};
}  // namespace

void *operator new(std::size_t n) {
  allocations.fetch_add(1);
  if (void *p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void *p) noexcept { std::free(p); }
void operator delete(void *p, std::size_t) noexcept { std::free(p); }

namespace {

TEST(LiveVector, RunChainAllocatesNothingWhileAChangeWaits) {
  loom::rt::Session session([](loom::rt::LogKind, const std::string &) {});
  std::string why;
  t_object *osc = session.make("osc", "cycle~ 440", &why);
  t_object *dac = session.make("dac", "dac~ 1", &why);
  ASSERT_TRUE(osc && dac);
  ASSERT_TRUE(session.connect(osc, 0, dac, 0, &why));
  ASSERT_TRUE(session.dsp(64, 44100, &why));
  session.runChain();

  // A dac~ on more channels than the bus has: the chain waits to be compiled again.
  ASSERT_NE(session.make("wide", "dac~ 1 2 3", &why), nullptr);
  const long before = allocations.load();
  for (int i = 0; i < 4; ++i) session.runChain();
  EXPECT_EQ(allocations.load(), before);
  EXPECT_EQ(loom::rt::dac_bus(3), nullptr);

  ASSERT_TRUE(session.mainWorkPending());
  session.runMainWork();
  session.runChain();
  ASSERT_NE(loom::rt::dac_bus(3), nullptr);
  EXPECT_NE(loom::rt::dac_bus(1)[1], 0.0f);
}

}  // namespace
