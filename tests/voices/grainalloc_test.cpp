// grainalloc~: voice numbers and lengths at 44.1 kHz, subsample offsets, the voice limit from
// the fourth inlet and from "active", reset, and voices held across vectors.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "harness.h"

using loom::test::assistText;
using loom::test::Harness;

namespace {

struct Trigger {
  int sample;
  float length, offset;
};

// Signals of `samples` samples with the triggers in place and 0 elsewhere.
struct Inputs {
  std::vector<float> trig, len, off;
  Inputs(int samples, const std::vector<Trigger> &triggers) : trig(samples), len(samples), off(samples) {
    for (const Trigger &t : triggers) {
      trig[t.sample] = 1.0f;
      len[t.sample] = t.length;
      off[t.sample] = t.offset;
    }
    // The harness holds a fed inlet's last value: end on silence.
    trig.push_back(0.0f);
    len.push_back(0.0f);
    off.push_back(0.0f);
  }
};

struct Outputs {
  std::vector<float> voice, length, offset;
};

// grainalloc~ BOXTEXT on the triggers for `vectors` vectors of 64 at 44100 Hz, with an optional
// per-sample limit on the fourth inlet.
Outputs allocate(const std::string &box, const std::vector<Trigger> &triggers, int vectors = 2,
                 const std::vector<float> *limits = nullptr) {
  Harness h;
  t_object *x = h.make(box);
  Inputs in(vectors * 64, triggers);
  h.feed(x, 0, in.trig);
  h.feed(x, 1, in.len);
  h.feed(x, 2, in.off);
  if (limits) h.feed(x, 3, *limits);
  const auto &voice = h.probe(x, 0), &length = h.probe(x, 1), &offset = h.probe(x, 2);
  h.dsp(64, 44100);
  h.tick(vectors);
  return {voice, length, offset};
}

// The voices given to the trigger samples, in order.
std::vector<float> voices_at(const Outputs &r, const std::vector<Trigger> &triggers) {
  std::vector<float> v;
  for (const Trigger &t : triggers) v.push_back(r.voice[t.sample]);
  return v;
}

TEST(GrainAlloc, GivesTheLowestFreeVoiceForEachTriggersLength) {
  struct Case {
    const char *what;
    std::vector<Trigger> triggers;
    std::vector<float> voices;
  };
  // 1 ms is 44.1 samples: a voice taken on sample s is busy up to s + 44 and free from s + 45.
  const Case cases[] = {
      {"three at once", {{0, 1, 0}, {1, 1, 0}, {2, 1, 0}, {50, 1, 0}}, {1, 2, 3, 1}},
      {"free from 45 samples on", {{0, 1, 0}, {1, 1, 0}, {2, 1, 0}, {44, 1, 0}, {45, 1, 0}}, {1, 2, 3, 4, 1}},
      {"all busy", {{0, 1, 0}, {1, 1, 0}, {2, 1, 0}, {3, 1, 0}, {4, 1, 0}}, {1, 2, 3, 4, 0}},
      {"busy across the vector boundary", {{60, 1, 0}, {70, 1, 0}, {104, 1, 0}, {105, 1, 0}}, {1, 2, 3, 1}},
      {"zero and negative lengths free the voice at once", {{0, 0, 0}, {1, -5, 0}, {2, 1, 0}}, {1, 1, 1}},
      // The offset places the trigger later in its sample, so the voice ends that much sooner.
      {"an offset shortens the voice", {{0, 1, 0.25f}, {44, 1, 0}}, {1, 1}},
      {"offset 1 drops the trigger", {{0, 1, 1.0f}, {1, 1, 0}}, {0, 1}},
      {"a negative offset counts as 0", {{0, 1, -0.3f}, {44, 1, 0}}, {1, 2}},
      {"a NaN offset drops the trigger", {{0, 1, NAN}, {1, 1, 0}}, {0, 1}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    const Outputs r = allocate("grainalloc~ 4", c.triggers);
    EXPECT_EQ(voices_at(r, c.triggers), c.voices);
    for (size_t k = 0; k < c.triggers.size(); ++k) {
      const Trigger &t = c.triggers[k];
      const bool assigned = c.voices[k] != 0;
      EXPECT_EQ(r.length[t.sample], assigned ? t.length : 0.0f) << "trigger " << k;
      EXPECT_EQ(r.offset[t.sample], assigned ? std::fmax(t.offset, 0.0f) : 0.0f) << "trigger " << k;
    }
    // Samples without a trigger carry 0 on all three outlets.
    EXPECT_EQ(r.voice[20] + r.length[20] + r.offset[20], 0.0f);
  }
}

TEST(GrainAlloc, AVoiceCountBelowOneGivesOneVoice) {
  const std::vector<Trigger> t = {{0, 1, 0}, {1, 1, 0}};
  EXPECT_EQ(voices_at(allocate("grainalloc~ 0", t), t), (std::vector<float>{1, 0}));
  EXPECT_EQ(voices_at(allocate("grainalloc~", t), t), (std::vector<float>{1, 0}));
}

// Voice numbers past 2^24 could not be carried exactly by float samples; a count above it would
// also ask for gigabytes.
TEST(GrainAlloc, AVoiceCountPastWhatFloatsCarryIsHeldThere) {
  Harness h;
  t_object *x = h.make("grainalloc~ 2000000000");
  ASSERT_NE(x, nullptr);
  EXPECT_TRUE(h.logHas("grainalloc~: 2000000000 voices is more than 16777216; using 16777216"));
}

TEST(GrainAlloc, TheFourthInletLimitsTheSearchPerSample) {
  const std::vector<Trigger> t = {{0, 1, 0}, {1, 1, 0}, {2, 1, 0}, {10, 1, 0}, {11, 1, 0}, {12, 1, 0}};
  std::vector<float> limits(12, 2.9f);  // truncated to 2
  limits.push_back(0.0f);               // sample 12: no voice at all
  const Outputs r = allocate("grainalloc~ 4", t, 1, &limits);
  EXPECT_EQ(voices_at(r, t), (std::vector<float>{1, 2, 0, 0, 0, 0}));

  struct Case {
    float limit;
    std::vector<float> voices;
  };
  const Case cases[] = {
      {10, {1, 2, 3, 4, 0}}, {NAN, {0, 0, 0, 0, 0}}, {-3, {0, 0, 0, 0, 0}}, {1e30f, {1, 2, 3, 4, 0}}};
  const std::vector<Trigger> five = {{0, 1, 0}, {1, 1, 0}, {2, 1, 0}, {3, 1, 0}, {4, 1, 0}};
  for (const Case &c : cases) {
    const std::vector<float> limit = {c.limit};
    EXPECT_EQ(voices_at(allocate("grainalloc~ 4", five, 1, &limit), five), c.voices) << c.limit;
  }
}

// "active N" sets the limit used without a signal in the fourth inlet, lowered to the voice
// count, and frees nothing (it is not a reset).
TEST(GrainAlloc, ActiveSetsTheVoiceLimitWithoutFreeingVoices) {
  Harness h;
  t_object *x = h.make("grainalloc~ 4");
  std::vector<float> trig(64, 0.0f);
  trig[0] = trig[1] = trig[2] = 1.0f;
  trig.push_back(0.0f);
  h.feed(x, 0, trig);
  h.feed(x, 1, {100.0f});
  const auto &voice = h.probe(x, 0);
  h.send(x, 0, "active 2");
  h.dsp(64, 44100);
  h.tick();
  EXPECT_EQ(std::vector<float>(voice.begin(), voice.begin() + 3), (std::vector<float>{1, 2, 0}));
  // Voices 1 and 2 are still busy: "active 9" (four voices) must not free them.
  h.send(x, 0, "active 9");
  h.feed(x, 0, {1.0f, 1.0f, 1.0f, 0.0f});
  h.tick();
  EXPECT_EQ(std::vector<float>(voice.begin() + 64, voice.begin() + 67), (std::vector<float>{3, 4, 0}));
  h.send(x, 0, "active 0");
  h.send(x, 0, "reset");
  h.feed(x, 0, {1.0f, 0.0f});
  h.tick();
  EXPECT_EQ(voice[128], 0.0f);
}

TEST(GrainAlloc, ResetFreesEveryVoiceAtTheNextVector) {
  Harness h;
  t_object *x = h.make("grainalloc~ 2");
  h.feed(x, 0, {1.0f, 1.0f, 0.0f});
  h.feed(x, 1, {100.0f});
  const auto &voice = h.probe(x, 0);
  h.dsp(64, 44100);
  h.tick();
  h.feed(x, 0, {1.0f, 0.0f});
  h.tick();
  EXPECT_EQ(voice[64], 0.0f);  // both voices busy for 100 ms
  h.send(x, 0, "reset");
  h.feed(x, 0, {1.0f, 1.0f, 1.0f, 0.0f});
  h.tick();
  EXPECT_EQ(std::vector<float>(voice.begin() + 128, voice.begin() + 131), (std::vector<float>{1, 2, 0}));
}

TEST(GrainAlloc, AssistTextsFollowTheIndexAlone) {
  Harness h;
  t_object *x = h.make("grainalloc~ 3");
  const char *texts[] = {"(signal) Triggers", "(signal) Lengths", "(signal) Subsample subsample_offset",
                         "(signal) Number Active Voices"};
  for (long i = 0; i < 4; ++i) {
    EXPECT_EQ(assistText(x, ASSIST_INLET, i), texts[i]);
    EXPECT_EQ(assistText(x, ASSIST_OUTLET, i), texts[i]);
  }
  EXPECT_EQ(assistText(x, ASSIST_INLET, 4), "");
}

}  // namespace
