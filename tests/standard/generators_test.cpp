// Generators, envelopes, filters and delays: click~, saw~/rect~/tri~ (pitch by zero crossings,
// band limit against the naive waveform by DFT), adsr~ breakpoints and retrigger, biquad~
// against the double-precision difference equation, tapin~/tapout~ delays to the sample.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <string>
#include <vector>

#include "harness.h"

using loom::test::Harness;
using loom::test::inletCount;

namespace {

std::vector<float> slice(const std::vector<float> &v, size_t from, size_t n) {
  return std::vector<float>(v.begin() + long(from), v.begin() + long(from + n));
}

TEST(Generators, ClickPlaysItsShapeAcrossVectors) {
  Harness h;
  t_object *x = h.make("click~");
  const auto &out = h.probe(x, 0);
  h.dsp(4);
  h.send(x, 0, "bang");
  h.tick();
  h.send(x, 0, "set 0.5 0.25 0 -1 2");
  h.send(x, 0, "bang");
  h.tick(2);
  EXPECT_EQ(out, (std::vector<float>{1, 0, 0, 0, 0.5f, 0.25f, 0, -1, 2, 0, 0, 0}));
}

constexpr size_t kBins = 2048;
constexpr size_t kFundamentalBin = 139;  // prime, so aliases land between the harmonics

// Energy in DFT bins that are not harmonics of the fundamental bin, against all the energy:
// what aliasing leaves behind. The fundamental sits on a bin, so nothing leaks.
double alias_share(const std::vector<float> &s) {
  std::vector<std::complex<double>> turn(kBins);
  for (size_t i = 0; i < kBins; ++i)
    turn[i] = std::polar(1.0, -2 * std::numbers::pi * double(i) / double(kBins));
  double all = 0, alias = 0;
  for (size_t k = 1; k < kBins / 2; ++k) {
    std::complex<double> sum = 0;
    for (size_t i = 0; i < kBins; ++i) sum += double(s[i]) * turn[(k * i) % kBins];
    all += std::norm(sum);
    if (k % kFundamentalBin != 0) alias += std::norm(sum);
  }
  return alias / all;
}

TEST(Generators, BandLimitedOscillatorsHaveTheirPitchAndLittleAliasing) {
  const double sr = 44100, g = sr * double(kFundamentalBin) / double(kBins);  // about 2993 Hz
  struct Shape {
    const char *box;
    double (*naive)(double);
  };
  const Shape shapes[] = {
      {"saw~", [](double p) { return 2 * p - 1; }},
      {"rect~", [](double p) { return p < 0.5 ? 1.0 : -1.0; }},
      {"tri~", [](double p) { return p < 0.5 ? -1 + 4 * p : 3 - 4 * p; }},
  };
  for (const Shape &s : shapes) {
    Harness h;
    t_object *x = h.make(std::string(s.box) + " " + std::to_string(g));
    t_object *pitch = h.make(std::string(s.box) + " 441");
    const auto &out = h.probe(x, 0), &p = h.probe(pitch, 0);
    h.dsp(64, sr);
    h.tick(64);  // 4096 samples
    std::vector<float> naive(out.size());
    for (size_t i = 0; i < naive.size(); ++i) naive[i] = float(s.naive(std::fmod(double(i) * g / sr, 1.0)));
    const double bl = alias_share(out), raw = alias_share(naive);
    EXPECT_LT(bl, raw / 4) << s.box << ": " << bl << " against " << raw;
    // 441 Hz: 100 upward zero crossings a second, counted over 4096 samples.
    int crossings = 0;
    for (size_t i = 1; i < p.size(); ++i) crossings += p[i - 1] < 0 && p[i] >= 0;
    EXPECT_NEAR(crossings, 441.0 * 4096 / sr, 1.0) << s.box;
    for (float v : out) ASSERT_LE(std::fabs(v), 1.2f) << s.box;
  }
}

// A negative frequency plays the wave backwards: saw~ and rect~ give the negated wave of the
// positive frequency, with no spike where the phase wraps.
TEST(Generators, NegativeFrequenciesPlayTheWaveBackwards) {
  for (const char *box : {"saw~", "rect~"}) {
    Harness h;
    t_object *up = h.make(std::string(box) + " 1234.5");
    t_object *down = h.make(std::string(box) + " -1234.5");
    const auto &u = h.probe(up, 0), &d = h.probe(down, 0);
    h.dsp(64, 44100);
    h.tick(8);
    ASSERT_EQ(u.size(), d.size());
    for (size_t i = 0; i < u.size(); ++i) ASSERT_NEAR(d[i], -u[i], 1e-4) << box << " at " << i;
  }
}

TEST(Generators, AdsrBreakpointsToTheSampleAndRetrigger) {
  Harness h;
  t_object *x = h.make("adsr~ 2 2 0.5 4");  // at 1000 Hz: 2, 2 and 4 samples
  const auto &out = h.probe(x, 0);
  const auto &mute = h.watch(x, 1);
  h.dsp(4, 1000);
  h.send(x, 0, "float 1");
  h.tick(2);
  EXPECT_EQ(out, (std::vector<float>{0.5f, 1, 0.75f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f}));
  h.send(x, 0, "float 0");
  h.tick(2);
  EXPECT_EQ(slice(out, 8, 8), (std::vector<float>{0.375f, 0.25f, 0.125f, 0, 0, 0, 0, 0}));
  h.wait(1);
  EXPECT_EQ(mute, (std::vector<std::string>{"int 0", "int 1"}));
  // A new note while sounding ramps to 0 over the retrigger time first.
  h.send(x, 0, "retrigger 2");
  h.send(x, 0, "float 1");
  h.tick();
  h.send(x, 0, "float 0.8");
  h.tick(2);
  const auto r = slice(out, out.size() - 8, 8);
  EXPECT_NEAR(r[0], 0.25, 1e-6);  // from the sustain 0.5 to 0 in 2 samples
  EXPECT_NEAR(r[1], 0, 1e-6);
  EXPECT_NEAR(r[2], 0.4, 1e-6);  // then the attack to 0.8
  EXPECT_NEAR(r[3], 0.8, 1e-6);
  EXPECT_NEAR(r[7], 0.4, 1e-6);  // and the sustain, half the peak
}

// A saved patch's @retrigger and @legato, and the "legato" message: a new note while sounding
// ramps to 0 over the retrigger time, or with legato starts its attack from the level it finds.
TEST(Generators, AdsrRetriggerAndLegatoFromThePatch) {
  struct Case {
    const char *box, *message;
    std::vector<float> want;  // from the sustain at 0.5, a note of 0.8
  };
  const Case cases[] = {
      {"adsr~ 2 2 0.5 4 @retrigger 2", nullptr, {0.25f, 0, 0.4f, 0.8f}},
      {"adsr~ 2 2 0.5 4 @legato 1", nullptr, {0.65f, 0.8f, 0.6f, 0.4f}},
      {"adsr~ 2 2 0.5 4 @retrigger 2", "legato 1", {0.65f, 0.8f, 0.6f, 0.4f}},
      {"adsr~ 2 2 0.5 4 @retrigger 2 @legato 1", "legato 0", {0.25f, 0, 0.4f, 0.8f}},
  };
  for (const Case &c : cases) {
    Harness h;
    t_object *x = h.make(c.box);
    if (c.message) h.send(x, 0, c.message);
    const auto &out = h.probe(x, 0);
    h.dsp(4, 1000);
    h.send(x, 0, "float 1");
    h.tick(2);
    h.send(x, 0, "float 0.8");
    h.tick();
    const auto r = slice(out, 8, 4);
    for (size_t i = 0; i < 4; ++i) EXPECT_NEAR(r[i], c.want[i], 1e-6) << c.box << " at " << i;
  }
  Harness h;
  h.make("adsr~ @retrigger -1");
  EXPECT_TRUE(h.logHas("error: adsr~: @retrigger must be a finite number 0 or more, not -1; using 10"));
}

// Signals at the time and sustain inlets are read where each stage begins: changing them
// mid-stage changes nothing until the next stage; below 0 and NaN count as 0.
TEST(Generators, AdsrTakesItsStagesFromSignals) {
  Harness h;
  t_object *x = h.make("adsr~ 50 50 0.1 50");  // the arguments stand aside for the signals
  const auto &out = h.probe(x, 0);
  h.feed(x, 1, {2, 2, 7, 7, 7, 7, 7, 7});  // attack: 2 samples (read at sample 0), then 7
  h.feed(x, 2, {-3});                      // decay below 0: at once
  h.feed(x, 3, {0.5});                     // sustain
  h.feed(x, 4, {NAN});                     // release NaN: at once
  h.dsp(4, 1000);
  h.send(x, 0, "float 1");
  h.tick(2);
  EXPECT_EQ(out, (std::vector<float>{0.5f, 1, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f}));
  h.send(x, 0, "float 0");
  h.tick();
  EXPECT_EQ(slice(out, 8, 4), (std::vector<float>{0, 0, 0, 0}));
  EXPECT_FALSE(h.logHas("error"));
  // Bad numbers at the number inlets are refused and change nothing.
  Harness g;
  t_object *y = g.make("adsr~ 2 2 0.5 4");
  for (const char *m : {"float 1e999", "float -1"}) g.send(y, 1, m);  // 1e999 reads as infinity
  g.send(y, 0, "float 1e999");
  const auto &o = g.probe(y, 0);
  g.dsp(4, 1000);
  g.send(y, 0, "float 1");
  g.tick();
  EXPECT_EQ(o, (std::vector<float>{0.5f, 1, 0.75f, 0.5f}));
  EXPECT_TRUE(g.logHas("error: adsr~: inlet 1 takes a finite number 0 or more, not inf"));
  EXPECT_TRUE(g.logHas("error: adsr~: a note's peak must be a finite number, not inf"));
}

// A master ramp from `start`, moving `step` a sample and wrapping into 0 .. 1.
std::vector<float> ramp(double start, double step, size_t n) {
  std::vector<float> v(n);
  for (size_t i = 0; i < n; ++i) {
    const double p = start + step * double(i);
    v[i] = float(p - std::floor(p));
  }
  return v;
}

// Synced by a ramp that wraps where the oscillator's own phase wraps, each oscillator plays
// exactly as it does unsynced, one sample late: the reset adds nothing to its own residuals.
TEST(Generators, SyncToTheOscillatorsOwnPhaseChangesNothing) {
  const double sr = 44100;
  for (double f : {1234.5, -1234.5}) {  // a falling ramp wraps at 0
    for (const char *box : {"saw~", "rect~ 0 0.3", "tri~ 0 0.3"}) {
      Harness h;
      t_object *free = h.make(box), *synced = h.make(box);
      for (t_object *x : {free, synced}) h.send(x, 0, "float " + std::to_string(f));
      h.feed(synced, inletCount(synced) - 1, ramp(0, f / sr, 1024));
      const auto &a = h.probe(free, 0), &b = h.probe(synced, 0);
      h.dsp(64, sr);
      h.tick(16);
      EXPECT_EQ(b[0], 0.0f) << box;
      for (size_t i = 1; i < a.size(); ++i)
        ASSERT_NEAR(b[i], a[i - 1], 2e-4) << box << " " << f << " at " << i;
    }
  }
}

// Connecting a sync while playing starts the sample of lateness by sending the last sample
// again, not a stale one; and a master value from an earlier connection is no wrap.
TEST(Generators, SyncConnectedWhilePlayingMakesNoJump) {
  Harness h;
  t_object *x = h.make("saw~ 1000"), *free = h.make("saw~ 1000");
  t_object *high = h.make("sig~ 0.9"), *low = h.make("sig~ 0.1");
  const auto &out = h.probe(x, 0), &want = h.probe(free, 0);
  h.connect(high, 0, x, 1);
  h.dsp(8, 44100);
  h.tick();
  h.disconnect(high, 0, x, 1);
  h.dsp(8, 44100);
  h.tick();
  h.connect(low, 0, x, 1);  // 0.9 then 0.1 would read as a wrap
  h.dsp(8, 44100);
  h.tick();
  ASSERT_EQ(out.size(), 24u);
  EXPECT_EQ(out[0], 0.0f);  // nothing before the first sample
  for (size_t i = 1; i < 8; ++i) EXPECT_FLOAT_EQ(out[i], want[i - 1]) << i;
  for (size_t i = 8; i < 16; ++i) EXPECT_FLOAT_EQ(out[i], want[i]) << i;
  EXPECT_FLOAT_EQ(out[16], want[15]);  // sent again
  for (size_t i = 17; i < 24; ++i) EXPECT_FLOAT_EQ(out[i], want[i - 1]) << i;
}

// A reset halfway up the ramp is a smaller jump than the saw's own wrap: its residuals on the
// two samples either side are the ones of the saw's own wrap at the same place between samples,
// scaled by the share of the jump.
TEST(Generators, SyncMidRampScalesTheWrapsResiduals) {
  const double sr = 44100, step = 1 / 9.2;  // the saw wraps 0.8 of a sample before sample 10
  const auto naive = [](double t) { return 2 * t - 1; };
  Harness h;
  t_object *free = h.make("saw~ " + std::to_string(step * sr)),
           *synced = h.make("saw~ " + std::to_string(step * sr));
  // The master passes 1 0.8 of a sample before sample 5.
  h.feed(synced, 1, {0, 0.2f, 0.45f, 0.7f, 0.95f, 0.2f});
  const auto &a = h.probe(free, 0), &b = h.probe(synced, 0);
  h.dsp(16, sr);
  h.tick();
  const double residualBefore = a[9] - naive(9 * step), residualAfter = a[10] - naive(10 * step - 1);
  const double share = (4 + 0.2) * step;  // the phase the reset cuts off, half a jump of 2 per unit
  EXPECT_NEAR(b[5] - naive(4 * step), share * residualBefore, 1e-5);
  EXPECT_NEAR(b[6] - naive(0.8 * step), share * residualAfter, 1e-5);
  EXPECT_NEAR(b[7], naive(1.8 * step), 1e-5);  // and on from 0
  EXPECT_NEAR(b[4], naive(3 * step), 1e-6);
}

// A master ramp that includes both its ends (as a count~ scaled to 0 .. 1 makes) wraps where it
// stands on 1: the same reset as a ramp that gives 0 there.
TEST(Generators, SyncToARampThatReachesOne) {
  std::vector<float> inclusive, wrapped;
  for (int k = 0; k < 24; ++k)
    for (float v : {0.0f, 0.25f, 0.5f, 0.75f, 1.0f})
      inclusive.push_back(v), wrapped.push_back(v < 1 ? v : 0.0f);
  inclusive.push_back(0), wrapped.push_back(0);  // both then hold 0
  for (const char *box : {"saw~ 3000", "rect~ 3000 0.3", "tri~ 3000 0.3"}) {
    Harness h;
    t_object *a = h.make(box), *b = h.make(box);
    h.feed(a, inletCount(a) - 1, inclusive);
    h.feed(b, inletCount(b) - 1, wrapped);
    const auto &x = h.probe(a, 0), &y = h.probe(b, 0);
    h.dsp(64, 44100);
    h.tick(2);
    for (size_t i = 0; i < x.size(); ++i) ASSERT_NEAR(x[i], y[i], 1e-5) << box << " at " << i;
  }
}

// The band-limited synced waveform, built from its edges: the naive waveform plus, for every
// jump of h and change of slope c at its exact time, the two-sample residuals
// h (1 - |d|)^2 / 2 and c (1 - |d|)^3 / 6 (signed for the side) on the samples d away. The
// master's period and the ratios put the duty point and the oscillator's own wrap within a
// sample of the reset, on either side, where the residuals of the edges the reset cuts off
// must go and those of the edges crossed just before it must stay.
TEST(Generators, SyncMatchesTheResidualsOfEveryEdge) {
  const double sr = 44100, period = 14.7316491;  // the master's, in samples, on no sample
  const size_t n = 2048;
  struct Box {
    const char *name;
    double (*value)(double t, double duty);
    double (*slope)(double t, double duty);
  };
  const Box boxes[] = {
      {"saw~", [](double t, double) { return 2 * t - 1; }, [](double, double) { return 2.0; }},
      {"rect~", [](double t, double d) { return t < d ? 1.0 : -1.0; }, [](double, double) { return 0.0; }},
      {"tri~", [](double t, double d) { return t < d ? -1 + 2 * t / d : 1 - 2 * (t - d) / (1 - d); },
       [](double t, double d) { return t < d ? 2 / d : -2 / (1 - d); }},
  };
  const auto wrap = [](double u) { return u - std::floor(u); };
  for (const Box &box : boxes) {
    for (double duty : {0.5, 0.3}) {
      for (double ratio : {1.37, 1.5, 2.3, 2.5, 2.95, 3.05, -1.5, -2.05}) {
        const double sign = ratio > 0 ? 1 : -1, perSample = ratio / period;
        std::vector<double> want(n);
        for (size_t i = 0; i < n; ++i) want[i] = box.value(wrap(ratio * wrap(double(i) / period)), duty);
        // An edge at time `at` between phases `from` and `to`.
        const auto edge = [&](double at, double from, double to) {
          const double h = box.value(to, duty) - box.value(from, duty);
          const double c = (box.slope(to, duty) - box.slope(from, duty)) * perSample;
          for (long i : {long(std::floor(at)), long(std::floor(at)) + 1}) {
            const double d = double(i) - at, r = 1 - std::fabs(d);
            if (i >= 0 && i < long(n) && r > 0)
              want[size_t(i)] += (d > 0 ? -h : h) * r * r / 2 + c * r * r * r / 6;
          }
        };
        for (double start = 0; start < double(n) + 2; start += period) {
          for (int k = 0; k < 8; ++k)
            for (double u : {sign * (k + 1), sign * k + duty}) {  // own wraps, duty points
              const double at = start + u / ratio * period;
              if (at > start && at < start + period) edge(at, wrap(u - sign * 1e-9), wrap(u + sign * 1e-9));
            }
          edge(start + period, wrap(ratio - sign * 1e-12), ratio > 0 ? 0.0 : 1 - 1e-12);  // the reset
        }
        Harness h;
        t_object *master = h.make("phasor~ " + std::to_string(sr / period));
        t_object *x = h.make(std::string(box.name) + " " + std::to_string(ratio * sr / period) + " " +
                             std::to_string(duty));
        h.connect(master, 0, x, inletCount(x) - 1);
        const auto &out = h.probe(x, 0);
        h.dsp(64, sr);
        h.tick(n / 64 + 1);
        for (size_t i = 1; i + 1 < n; ++i)
          ASSERT_NEAR(out[i + 1], want[i], 1e-3)
              << box.name << " duty " << duty << " ratio " << ratio << " at " << i;
      }
    }
  }
}

// NaN and infinite frequencies, duties and sync values hold the phase; finite input plays again.
TEST(Generators, OscillatorsRecoverFromNonFiniteInput) {
  const float bad[] = {NAN, INFINITY, -INFINITY};
  for (const char *box : {"saw~", "rect~", "tri~", "phasor~", "cycle~"}) {
    for (float v : bad) {
      Harness h;
      t_object *x = h.make(box);
      const long inlets = inletCount(x);
      std::vector<float> f(64, v), d(64, v), s(64, v);
      for (int i = 0; i < 64; ++i) f.push_back(440), d.push_back(0.5f), s.push_back(0.5f);
      h.feed(x, 0, f);
      if (inlets > 2) h.feed(x, 1, d);
      if (std::string(box) != "phasor~" && std::string(box) != "cycle~") h.feed(x, inlets - 1, s);
      const auto &out = h.probe(x, 0);
      h.dsp(64, 44100);
      h.tick(4);
      for (float o : out) ASSERT_TRUE(std::isfinite(o)) << box << " fed " << v;
      double energy = 0;
      for (size_t i = 128; i < out.size(); ++i) energy += std::fabs(out[i]);
      EXPECT_GT(energy, 10) << box << " fed " << v;
    }
  }
}

// y[n] = a0 x[n] + a1 x[n-1] + a2 x[n-2] - b1 y[n-1] - b2 y[n-2] in double precision.
std::vector<double> difference_equation(const std::vector<float> &in, const double c[5]) {
  std::vector<double> y(in.size());
  double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
  for (size_t i = 0; i < in.size(); ++i) {
    y[i] = c[0] * in[i] + c[1] * x1 + c[2] * x2 - c[3] * y1 - c[4] * y2;
    x2 = x1, x1 = in[i], y2 = y1, y1 = y[i];
  }
  return y;
}

TEST(Filters, BiquadFollowsTheDifferenceEquation) {
  // A resonant low-pass, a notch and a plain gain.
  const double sets[][5] = {{0.02, 0.04, 0.02, -1.6, 0.7}, {0.9, -1.5, 0.9, -1.5, 0.8}, {0.5, 0, 0, 0, 0}};
  std::vector<float> input(256);
  for (size_t i = 0; i < input.size(); ++i)
    input[i] = float(std::sin(0.3 * double(i)) + (i % 7 == 0 ? 0.5 : 0));
  for (const auto &c : sets) {
    Harness h;
    char text[160];
    std::snprintf(text, sizeof text, "biquad~ %g %g %g %g %g", c[0], c[1], c[2], c[3], c[4]);
    t_object *byArgs = h.make(text);
    t_object *byList = h.make("biquad~");
    t_object *bySignals = h.make("biquad~");
    for (t_object *x : {byArgs, byList, bySignals}) h.feed(x, 0, input);
    std::snprintf(text, sizeof text, "list %g %g %g %g %g", c[0], c[1], c[2], c[3], c[4]);
    h.send(byList, 0, text);
    for (int k = 0; k < 5; ++k) h.feed(bySignals, 1 + k, {float(c[k])});
    const auto &a = h.probe(byArgs, 0), &b = h.probe(byList, 0), &s = h.probe(bySignals, 0);
    h.dsp(64);
    h.tick(4);
    double cf[5];
    for (int k = 0; k < 5; ++k) cf[k] = double(float(c[k]));  // the coefficients as atoms carry them
    const auto want = difference_equation(input, c), wantFloat = difference_equation(input, cf);
    for (size_t i = 0; i < input.size(); ++i) {
      EXPECT_NEAR(a[i], want[i], 1e-5) << text << " sample " << i;
      EXPECT_NEAR(b[i], wantFloat[i], 1e-5) << text << " sample " << i;
      EXPECT_NEAR(s[i], wantFloat[i], 1e-5) << text << " sample " << i;
    }
  }
}

TEST(Filters, BiquadRecoversFromABlownUpState) {
  Harness h;
  t_object *x = h.make("biquad~ 1 0 0 -1.5 0");  // unstable: grows by 1.5 a sample
  h.feed(x, 0, {1e30f, 0});
  const auto &out = h.probe(x, 0);
  h.dsp(64);
  h.tick(3);
  EXPECT_EQ(out.back(), 0.0f);
  h.send(x, 0, "list 1 2");
  EXPECT_TRUE(h.logHas("error: biquad~: a list needs the five coefficients a0 a1 a2 b1 b2, not 2 numbers"));
}

TEST(Delays, TapoutReadsEachTapToTheSample) {
  Harness h;
  t_object *click = h.make("click~");
  t_object *in = h.make("tapin~ 100");
  t_object *out = h.make("tapout~ 0 1 2.5");
  t_object *moving = h.make("tapout~");
  h.connect(click, 0, in, 0);
  h.connect(in, 0, out, 0);
  h.connect(in, 0, moving, 0);
  h.feed(moving, 0, {3, 3, 3, 3, 3, 3, 3, 3, 0.5f});  // 6 samples, then 1
  const auto &t0 = h.probe(out, 0), &t1 = h.probe(out, 1), &t2 = h.probe(out, 2), &m = h.probe(moving, 0);
  h.dsp(4, 2000);  // 2 samples per ms
  h.send(click, 0, "bang");
  h.tick(3);
  auto impulse = [](long at) {
    std::vector<float> v(12, 0.0f);
    v[size_t(at)] = 1;
    return v;
  };
  EXPECT_EQ(t0, impulse(0));
  EXPECT_EQ(t1, impulse(2));
  EXPECT_EQ(t2, impulse(5));
  EXPECT_EQ(m, impulse(6));
}

TEST(Delays, FeedbackThroughTapinIsNoSignalLoop) {
  Harness h;
  t_object *click = h.make("click~");
  t_object *sum = h.make("+~");
  t_object *in = h.make("tapin~ 50");
  t_object *out = h.make("tapout~ 2");  // 4 samples at 2000 Hz
  t_object *half = h.make("*~ 0.5");
  h.connect(click, 0, sum, 0);
  h.connect(sum, 0, in, 0);
  h.connect(in, 0, out, 0);
  h.connect(out, 0, half, 0);
  h.connect(half, 0, sum, 1);
  const auto &echoes = h.probe(sum, 0);
  h.dsp(4, 2000);
  h.send(click, 0, "bang");
  h.tick(4);
  EXPECT_FALSE(h.logHas("signal loop"));
  EXPECT_EQ(echoes, (std::vector<float>{1, 0, 0, 0, 0.5f, 0, 0, 0, 0.25f, 0, 0, 0, 0.125f, 0, 0, 0}));
}

}  // namespace
