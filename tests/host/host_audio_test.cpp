// Signal processing end to end: sums at the outlets, the same results on every thread count
// and in both modes, the thread map, pool.in~ and pool.out~, and the serial host.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <string>
#include <thread>
#include <tuple>

#include "hostfixture.h"

namespace {

using hostpatch::object;
using hosttest::this_thread;
using hosttest::thread_of;

bool have_threads(long n) { return loom_processor_count() >= n; }

class AudioTest : public HostTest {
 protected:
  AudioTest() {
    patch("who", {object("whoami~ #1")});
    patch("tone", {object("cycle~ #1"), object("pool.out~ 1")}, {{0, 0, 1, 0}});
  }
};

TEST_F(AudioTest, SlotsSumExactlyOnEveryThreadCountInBothModes) {
  if (!have_threads(4)) GTEST_SKIP() << "needs four processors";
  t_object *x = h.make("patchpool~ declareio 0 1 0 0 4");
  for (int k = 1; k <= 8; ++k) h.send(x, 0, "loadpatch add " + std::to_string(k / 8.0));
  const auto &out = h.probe(x, 0);
  h.dsp();
  for (int threads : {1, 2, 4}) {
    for (int balance : {0, 1}) {
      SCOPED_TRACE("threads " + std::to_string(threads) + " balance " + std::to_string(balance));
      h.send(x, 0, "activethreads " + std::to_string(threads));
      h.send(x, 0, "autoloadbalance " + std::to_string(balance));
      h.tick(3);
      EXPECT_EQ(last(out), std::vector<float>(64, 4.5f));  // (1 + ... + 8) / 8, exact in any order
    }
  }
}

// Workers that fall asleep between cycles and are woken only as the awake ones fall short:
// with the active thread count changing under them and pauses long enough for some to sleep,
// every cycle still runs every slot once.
TEST_F(AudioTest, AWorkerIsWokenWheneverTheAwakeOnesLeaveWorkOver) {
  if (!have_threads(8)) GTEST_SKIP() << "needs eight processors";
  t_object *x = h.make("patchpool~ declareio 0 1 0 0 8");
  for (int k = 1; k <= 16; ++k) h.send(x, 0, "loadpatch add " + std::to_string(k / 16.0));
  const auto &out = h.probe(x, 0);
  h.dsp();
  for (int cycle = 0; cycle < 300; ++cycle) {
    if (cycle % 7 == 0) h.send(x, 0, "activethreads " + std::to_string(1 + cycle % 8));
    if (cycle % 3 == 0) std::this_thread::sleep_for(std::chrono::microseconds(50 * (cycle % 5)));
    h.tick();
    ASSERT_EQ(last(out), std::vector<float>(64, 8.5f)) << "cycle " << cycle;  // (1 + ... + 16) / 16
  }
}

TEST_F(AudioTest, ThreadCountsAndModesAgreeAndStaticModeRepeatsExactly) {
  if (!have_threads(4)) GTEST_SKIP() << "needs four processors";
  // Five hosts with the same eight tones: one thread, two and four static, four balanced, and
  // a second four-thread static host that must match the first sample for sample.
  const char *setups[] = {"activethreads 1", "activethreads 2", "activethreads 4", "autoloadbalance 1", ""};
  std::vector<const std::vector<float> *> outs;
  for (const char *setup : setups) {
    t_object *x = h.make("patchpool~ declareio 0 1 0 0 4");
    for (int k = 1; k <= 8; ++k) h.send(x, 0, "loadpatch tone " + std::to_string(110 * k + 7));
    if (*setup) h.send(x, 0, setup);
    outs.push_back(&h.probe(x, 0));
  }
  h.dsp();
  h.tick(20);
  const std::vector<float> &one = *outs[0];
  ASSERT_EQ(one.size(), 20u * 64);
  for (size_t c = 1; c < outs.size(); ++c)
    for (size_t i = 0; i < one.size(); ++i) ASSERT_NEAR((*outs[c])[i], one[i], 1e-5) << "host " << c << " sample " << i;
  EXPECT_EQ(*outs[2], *outs[4]);
}

TEST_F(AudioTest, StaticMapDealsSlotsToThreadsInTurnAndFollowsThreadmap) {
  if (!have_threads(2)) GTEST_SKIP() << "needs two processors";
  t_object *x = h.make("patchpool~ declareio 0 1 0 0 2");
  for (int k = 1; k <= 4; ++k) h.send(x, 0, "loadpatch who " + std::to_string(k));
  h.dsp();
  h.tick();
  const uintptr_t audio = this_thread();
  EXPECT_EQ(thread_of(1), audio);
  EXPECT_EQ(thread_of(3), audio);
  EXPECT_NE(thread_of(2), audio);
  EXPECT_EQ(thread_of(2), thread_of(4));

  struct Case {
    const char *message;
    int probe;
    bool onAudioThread;
  };
  const Case cases[] = {
      {"threadmap 1 2", 1, false},  // thread 1: the worker
      {"threadmap 1 3", 1, true},   // thread 2 of two active threads: 2 mod 2 = 0
      {"threadmap 4 1", 4, true},
      {"threadmap 4 -1", 4, false},  // back to its own index, 3 mod 2
      {"threadmap 4 0", 4, false},   // ignored
      {"threadmap 9 1", 4, false},   // no such slot: ignored
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.message);
    h.send(x, 0, c.message);
    hosttest::reset_threads();
    h.tick();
    EXPECT_EQ(thread_of(c.probe) == audio, c.onAudioThread);
  }
  h.send(x, 0, "multithread 0");
  hosttest::reset_threads();
  h.tick();
  for (int k = 1; k <= 4; ++k) EXPECT_EQ(thread_of(k), audio);
}

