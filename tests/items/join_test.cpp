// stashjoin~, stashjoinplay~ and their shared stashjoin_link~: append layouts and times, growth
// of the target, refusals, shared links and their release, "set", and the player's bounds and
// triggers.
#include <gtest/gtest.h>

#include <atomic>
#include <cfloat>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include "buffer_access.h"
#include "harness.h"
#include "join_link.h"
#include "loom/buffer.h"
#include "sound_files.h"

namespace {

using loom::test::assistText;
using loom::test::Harness;

constexpr double kRate = 44100.0;

class JoinTest : public ::testing::Test {
 protected:
  void SetUp() override { buffer_access_init(); }

  // Symbols and registrations outlive a harness: every test names its own buffers.
  std::string fresh(const std::string &what) {
    const auto *info = ::testing::UnitTest::GetInstance()->current_test_info();
    return std::string("join-") + info->name() + "-" + what;
  }
  // A buffer~ of `frames` frames; sample f of channel 0 is first + f / 1000.
  t_buffer_obj *buffer(const std::string &name, long frames, long channels = 1, float first = 0.0f) {
    auto *b = reinterpret_cast<t_buffer_obj *>(h.make("buffer~ " + name + " 0 " + std::to_string(channels)));
    h.send(&b->b_obj, 0, "sizeinsamps " + std::to_string(frames));
    for (long f = 0; f < frames; ++f) b->b_samples[f * channels] = first + float(f) / 1000.0f;
    return b;
  }
  static JoinLink *registered(const std::string &name) {
    return static_cast<JoinLink *>(object_findregistered(gensym(kJoinLinkNamespace), gensym(name.c_str())));
  }
  static void send_symbol(t_object *x, const char *selector, const char *name) {
    t_atom a;
    atom_setsym(&a, gensym(name));
    typedmess(x, gensym(selector), 1, &a);
  }

