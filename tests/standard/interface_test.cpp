// The signal interface boxes and routing: ezdac~, gain~ and live.gain~ levels, meter~,
// snapshot~ and number~ reports, display boxes taking anything, send~/receive~, gate~,
// selector~ and noise~.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "harness.h"
#include "runtime.h"

using loom::test::Harness;

namespace {

// The same source feeds both inlets, and the check reads bus 2, so it shows that the second inlet
// reaches the second channel. Index 3 is the last sample of the four-sample vector. "int 1" and
// "start" both go to the box before processing runs, and neither may log an error.
TEST(Interface, EzdacPlaysOnChannelsOneAndTwo) {
  Harness h;
  t_object *a = h.make("sig~ 0.25");
  t_object *dac = h.make("ezdac~");
  h.connect(a, 0, dac, 0);
  h.connect(a, 0, dac, 1);
  h.send(dac, 0, "int 1");
  h.send(dac, 0, "start");
  EXPECT_EQ(loom::rt::dac_channel_count(), 2);
  h.dsp(4);
  h.tick();
  EXPECT_EQ(loom::rt::dac_bus(2)[3], 0.25f);
  EXPECT_FALSE(h.logHas("error"));
  EXPECT_EQ(loom::test::assistText(dac, ASSIST_INLET, 1), "(signal) Channel 2");
}

// The curve is 0.375 dB a step with unity at 128: 64 is -24 dB (about 0.063) and 157 is +10.875 dB
// (about 3.5). Position 0 is a special case: the formula would give -48 dB there, but the box must
// give exact silence.
TEST(Interface, GainGlidesToItsSliderCurve) {
  for (long position : {0L, 64L, 128L, 157L}) {
    Harness h;
    t_object *one = h.make("sig~ 1");
    t_object *g = h.make("gain~");
    h.connect(one, 0, g, 0);
    // probe and watch return references to vectors that keep growing, so they are taken once
    // before processing and read again after later ticks.
    const auto &out = h.probe(g, 0);
    const auto &echo = h.watch(g, 1);
    h.dsp(64, 6400);  // 20 ms glide: 128 samples
    h.tick();
    EXPECT_EQ(out[63], 0.0f);  // 0 by default
    h.send(g, 0, "int " + std::to_string(position));
    // The first tick left 64 samples in out, so the glide starts at index 64. Two of these three
    // vectors hold its 128 samples and the third holds the settled level. Index 64 + 63 is the
    // glide's 64th sample, where a glide linear in amplitude from 0 has reached want / 2.
    h.tick(3);
    const double want = position == 0 ? 0 : std::pow(10, (position - 128) * 0.375 / 20);
    EXPECT_NEAR(out[64 + 63], want / 2, 1e-5) << position;  // half way
    EXPECT_NEAR(out.back(), want, 1e-6) << position;
    EXPECT_EQ(echo.back(), "int " + std::to_string(position));
  }
}

// The glide time from a saved "interp" and from the "interp" message, as from the right inlet.
TEST(Interface, GainTakesItsInterpTime) {
  Harness h;
  t_object *one = h.make("sig~ 1");
  t_object *saved = h.make("gain~ @interp 10");  // 64 samples
  t_object *sent = h.make("gain~");
  h.send(sent, 0, "interp 5");  // 32 samples
  // The NaN goes in as an atom through typedmess, not as message text. It must be refused without
  // disturbing the 5 ms already set, which the 32-sample glide checked at the end confirms.
  t_atom nan;
  atom_setfloat(&nan, std::nan(""));
  typedmess(sent, gensym("interp"), 1, &nan);
  EXPECT_TRUE(h.logHas("error: gain~: a ramp time must be 0 or more, not nan"));
  for (t_object *g : {saved, sent}) {
    h.connect(one, 0, g, 0);
    // Position 128 is unity gain, so each output sample reads directly as the fraction of the
    // glide done. The level is set before processing starts, yet the glide still runs from the
    // first vector: sample 31 of 64 and sample 15 of 32 are both at one half.
    h.send(g, 0, "int 128");
  }
  const auto &slow = h.probe(saved, 0), &fast = h.probe(sent, 0);
  h.dsp(64, 6400);
  h.tick();
  EXPECT_NEAR(slow[31], 0.5, 1e-5);
  EXPECT_NEAR(fast[15], 0.5, 1e-5);
  EXPECT_NEAR(fast[31], 1.0, 1e-6);
}

// What a patch saved for the box (its parameter's initial value) is where it starts, with no
// glide from silence; a value saved without "parameter_initial_enable" is not used.
TEST(Interface, GainBoxesStartAtTheValueThePatchSaved) {
  struct Case {
    const char *box;
    double want;
  };
  for (Case c :
       {Case{"gain~ @parameter_initial 128 @parameter_initial_enable 1", 1.0},
        Case{"gain~ @parameter_initial 128", 0.0},
        Case{"live.gain~ @parameter_initial -6 @parameter_initial_enable 1", std::pow(10, -6 / 20.0)}}) {
    Harness h;
    t_object *one = h.make("sig~ 1");
    t_object *g = h.make(c.box);
    h.connect(one, 0, g, 0);
    const auto &out = h.probe(g, 0);
    h.dsp(64, 6400);
    h.tick();
    // The first sample rules out a glide from silence and the last rules out drift within the
    // vector. For the live.gain~ row both must be about 0.501, the amplitude of -6 dB.
    EXPECT_NEAR(out.front(), c.want, 1e-6) << c.box;
    EXPECT_NEAR(out.back(), c.want, 1e-6) << c.box;
  }
}

// One level drives both channels, so the checks alternate between the left and right outlets. Each
// change gets two 10 ms vectors to settle before the last sample is read.
TEST(Interface, LiveGainInDecibelsWithSilenceAtTheFloor) {
  Harness h;
  t_object *one = h.make("sig~ 1");
  t_object *g = h.make("live.gain~");
  h.connect(one, 0, g, 0);
  h.connect(one, 0, g, 1);
  const auto &left = h.probe(g, 0), &right = h.probe(g, 1);
  h.dsp(64, 6400);
  h.tick();
  EXPECT_EQ(left.back(), 1.0f);  // 0 dB
  h.send(g, 0, "float -6");
  h.tick(2);
  EXPECT_NEAR(right.back(), std::pow(10, -6 / 20.0), 1e-6);
  h.send(g, 0, "float -90");
  h.tick(2);
  // Exact equality matters here: -90 dB converted by the formula would be about 0.00003, not 0.
  EXPECT_EQ(left.back(), 0.0f);
}

TEST(Interface, MeterSnapshotAndNumberReportWhileProcessingRuns) {
  Harness h;
  t_object *ramp = h.make("line~");
  t_object *meter = h.make("meter~ 10");
  t_object *snap = h.make("snapshot~");
  t_object *number = h.make("number~ 10");
  for (t_object *to : {meter, snap, number}) h.connect(ramp, 0, to, 0);
  const auto &peaks = h.watch(meter, 0);
  const auto &snaps = h.watch(snap, 0);
  const auto &values = h.watch(number, 1);
  const auto &sent = h.probe(number, 0);
  h.dsp(10, 1000);  // a vector per 10 ms
  // The ramp goes to -2 over the first 10 ms, then to 1 over the next 10. The extremes tell the
  // boxes apart: meter~ reports the magnitude 2, number~ keeps the sign and reports -2 first, and
  // snapshot~ gives the value at the bang, 1.
  h.send(ramp, 0, "list -2 10 1 10");
  h.send(number, 0, "float 0.5");
  h.wait(20);
  h.send(snap, 0, "bang");
  EXPECT_EQ(peaks, (std::vector<std::string>{"float 2"}));
  EXPECT_EQ(snaps, (std::vector<std::string>{"float 1"}));
  EXPECT_EQ(values.front(), "float -2");
  // The signal outlet of number~ carries the number it was sent, not the ramp arriving at its
  // inlet.
  EXPECT_EQ(sent.back(), 0.5f);
  h.make("meter~ 0");
  EXPECT_TRUE(h.logHas("error: meter~: the interval must be at least 1, not 0; using 50"));
}

TEST(Interface, PeakampReportsAndResetsThePeak) {
  Harness h;
  t_object *level = h.make("sig~");
  t_object *peak = h.make("peakamp~");
  t_object *timed = h.make("peakamp~ 30");
  for (t_object *to : {peak, timed}) h.connect(level, 0, to, 0);
  const auto &bangs = h.watch(peak, 0);
  const auto &reports = h.watch(timed, 0);
  h.dsp(10, 1000);
  h.send(level, 0, "float -0.75");
  h.wait(20);
  h.send(peak, 0, "bang");
  // The second level is lower than the first on purpose: a peak that was not reset by the bang
  // would come out as 0.75 again instead of 0.25.
  h.send(level, 0, "float 0.25");
  h.wait(20);
  h.send(peak, 0, "bang");
  EXPECT_EQ(bangs, (std::vector<std::string>{"float 0.75", "float 0.25"}));
  EXPECT_EQ(reports.front(), "float 0.75");
  // An interval of 0 stops the timed reports. The count is copied because reports is a live
  // reference, and the 100 ms wait is longer than three of the old 30 ms periods.
  h.send(timed, 1, "float 0");
  const size_t seen = reports.size();
  h.wait(100);
  EXPECT_EQ(reports.size(), seen);
  h.send(timed, 1, "float -5");
  EXPECT_TRUE(h.logHas("error: peakamp~: the interval must be 0 or more ms, not -5"));
}

// Both are interface boxes in Max, whose patch saves a changed interval as "interval".
TEST(Interface, MeterAndNumberTakeTheSavedInterval) {
  Harness h;
  t_object *level = h.make("sig~ 0.5");
  t_object *meter = h.make("meter~ @interval 30");
  t_object *number = h.make("number~ @interval 40");
  for (t_object *to : {meter, number}) h.connect(level, 0, to, 0);
  const auto &peaks = h.watch(meter, 0);
  const auto &values = h.watch(number, 1);
  h.dsp(10, 1000);
  // With 10 ms vectors both intervals fall on vector boundaries: 120 / 30 gives 4 reports and 120
  // / 40 gives 3. After the refused 0, an interval of 60 adds two more in the next 120 ms, making
  // 5.
  h.wait(120);
  EXPECT_EQ(peaks.size(), 4u);
  EXPECT_EQ(values.size(), 3u);
  h.send(number, 0, "interval 0");
  EXPECT_TRUE(h.logHas("error: number~: the interval must be at least 1 ms, not 0"));
  h.send(number, 0, "interval 60");
  h.wait(120);
  EXPECT_EQ(values.size(), 5u);
}

TEST(Interface, DisplayBoxesTakeSignalsAndMessages) {
  Harness h;
  t_object *a = h.make("sig~ 1");
  for (const char *cls : {"scope~", "spectroscope~", "levelmeter~", "waveform~"}) {
    t_object *x = h.make(cls);
    // This must be an ASSERT, because the box is passed to connect and send straight after.
    ASSERT_NE(x, nullptr) << cls;
    // waveform~ gets messages only here; the other three boxes also get a signal cord.
    if (std::string(cls) != "waveform~") h.connect(a, 0, x, 0);
    h.send(x, 0, "float 2");
    h.send(x, 0, "brgb 1 2 3");
  }
  h.dsp(4);
  h.tick();
  EXPECT_FALSE(h.logHas("error")) << h.log().back();
}

TEST(Interface, SendReachesEveryReceiveAndSetSwitches) {
  Harness h;
  t_object *a = h.make("sig~ 0.5");
  t_object *b = h.make("sig~ 2");
  t_object *sa = h.make("send~ one");
  t_object *sb = h.make("send~ two");
  h.connect(a, 0, sa, 0);
  h.connect(b, 0, sb, 0);
  t_object *r1 = h.make("receive~ one");
  t_object *r2 = h.make("receive~ one");
  t_object *nobody = h.make("receive~ three");
  const auto &o1 = h.probe(r1, 0), &o2 = h.probe(r2, 0), &o3 = h.probe(nobody, 0);
  // A second send~ on a taken name is still created; it only stays silent and says so in the log.
  EXPECT_NE(h.make("send~ one"), nullptr);
  EXPECT_TRUE(h.logHas("error: send~: another send~ already sends to one; this one is silent"));
  h.dsp(4);
  h.tick();
  // The sources differ (0.5 and 2), so a sample's value shows which send~ it came from. In o2,
  // index 3 ends the vector before the switch and back() ends the one after it. A receive~ with no
  // sender gives zeros.
  h.send(r2, 0, "set two");
  h.tick();
  EXPECT_EQ(o1.back(), 0.5f);
  EXPECT_EQ(o2[3], 0.5f);
  EXPECT_EQ(o2.back(), 2.0f);
  EXPECT_EQ(o3.back(), 0.0f);
}

// send~'s "set" moves it to a free name from the next vector on: the old name's receivers go
// silent, the new one's hear it; a name another send~ holds is refused and nothing changes.
TEST(Interface, SendSetMovesToAFreeNameOnly) {
  Harness h;
  t_object *a = h.make("sig~ 0.5"), *b = h.make("sig~ 2");
  t_object *sa = h.make("send~ sa1"), *sb = h.make("send~ sb1");
  h.connect(a, 0, sa, 0);
  h.connect(b, 0, sb, 0);
  t_object *ra = h.make("receive~ sa1"), *rn = h.make("receive~ sfree"), *rb = h.make("receive~ sb1");
  const auto &oa = h.probe(ra, 0), &on = h.probe(rn, 0), &ob = h.probe(rb, 0);
  h.dsp(4);
  h.tick();
  h.send(sa, 0, "set sb1");  // held by the other send~
  EXPECT_TRUE(h.logHas("error: send~: another send~ already sends to sb1; this one still sends to sa1"));
  h.tick();
  h.send(sa, 0, "set sfree");
  h.tick();
  // A bare "set" must leave the send~ on sfree, so the tick after it has to carry 0.5 there too.
  // Of the four vectors, the first two belong to sa1 and the last two to sfree, hence the skip of
  // 8 samples below.
  h.send(sa, 0, "set");
  EXPECT_TRUE(h.logHas("error: send~: missing argument for message \"set\""));
  h.tick();
  // Receivers before the send~ in the chain hear the vector before.
  EXPECT_EQ(oa, (std::vector<float>{0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(std::vector<float>(on.begin() + 8, on.end()), std::vector<float>(8, 0.5f));
  EXPECT_EQ(ob.back(), 2.0f);
  // The name it left is free for another send~.
  EXPECT_NE(h.make("send~ sa1"), nullptr);
  // The search text has to be this specific: the earlier refusal, still in the log, contains
  // "still sends to sa1".
  EXPECT_FALSE(h.logHas("already sends to sa1"));
}

TEST(Interface, GateAndSelectorRouteByNumberOrSignal) {
  Harness h;
  t_object *a = h.make("sig~ 3");
  t_object *b = h.make("sig~ 4");
  t_object *gate = h.make("gate~ 2 1");
  t_object *sel = h.make("selector~ 2");
  t_object *byControl = h.make("selector~ 2");
  h.connect(a, 0, gate, 1);
  h.connect(a, 0, sel, 1);
  h.connect(b, 0, sel, 2);
  h.connect(a, 0, byControl, 1);
  h.connect(b, 0, byControl, 2);
  // The control signal picks an input for each sample: 0 is silence, 1 gives 3, 2 gives 4, and 7,
  // past the last input, is silence again. Only the first vector of c is compared, as the fed
  // values cover just those four samples.
  h.feed(byControl, 0, {0, 1, 2, 7});
  const auto &g1 = h.probe(gate, 0), &g2 = h.probe(gate, 1), &s = h.probe(sel, 0), &c = h.probe(byControl, 0);
  h.dsp(4);
  h.tick();
  h.send(gate, 0, "int 2");
  h.send(sel, 0, "int 2");
  h.tick();
  // gate~ starts open on outlet 1 from its second argument, while selector~ without an initial
  // number starts closed, so s is 0 until "int 2" arrives.
  EXPECT_EQ(g1, (std::vector<float>{3, 3, 3, 3, 0, 0, 0, 0}));
  EXPECT_EQ(g2, (std::vector<float>{0, 0, 0, 0, 3, 3, 3, 3}));
  EXPECT_EQ(s, (std::vector<float>{0, 0, 0, 0, 4, 4, 4, 4}));
  EXPECT_EQ(std::vector<float>(c.begin(), c.begin() + 4), (std::vector<float>{0, 3, 4, 0}));
  h.make("gate~ 0");
  EXPECT_TRUE(h.logHas("error: gate~: the number of outlets must be 1 to 256, not 0; using 1"));
}

TEST(Interface, NoiseIsUniformAndEachObjectHasItsOwn) {
  Harness h;
  t_object *a = h.make("noise~");
  t_object *b = h.make("noise~");
  const auto &x = h.probe(a, 0), &y = h.probe(b, 0);
  h.dsp(64);
  // This gives 12800 samples, for which the mean of uniform noise has a standard deviation near
  // 0.005, so the 0.02 bound is about four deviations wide. Shorter runs would need looser bounds.
  h.tick(200);
  double sum = 0, squares = 0;
  for (float v : x) {
    ASSERT_GE(v, -1.0f);
    ASSERT_LT(v, 1.0f);
    sum += v;
    squares += double(v) * v;
  }
  const double n = double(x.size());
  EXPECT_NEAR(sum / n, 0, 0.02);
  EXPECT_NEAR(squares / n, 1.0 / 3, 0.02);  // the variance of a uniform [-1, 1)
  // Two objects of the same class must not start on the same sample, as they would if they shared
  // one seed.
  EXPECT_NE(x[0], y[0]);
}

}  // namespace