TEST_F(AudioTest, OneSlotNeverThreadsTwoDo) {
  if (!have_threads(2)) GTEST_SKIP() << "needs two processors";
  t_object *a = h.make("patchpool~ declareio 0 1 0 0 2");
  h.send(a, 0, "loadpatch 1 2 who 1");  // asks for thread 1, but one slot runs on the audio thread
  t_object *b = h.make("patchpool~ declareio 0 1 0 0 2");
  h.send(b, 0, "loadpatch 2 who 2");  // slot 2 alone: two slots, and slot 2 goes to thread 1
  h.dsp();
  h.tick();
  EXPECT_EQ(thread_of(1), this_thread());
  EXPECT_NE(thread_of(2), this_thread());
  EXPECT_EQ(pool(b)->slotCount, 2);
}

// Denormal handling must not depend on which thread a slot lands on: workers take the processor
// modes of the thread that drives the host, every cycle, in both modes.
TEST_F(AudioTest, WorkersRunWithTheModesOfTheDrivingThread) {
  if (!have_threads(4)) GTEST_SKIP() << "needs four processors";
  const t_uint32 saved = loom_getcsr();
  const t_uint32 modes = LOOM_CSR_FTZ | LOOM_CSR_DAZ;
  for (int balance = 0; balance <= 1; ++balance) {
    SCOPED_TRACE(balance);
    hosttest::reset_threads();
    t_object *x = h.make("patchpool~ declareio 0 1 0 0 4");
    if (balance) h.send(x, 0, "autoloadbalance 1");
    for (int k = 1; k <= 8; ++k) h.send(x, 0, "loadpatch " + std::to_string(k) + " who " + std::to_string(k));
    h.dsp();
    for (t_uint32 want : {saved | modes, saved & ~modes}) {
      // Which thread takes which slot is up to the scheduler (with load balancing the driving
      // thread may take them all while the workers wake), so vectors run until one slot has
      // run on a worker, and every vector's slots must have the driving thread's modes.
      bool onWorker = false;
      for (int vector = 0; vector < 500 && !onWorker; ++vector) {
        loom_setcsr(want);
        h.tick(vector == 0 ? 3 : 1);
        loom_setcsr(saved);
        for (int k = 1; k <= 8; ++k) {
          EXPECT_EQ(hosttest::csr_of(k) & modes, want & modes) << "slot " << k;
          onWorker = onWorker || thread_of(k) != this_thread();
        }
      }
      EXPECT_TRUE(onWorker) << "no slot ran on a worker thread in 500 vectors";
    }
  }
}

TEST_F(AudioTest, SettingsAreClampedAndTakeEffectAtTheNextCycle) {
  if (!have_threads(2)) GTEST_SKIP() << "needs two processors";
  t_object *x = h.make("patchpool~ declareio 0 1 0 0 2");
  h.send(x, 0, "loadpatch add 1");
  h.send(x, 0, "loadpatch add 1");
  struct Case {
    const char *message;
    long active;
  };
  for (Case c : {Case{"activethreads 0", 1}, Case{"activethreads -3", 1}, Case{"activethreads 99", 2},
                 Case{"activethreads 1", 1}}) {
    h.send(x, 0, c.message);
    EXPECT_EQ(pool(x)->activeThreads, c.active) << c.message;
  }
  h.dsp();
  h.tick();
  h.send(x, 0, "autoloadbalance 1");
  EXPECT_EQ(pool(x)->staticMapWanted, 0);
  EXPECT_EQ(pool(x)->staticMapNow, 1);
  h.tick();
  EXPECT_EQ(pool(x)->staticMapNow, 0);
  h.send(x, 0, "autoloadbalance 0");
  h.tick();
  EXPECT_EQ(pool(x)->staticMapNow, 1);
}