  Harness h;
};

TEST_F(JoinTest, AppendsLayItemsEndToEndWithOneZeroBetween) {
  const std::string target = fresh("t"), source = fresh("s");
  t_buffer_obj *t = buffer(target, 4410, 1, 9.0f);
  buffer(source, 1000, 1, 1.0f);
  t_object *j = h.make("stashjoin~ " + target + " 1");
  ASSERT_NE(j, nullptr);
  const auto &info = h.watch(j, 0);
  const auto &last = h.watch(j, 1);
  h.send(j, 0, "append " + source);
  h.send(j, 0, "append " + source);
  EXPECT_EQ(last, (std::vector<std::string>{"list 1 0 22.675737", "list 2 22.698412 45.37415"}));
  ASSERT_EQ(t->b_frames, 4410);  // long enough: not grown
  for (long f = 0; f < 1000; ++f) {
    ASSERT_EQ(t->b_samples[f], 1.0f + float(f) / 1000.0f) << f;
    ASSERT_EQ(t->b_samples[1001 + f], 1.0f + float(f) / 1000.0f) << f;
  }
  EXPECT_EQ(t->b_samples[1000], 0.0f);
  EXPECT_EQ(t->b_samples[2001], 0.0f);
  EXPECT_EQ(t->b_samples[2002], 9.0f + 2002 / 1000.0f);  // past the items: untouched
  for (const char *n : {"1", "2", "-1", "0", "3"}) h.send(j, 0, std::string("int ") + n);
  EXPECT_EQ(info, (std::vector<std::string>{"list 0 1000 44100", "list 1001 2001 44100", "list 0 4410 44100",
                                            "list 0 0 44100", "list 0 0 44100"}));
  // "clear" forgets the items but not the audio; the next append starts at frame 0 again.
  h.send(j, 0, "clear");
  h.send(j, 0, "append " + source);
  EXPECT_EQ(last.back(), "list 1 0 22.675737");
}

TEST_F(JoinTest, EntryRecordsTimesAndMovesTheAppendPosition) {
  const std::string target = fresh("t"), source = fresh("s");
  buffer(target, 44100);
  buffer(source, 10);
  t_object *j = h.make("stashjoin~ " + target + " 1");
  const auto &last = h.watch(j, 1);
  h.send(j, 0, "entry 5 100.01");  // frame 4410.441 truncated
  h.send(j, 0, "entry 1 2");       // ends before the append position: it stays
  h.send(j, 0, "append " + source);
  EXPECT_EQ(last, (std::vector<std::string>{"list 1 5 100.01", "list 2 1 2", "list 3 100 100.22676"}));
}

TEST_F(JoinTest, AppendGrowsTheTargetKeepingWhatItHeld) {
  const std::string target = fresh("t"), source = fresh("s");
  t_buffer_obj *t = buffer(target, 10, 1, 5.0f);
  buffer(source, 1000, 1, 1.0f);
  t_object *j = h.make("stashjoin~ " + target + " 1");
  const auto &last = h.watch(j, 1);
  h.send(j, 0, "entry 0 0.1");  // append position: frame 4
  h.send(j, 0, "append " + source);
  ASSERT_EQ(last.size(), 2u);
  EXPECT_EQ(t->b_frames, 10 + 1000000);  // grown by the larger step
  for (long f = 0; f < 4; ++f) EXPECT_EQ(t->b_samples[f], 5.0f + float(f) / 1000.0f);
  for (long f = 0; f < 1000; ++f) ASSERT_EQ(t->b_samples[4 + f], 1.0f + float(f) / 1000.0f) << f;
  EXPECT_EQ(t->b_samples[1004], 0.0f);
  EXPECT_TRUE(h.log().empty()) << h.log().front();
}

// Growing replaces the target's block; a buffer appended to itself must then be read from the
// new block (the old one is freed), and its two runs overlap.
TEST_F(JoinTest, ABufferAppendedToItselfIsReadAfterItGrew) {
  const std::string name = fresh("self");
  t_buffer_obj *t = buffer(name, 10, 1, 1.0f);
  t_object *j = h.make("stashjoin~ " + name + " 1");
  const auto &last = h.watch(j, 1);
  h.send(j, 0, "entry 0 0.1134");  // append position: frame 5
  h.send(j, 0, "append " + name);
  ASSERT_EQ(last.size(), 2u);
  ASSERT_GE(t->b_frames, 16);
  for (long f = 0; f < 10; ++f) EXPECT_EQ(t->b_samples[5 + f], 1.0f + float(f) / 1000.0f) << f;
  EXPECT_EQ(t->b_samples[15], 0.0f);
}

TEST_F(JoinTest, RefusalsLeaveTargetAndTableAlone) {
  const std::string stereo = fresh("stereo"), mono = fresh("mono"), source = fresh("s"),
                    file = fresh("stash");
  t_buffer_obj *st = buffer(stereo, 100, 2, 3.0f);
  t_buffer_obj *m = buffer(mono, 100, 1, 3.0f);
  buffer(source, 10);
  const std::string path = h.tempDir() + "/s.wav";
  ASSERT_TRUE(
      buffer_test::write_words(path, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 44100, buffer_test::ramp(10, 1)));
  h.send(h.make("stash~ " + file), 0, "open " + path);
  t_object *js = h.make("stashjoin~ " + stereo + " 1");
  t_object *jm = h.make("stashjoin~ " + mono + " 1");
  const auto &lastStereo = h.watch(js, 1);
  const auto &lastMono = h.watch(jm, 1);
  h.send(js, 0, "append " + source);
  EXPECT_EQ(
      h.log(),
      (std::vector<std::string>{"error: stashjoin: only supports writing to mono buffers at this time"}));
  h.clearLog();
  h.send(jm, 0, "append " + file);                                     // a stash~ source
  h.send(jm, 0, "append " + fresh("nothing"));                         // no buffer at all
  h.send(h.make("stashjoin~ " + file + " 1"), 0, "append " + source);  // a stash~ target
  EXPECT_TRUE(h.log().empty());
  EXPECT_TRUE(lastStereo.empty());
  EXPECT_TRUE(lastMono.empty());
  EXPECT_EQ(st->b_samples[0], 3.0f);
  EXPECT_EQ(m->b_samples[0], 3.0f);
  EXPECT_EQ(registered(mono)->itemCount, 0);
}

// Frame arithmetic is 64-bit: a position near the top of the 32-bit range is refused, not
// wrapped into a negative frame.
TEST_F(JoinTest, AnAppendPastTheLargestFrameIsRefused) {
  const std::string target = fresh("t"), source = fresh("s");
  t_buffer_obj *t = buffer(target, 100);
  buffer(source, 10);
  t_object *j = h.make("stashjoin~ " + target + " 1");
  const auto &last = h.watch(j, 1);
  h.send(j, 0, "entry 0 48695000");  // 2147449500 frames, saturating at the 32-bit range
  EXPECT_EQ(registered(target)->appendFrame, 2147449500);
  h.send(j, 0, "entry 0 1e12");
  EXPECT_EQ(registered(target)->appendFrame, 2147483647);
  h.send(j, 0, "append " + source);
  EXPECT_EQ(h.log(), (std::vector<std::string>{"error: stashjoin: no room left in buffer"}));
  EXPECT_EQ(last.size(), 2u);
  EXPECT_EQ(t->b_frames, 100);
}

// A resize refused (a reader holds the buffer) appends nothing and leaves the samples alone.
TEST_F(JoinTest, AResizeThatCannotHappenAppendsNothing) {
  const std::string target = fresh("t"), source = fresh("s");
  t_buffer_obj *t = buffer(target, 10, 1, 2.0f);
  buffer(source, 100);
  t_object *j = h.make("stashjoin~ " + target + " 1");
  const auto &last = h.watch(j, 1);
  buffer_claim(&t->b_obj);
  h.send(j, 0, "append " + source);
  buffer_release(&t->b_obj);
  EXPECT_TRUE(h.logHas("stashjoin: no room left in buffer"));
  EXPECT_TRUE(last.empty());
  ASSERT_EQ(t->b_frames, 10);
  for (long f = 0; f < 10; ++f) EXPECT_EQ(t->b_samples[f], 2.0f + float(f) / 1000.0f);
  EXPECT_EQ(t->b_inuse, 0);
}

// The resize of a buffer~ runs on the main context: an append from the scheduler waits for it
// there instead of finding the target still short.
TEST_F(JoinTest, AnAppendFromTheSchedulerRunsOnTheMainContext) {
  const std::string target = fresh("t"), source = fresh("s");
  t_buffer_obj *t = buffer(target, 10);
  buffer(source, 100, 1, 1.0f);
  t_object *j = h.make("stashjoin~ " + target + " 1");
  const auto &last = h.watch(j, 1);
  h.sched(j, 0, "append " + source);
  h.tick();
  EXPECT_TRUE(h.log().empty()) << h.log().front();
  EXPECT_EQ(last, (std::vector<std::string>{"list 1 0 2.2675736"}));
  EXPECT_EQ(t->b_samples[99], 1.099f);
}

TEST_F(JoinTest, SignalsGiveItemTimesWithTheirResiduals) {
  const std::string target = fresh("t"), source = fresh("s");
  buffer(target, 441000);  // 10000 ms
  buffer(source, 1000);
  t_object *msg = h.make("stashjoin~ " + target + " 1");
  h.send(msg, 0, "append " + source);
  h.send(msg, 0, "append " + source);
  h.send(msg, 0, "entry 3 4");
  t_object *j = h.make("stashjoin~ " + target);
  ASSERT_NE(j, nullptr);
  h.feed(j, 0, {1, 2.9f, 0, 3, -1, -1.5f, std::nanf(""), 4});
  std::vector<const std::vector<float> *> out;
  for (long k = 0; k < 4; ++k) out.push_back(&h.probe(j, k));
  h.dsp(8);
  h.tick();
  const double ms = 1000.0 / kRate;
  const double want[8][2] = {
      {0, 1000 * ms}, {1001 * ms, 2001 * ms}, {0, 0}, {3, 4}, {0, 10000}, {0, 10000}, {0, 0}, {0, 0}};
  for (size_t i = 0; i < 8; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ((*out[0])[i], float(want[i][0]));
    EXPECT_EQ((*out[2])[i], float(want[i][1]));
    EXPECT_NEAR(double((*out[0])[i]) + double((*out[1])[i]), want[i][0], 1e-12);
    EXPECT_NEAR(double((*out[2])[i]) + double((*out[3])[i]), want[i][1], 1e-12);
  }
  EXPECT_NE((*out[3])[0], 0.0f);  // 22.675736961... is not a float
  EXPECT_EQ(assistText(j, ASSIST_OUTLET, 1), "(signal) Start High Resolution (ms)");
  EXPECT_EQ(assistText(j, ASSIST_OUTLET, 4), "Last Item Added");
  EXPECT_EQ(assistText(msg, ASSIST_INLET, 0), "Entries / Concatenation Instructions / Item (int)");
  EXPECT_EQ(assistText(msg, ASSIST_OUTLET, 0), "Item Info Out");
}

TEST_F(JoinTest, ObjectsNamingOneBufferShareOneLinkFreedByTheLast) {
  const std::string target = fresh("t");
  buffer(target, 100);
  t_object *a = h.make("stashjoin~ " + target + " 1");
  t_object *b = h.make("stashjoin~ " + target + " 1");
  t_object *p = h.make("stashjoinplay~ " + target);
  const auto &info = h.watch(b, 0);
  h.send(a, 0, "entry 10 20");
  h.send(b, 0, "int 1");
  EXPECT_EQ(info, (std::vector<std::string>{"list 441 882 44100"}));
  ASSERT_NE(registered(target), nullptr);
  EXPECT_EQ(registered(target)->refCount, 3);
  object_free(a);
  object_free(p);
  ASSERT_NE(registered(target), nullptr);
  EXPECT_EQ(registered(target)->refCount, 1);
  object_free(b);
  EXPECT_EQ(registered(target), nullptr);
}

// "set" takes the new table before letting go of the old one: a name with no table keeps the
// old table in use (and says so) instead of leaving the object with none.
TEST_F(JoinTest, SetSwitchesTablesAndKeepsTheOldOneWhenTheNewCannotBeHad) {
  const std::string first = fresh("a"), second = fresh("b");
  t_object *j = h.make("stashjoin~ " + first + " 1");
  t_object *p = h.make("stashjoinplay~ " + first);
  const auto &info = h.watch(j, 0);
  h.send(j, 0, "entry 0 1000");
  h.send(j, 0, "set " + second);
  h.send(p, 0, "set " + second);
  EXPECT_EQ(registered(first), nullptr);  // no holder left
  h.send(j, 0, "entry 0 2000");
  h.send(j, 0, "int 1");
  send_symbol(j, "set", "");
  send_symbol(p, "set", "");
  h.send(j, 0, "int 1");
  EXPECT_EQ(info, (std::vector<std::string>{"list 0 0 0", "list 0 0 0"}));  // no buffer: sr 0
  EXPECT_EQ(h.log(), (std::vector<std::string>{
                         "error: stashjoin~: no item table for (no name); keeping " + second,
                         "error: stashjoinplay~: no item table for (no name); keeping " + second}));
  ASSERT_NE(registered(second), nullptr);
  EXPECT_EQ(registered(second)->itemCount, 1);
  EXPECT_EQ(registered(second)->refCount, 2);
}

// Links switched, items added and target buffers replaced on this thread while another runs
// the chain: no vector may read a link that has been let go, an item half written, or a
// buffer (AddressSanitizer and ThreadSanitizer watch this one).
TEST_F(JoinTest, TablesAndBuffersChangeWhileTheChainRunsElsewhere) {
  const std::string names[2] = {fresh("a"), fresh("b")};
  t_object *whole = h.make("stashjoin~ " + names[0]), *first = h.make("stashjoin~ " + names[0]);
  t_object *p = h.make("stashjoinplay~ " + names[0]);
  t_object *minusOne = h.make("sig~ -1"), *one = h.make("sig~ 1");
  h.connect(minusOne, 0, whole, 0);
  h.connect(one, 0, first, 0);
  for (long k = 1; k < 4; ++k) h.connect(one, 0, p, k);
  t_dspchain *chain = dspchain_compile(h.top(), 64, kRate);
  ASSERT_NE(chain, nullptr);
  std::atomic<bool> done{false};
  std::atomic<long> vectors{0};
  std::thread audio([&] {
    for (; !done; ++vectors) dspchain_tick(chain);
  });
  t_object *target = nullptr;
  for (long k = 0; k < 400 || vectors < 500; ++k) {
    const std::string &next = names[(k + 1) % 2];
    if (target) object_free(target);
    t_atom args[2];
    atom_setsym(&args[0], gensym(next.c_str()));
    atom_setfloat(&args[1], float(k % 7));
    target = static_cast<t_object *>(object_new_typed(CLASS_BOX, gensym("buffer~"), 2, args));
    // The last holder of the old table lets go here, so the table is freed.
    for (t_object *x : {whole, first, p}) h.send(x, 0, "set " + next);
    h.send(whole, 0, "entry 1 2");
  }
  done = true;
  audio.join();
  object_free(chain);
  object_free(target);
  EXPECT_TRUE(h.log().empty()) << h.log().front();
}

class PlayTest : public JoinTest {
 protected:
  // Runs the player over the four inputs, one value per sample; returns both outputs.
  std::pair<std::vector<float>, std::vector<float>> run(t_object *p, const std::vector<float> &speed,
                                                        const std::vector<float> &item,
                                                        const std::vector<float> &reset,
                                                        const std::vector<float> &trigger) {
    h.feed(p, 0, speed);
    h.feed(p, 1, item);
    h.feed(p, 2, reset);
    h.feed(p, 3, trigger);
    const auto &out = h.probe(p, 0), &low = h.probe(p, 1);
    h.dsp(4);
    h.tick(long(trigger.size() + 3) / 4);
    return {std::vector<float>(out.begin(), out.begin() + long(trigger.size())),
            std::vector<float>(low.begin(), low.begin() + long(trigger.size()))};
  }
  t_object *player_with_items() {
    const std::string target = fresh("t");
    buffer(target, 100);
    t_object *j = h.make("stashjoin~ " + target + " 1");
    h.send(j, 0, "entry 10 20");
    h.send(j, 0, "entry 100.123456789 200");
    return h.make("stashjoinplay~ " + target + " 55");
  }
};

TEST_F(PlayTest, RestsAtZeroUntilTheFirstTrigger) {
  const auto [out, low] =
      run(player_with_items(), {1, 1, 1, 1}, {1, 1, 1, 1}, {15, 15, 15, 15}, {0, 0, 0, 0});
  EXPECT_EQ(out, (std::vector<float>{0, 0, 0, 0}));
}

TEST_F(PlayTest, ATriggerJumpsIntoAnItemAndTheSpeedMovesWithinIt) {
  const double step = 1000.0 / kRate;
  // Speed 1 from 19.95 rises by 1000 / sr a sample and rests at the item's end; a reset
  // beyond the end gives the end; a negative speed runs back to the start and rests there.
  const std::vector<float> speed = {1, 1, 1, 1, 1, 0, -100, -100, -100, -100, -100, -100};
  const std::vector<float> reset = {19.95f, 0, 0, 0, 0, 50, 0, 0, 0, 0, 0, 0};
  const std::vector<float> trigger = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0};
  const auto [out, low] = run(player_with_items(), speed, std::vector<float>(12, 1), reset, trigger);
  const double want[12] = {19.95f,          19.95f + step,   19.95f + 2 * step, 20, 20, 20, 20 - 100 * step,
                           20 - 200 * step, 20 - 300 * step, 20 - 400 * step,   10, 10};
  for (size_t i = 0; i < 12; ++i) EXPECT_NEAR(double(out[i]) + double(low[i]), want[i], 1e-9) << i;
}

