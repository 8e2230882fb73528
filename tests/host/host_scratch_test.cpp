// Scratch memory: the store's sizes and swap, and slots passed over until their scratch is in
// place.
#include <cstdint>

#include "hostfixture.h"
#include "shared/scratch_store.h"

namespace {

using hostpatch::object;
using hosttest::scratch_runs;
using hosttest::scratch_seen;

TEST(ScratchStore, GrowsOnlyAndSwapsInTheNextCycle) {
  loom::test::Harness h;  // retired blocks are freed on its main thread
  ScratchStore s{};
  scratch_request(s, 1000, 4);
  EXPECT_EQ(s.pendingSize, 1000);
  EXPECT_EQ(s.currentSize, 0);
  scratch_request(s, 3000, 4);  // replaces the pending block
  EXPECT_EQ(s.pendingSize, 3000);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(s.pendingBlock) % 16, 0u);
  EXPECT_TRUE(scratch_swap(s));
  EXPECT_EQ(s.currentSize, 3000);
  EXPECT_EQ(s.pendingBlock, nullptr);
  EXPECT_FALSE(scratch_swap(s));  // nothing pending
  for (t_int smaller : {2000, 3000, 0, -5}) {
    scratch_request(s, smaller, 4);
    EXPECT_EQ(s.pendingBlock, nullptr) << smaller;
  }
  std::memset(s.currentBlock, 1, scratch_stride(s.currentSize) * 4);  // four whole regions

  // A request the store cannot record or allocate leaves no pending block.
  scratch_request(s, t_int(1) << 40, 4);
  EXPECT_EQ(s.pendingBlock, nullptr);
  EXPECT_EQ(s.pendingSize, 0);

  // The audio thread only tries the lock: a held lock postpones the swap.
  scratch_request(s, 5000, 4);
  s.lock = 1;
  EXPECT_FALSE(scratch_swap(s));
  EXPECT_EQ(s.currentSize, 3000);
  s.lock = 0;
  EXPECT_TRUE(scratch_swap(s));
  EXPECT_EQ(s.currentSize, 5000);
  scratch_release(s);
  EXPECT_EQ(s.currentBlock, nullptr);
  h.tick();  // frees the retired blocks
}

class ScratchTest : public HostTest {
 protected:
  ScratchTest() {
    hosttest::reset_scratch();
    patch("user", {object("scratchuser~ #1 #2")});
  }
};

TEST_F(ScratchTest, SlotsShareTheLargestRequestPerThread) {
  t_object *x = h.make("patchpool~ declareio 0 1 0 0 2");
  h.send(x, 0, "loadpatch user 1 1000");
  h.send(x, 0, "loadpatch user 2 3000");
  h.dsp();  // the requests come with the chains, compiled at the host's first "dsp"
  EXPECT_EQ(slot(x, 1)->scratchNeeded, 1000);
  EXPECT_EQ(slot(x, 2)->scratchNeeded, 3000);
  h.tick();
  EXPECT_EQ(scratch_runs(1), 1);
  EXPECT_EQ(scratch_runs(2), 1);
  EXPECT_TRUE(scratch_seen(1));
  EXPECT_TRUE(scratch_seen(2));
  for (long j = 0; j < pool(x)->threadCount; ++j) {
    EXPECT_EQ(pool(x)->workers[j].scratchSize, 3000);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(pool(x)->workers[j].scratch) % 16, 0u);
  }
  h.send(x, 0, "loadpatch user 3 2000");
  EXPECT_EQ(pool(x)->scratchStore.pendingBlock, nullptr);
  h.tick();
  EXPECT_EQ(scratch_runs(3), 1);
}

TEST_F(ScratchTest, ASlotWaitsForItsScratchToBeSwappedIn) {
  t_object *x = h.make("patchpool~ declareio 0 1 0 0 1");
  h.send(x, 0, "loadpatch user 1 1000");
  h.dsp();
  h.tick();
  h.send(x, 0, "loadpatch user 2 5000");
  pool(x)->scratchStore.lock = 1;  // as if a request held the lock when the cycle began
  h.tick();
  EXPECT_EQ(scratch_runs(1), 2);
  EXPECT_EQ(scratch_runs(2), 0);
  pool(x)->scratchStore.lock = 0;
  h.tick();
  EXPECT_EQ(scratch_runs(2), 1);
  EXPECT_TRUE(scratch_seen(2));
}

TEST_F(ScratchTest, ASlotWaitsForTheLargestRequestOfItsObjects) {
  patch("pair", {object("scratchuser~ #1 #2"), object("scratchuser~ #3 #4")});
  t_object *x = h.make("patchpool~ declareio 0 1 0 0 1");
  h.send(x, 0, "loadpatch user 1 1000");
  h.dsp();
  h.tick();
  h.send(x, 0, "loadpatch pair 2 5000 3 1000");
  EXPECT_EQ(slot(x, 2)->scratchNeeded, 5000);
  pool(x)->scratchStore.lock = 1;  // the 5000-byte block is not in place yet
  h.tick();
  EXPECT_EQ(scratch_runs(2), 0);
  pool(x)->scratchStore.lock = 0;
  h.tick();
  EXPECT_EQ(scratch_runs(2), 1);
  EXPECT_EQ(scratch_runs(3), 1);
}

TEST_F(ScratchTest, ChainsAndObjectsWithoutAHostHaveScratchToo) {
  t_object *x = h.make("patchchain~ declareio 1 1 0 0");
  h.send(x, 0, "loadpatch user 1 3000");
  h.make("scratchuser~ 2 500");
  h.dsp();
  h.tick();
  EXPECT_TRUE(scratch_seen(1));
  EXPECT_TRUE(scratch_seen(2));
  EXPECT_EQ(scratch_runs(2), 1);
}

}  // namespace