TEST_F(AudioTest, ANestedHostRunsOnItsCallersThreadUntilToldToThread) {
  if (!have_threads(4)) GTEST_SKIP() << "needs four processors";
  patch("nestwho", {object("loadbang"), hostpatch::message("loadpatch 2 who 11"),
                    object("patchpool~ who declareio 0 1 1 0 4 args 10"), object("whoami~ 20")},
        {{0, 0, 1, 0}, {1, 0, 2, 0}});
  t_object *x = h.make("patchpool~ declareio 0 1 0 0 2");
  h.send(x, 0, "loadpatch 1 empty");
  h.send(x, 0, "loadpatch 2 nestwho");
  h.dsp();
  h.tick();
  const uintptr_t outer = thread_of(20);
  EXPECT_NE(outer, this_thread());
  EXPECT_EQ(thread_of(10), outer);
  EXPECT_EQ(thread_of(11), outer);

  t_object *inner = nullptr;
  for (t_object *box = jpatcher_get_firstobject(slot(x, 2)->patcher); box; box = jbox_get_nextobject(box))
    if (jbox_get_maxclass(box) == gensym("patchpool~")) inner = jbox_get_object(box);
  ASSERT_NE(inner, nullptr);
  h.send(inner, 0, "multithread 1");
  hosttest::reset_threads();
  h.tick();
  EXPECT_EQ(thread_of(10), outer);  // slot 1 of the inner host: its own audio thread
  EXPECT_NE(thread_of(11), outer);  // slot 2: an inner worker
}

TEST_F(AudioTest, PoolInAndPoolOutFollowTheirNumbers) {
  patch("in3", {object("in 1"), object("pool.in~ 3"), object("pool.out~ 1")}, {{0, 0, 1, 0}, {1, 0, 2, 0}});
  patch("out0", {object("in 1"), object("sig~ 0.75"), object("pool.out~ 0")}, {{0, 0, 2, 0}, {1, 0, 2, 0}});
  patch("twice", {object("sig~ 0.5"), object("pool.out~ 1"), object("pool.out~ 1")}, {{0, 0, 1, 0}, {0, 0, 2, 0}});
  t_object *in = h.make("patchpool~ in3 declareio 2 1 1 0 1");
  t_object *out = h.make("patchpool~ out0 declareio 0 1 1 0 1");
  t_object *two = h.make("patchpool~ twice declareio 0 1 0 0 1");
  t_object *pass = h.make("patchpool~ gain declareio 1 1 0 0 1 args 1");
  h.feed(in, 0, {0.25f});
  h.feed(in, 1, {0.5f});
  std::vector<float> ramp(64);
  for (int i = 0; i < 64; ++i) ramp[i] = static_cast<float>(i) / 64.0f;
  h.feed(pass, 0, ramp);
  const auto &inOut = h.probe(in, 0);
  const auto &outOut = h.probe(out, 0);
  const auto &twoOut = h.probe(two, 0);
  const auto &passOut = h.probe(pass, 0);
  h.dsp();
  h.tick();
  EXPECT_EQ(last(inOut), std::vector<float>(64, 0.0f));   // input 3 of two
  EXPECT_EQ(last(outOut), std::vector<float>(64, 0.0f));  // output 0
  EXPECT_EQ(last(twoOut), std::vector<float>(64, 1.0f));
  EXPECT_EQ(last(passOut), ramp);
  h.send(in, 0, "int 2");
  h.send(out, 0, "int 1");
  h.tick();
  EXPECT_EQ(last(inOut), std::vector<float>(64, 0.5f));
  EXPECT_EQ(last(outOut), std::vector<float>(64, 0.75f));
  EXPECT_TRUE(logClean());
}

// Vector sizes below 8 take the sample routine, and so does a machine without SSE2; 10 is not
// a multiple of four, and its last two samples must still arrive.
class PoolOutPaths : public HostTest, public ::testing::WithParamInterface<std::tuple<long, bool>> {};

TEST_P(PoolOutPaths, AddEverySample) {
  auto [vs, noSse2] = GetParam();
  t_object *x = h.make("patchpool~ add declareio 0 1 0 0 1 args 0.5");
  const auto &out = h.probe(x, 0);
  loom_sse2_set_disabled(noSse2);
  h.dsp(vs);
  loom_sse2_set_disabled(0);
  h.tick(2);
  EXPECT_EQ(last(out, static_cast<size_t>(vs)), std::vector<float>(static_cast<size_t>(vs), 0.5f));
}

INSTANTIATE_TEST_SUITE_P(VectorSizes, PoolOutPaths,
                         ::testing::Combine(::testing::Values(4L, 10L, 64L), ::testing::Bool()));