TEST_F(PlayTest, ItemsOutsideTheTableLeaveThePositionFree) {
  const auto [out, low] = run(player_with_items(), {0, 0, 0, 0, 0}, {0, 3, 3, 2, -1},
                              {-5, 1e30f, INFINITY, 150.25f, 7}, {1, 1, 1, 1, 1});
  EXPECT_EQ(out, (std::vector<float>{0, 1e30f, FLT_MAX, 150.25f, 7}));
}

TEST_F(PlayTest, ATriggerAtEverySampleFollowsTheResetValueWithinTheItem) {
  const auto [out, low] =
      run(player_with_items(), {0, 0, 0, 0}, {2, 2, 2, 2}, {0, 150, 300, 100}, {1, 1, 1, 1});
  EXPECT_EQ(out, (std::vector<float>{100.123456789f, 150, 200, 100.123456789f}));
}

TEST_F(PlayTest, ThePositionKeepsDoublePrecisionOverLongRuns) {
  const long samples = 44100 * 2;
  t_object *p = player_with_items();
  std::vector<float> trigger(size_t(samples), 0.0f);
  trigger[0] = 1;
  const auto [out, low] = run(p, {1}, {0}, {1000}, trigger);
  for (long k : {1L, 1000L, 44100L, samples - 1})
    EXPECT_NEAR(double(out[size_t(k)]) + double(low[size_t(k)]), 1000 + k * 1000.0 / kRate, 1e-9) << k;
}

}  // namespace