TEST_F(AudioTest, ChainMultipliesThroughItsSlotsAndSkipsMutedOnes) {
  patch("mgain", {object("pool.in~ 1"), object("loomtest.gain~ #1"), object("pool.out~ 1"), object("in 1"),
                  object("pool.self~ 1 0")},
        {{0, 0, 1, 0}, {1, 0, 2, 0}, {3, 0, 4, 0}});
  t_object *x = h.make("patchchain~ declareio 1 1 1 0");
  for (const char *g : {"2", "3", "5"}) h.send(x, 0, std::string("loadpatch mgain ") + g);
  h.feed(x, 0, {0.5f});
  const auto &out = h.probe(x, 0);
  h.dsp();
  h.tick();
  EXPECT_EQ(last(out), std::vector<float>(64, 15.0f));
  h.send(x, 0, "target 2");
  h.send(x, 0, "mute 1");
  h.tick();
  EXPECT_EQ(last(out), std::vector<float>(64, 5.0f));
  EXPECT_TRUE(logClean());
}

TEST_F(AudioTest, ChainRunsSlotsInOrderAndPassesWhatTheyWrite) {
  // Slot 1 writes 1 whatever it gets; slot 2 triples its input: 3, not 1.
  t_object *x = h.make("patchchain~ declareio 1 1 0 0");
  h.send(x, 0, "loadpatch add 1");
  h.send(x, 0, "loadpatch gain 3");
  const auto &out = h.probe(x, 0);
  h.dsp();
  h.tick();
  EXPECT_EQ(last(out), std::vector<float>(64, 3.0f));
}

TEST_F(AudioTest, ChainGivesEverySlotAllChainSignals) {
  patch("probe34", {object("pool.in~ 3"), object("pool.out~ 1"), object("pool.in~ 1"), object("pool.out~ 3")},
        {{0, 0, 1, 0}, {2, 0, 3, 0}});
  t_object *x = h.make("patchchain~ probe34 declareio 2 4 0 0");
  EXPECT_EQ(query(x, "get_declared_sigins"), 4);
  EXPECT_EQ(query(x, "get_declared_sigouts"), 4);
  h.feed(x, 0, {0.5f});
  const auto &out1 = h.probe(x, 0);
  const auto &out3 = h.probe(x, 2);
  h.dsp();
  h.tick();
  EXPECT_EQ(last(out1), std::vector<float>(64, 0.0f));  // input 3 of the first slot is silent
  EXPECT_EQ(last(out3), std::vector<float>(64, 0.5f));
}

TEST_F(AudioTest, AnEmptyChainPassesItsInputsThrough) {
  t_object *x = h.make("patchchain~ declareio 1 2 0 0");
  t_object *plain = h.make("patchchain~");
  EXPECT_EQ(query(plain, "get_declared_sigins"), 2);
  EXPECT_EQ(query(plain, "get_declared_sigouts"), 2);
  h.feed(x, 0, {0.25f});
  const auto &out1 = h.probe(x, 0);
  const auto &out2 = h.probe(x, 1);
  h.dsp();
  h.tick();
  EXPECT_EQ(last(out1), std::vector<float>(64, 0.25f));
  EXPECT_EQ(last(out2), std::vector<float>(64, 0.0f));
}

}  // namespace

namespace {

// The bundled example: a patchpool~ with four copies of the voice patch, each with its own
// pitch, level and side.
TEST_F(HostTest, TheExamplePoolPlaysItsVoicesOnBothSides) {
  t_object *box = h.load(LOOM_SOURCE_DIR "/examples/pool.maxpat");
  ASSERT_NE(box, nullptr);
  long index = 0;
  auto *inner = static_cast<t_object *>(object_subpatcher(box, &index, nullptr));
  ASSERT_NE(inner, nullptr);
  t_object *host = nullptr;
  for (t_object *b = jpatcher_get_firstobject(inner); b; b = jbox_get_nextobject(b))
    if (jbox_get_maxclass(b) == gensym("patchpool~")) host = jbox_get_object(b);
  ASSERT_NE(host, nullptr);
  EXPECT_EQ(pool(host)->slotCount, 4);
  for (long n = 1; n <= 4; ++n) EXPECT_TRUE(loaded(host, n)) << n;
  const auto &left = h.probe(host, 0);
  const auto &right = h.probe(host, 1);
  h.dsp();
  h.wait(4000);
  auto peak = [](const std::vector<float> &v) {
    float p = 0;
    for (float s : v) p = std::max(p, std::abs(s));
    return p;
  };
  // Left: 220 Hz at 0.15 and 329.63 Hz at 0.12; right: 277.18 Hz at 0.12 and 440 Hz at 0.08,
  // all swelling with the host's 0.25 Hz ramp.
  EXPECT_GT(peak(left), 0.2f);
  EXPECT_LE(peak(left), 0.27f + 1e-4f);
  EXPECT_GT(peak(right), 0.15f);
  EXPECT_LE(peak(right), 0.20f + 1e-4f);
  EXPECT_TRUE(logClean());
}

}  // namespace
