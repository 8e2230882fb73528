// The filters and delays against their difference equations computed here in double
// precision, and svf~'s four responses at its cutoff.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <functional>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include "harness.h"

using loom::test::Harness;

namespace {

constexpr double kPi = std::numbers::pi;

// A slow sine, a fast one and a single spike at sample 5, so that both low and high frequencies
// and a transient reach each filter. The first sample is exactly 0, which the delay equations
// below depend on.
std::vector<float> test_input(size_t n) {
  std::vector<float> v(n);
  for (size_t i = 0; i < n; ++i)
    v[i] = float(std::sin(0.07 * double(i)) + 0.6 * std::sin(1.9 * double(i)) + (i == 5 ? 1.0 : 0.0));
  return v;
}

// Renders `box` with `input` at its left inlet; 4 vectors of 64 at 44100 Hz.
std::vector<float> render(const std::string &box, const std::vector<float> &input, long outlet = 0) {
  Harness h;
  t_object *x = h.make(box);
  EXPECT_NE(x, nullptr) << box;
  h.feed(x, 0, input);
  const auto &out = h.probe(x, outlet);
  h.dsp(64, 44100);
  // Only whole vectors are rendered, so the input length must be a multiple of 64 for the output
  // to match it in size.
  h.tick(long(input.size() / 64));
  EXPECT_FALSE(h.logHas("error")) << box;
  // Returns a copy: out refers to data of the harness, which is destroyed on leaving.
  return out;
}

// Pairs an object's text with a function that computes its expected output from the same float
// input.
struct Case {
  std::string box;
  std::function<std::vector<double>(const std::vector<float> &)> equation;
};

// y[n] = sum of b[k] x[n-k] - sum of a[k] y[n-k], k from 1 (a) or 0 (b), any lengths.
std::vector<double> iir(const std::vector<float> &x, const std::vector<double> &b,
                        const std::vector<double> &a) {
  // Terms that reach before sample 0 are skipped, which amounts to silence before the start. a[0]
  // is taken as 1 and never read, so callers must divide by it beforehand.
  std::vector<double> y(x.size());
  for (size_t n = 0; n < x.size(); ++n) {
    double v = 0;
    for (size_t k = 0; k < b.size(); ++k)
      if (n >= k) v += b[k] * x[n - k];
    for (size_t k = 1; k < a.size(); ++k)
      if (n >= k) v -= a[k] * y[n - k];
    y[n] = v;
  }
  return y;
}

TEST(Filters, EachFollowsItsDifferenceEquation) {
  const double sr = 44100;
  const std::vector<Case> cases = {
      {"onepole~ 800",
       [&](const std::vector<float> &x) {
         const double a = 1 - std::exp(-2 * kPi * 800 / sr);
         // iir subtracts the feedback terms, so the pole goes in negated: this is y[n] = a x[n] +
         // (1 - a) y[n-1].
         return iir(x, {a}, {1, -(1 - a)});
       }},
      {"lores~ 2000 0.6",
       [&](const std::vector<float> &x) {
         // r is the pole radius. The factor 0.999 keeps it below 1 even at resonance 1, where the
         // filter would otherwise ring forever.
         const double w = 2 * kPi * 2000 / sr, r = std::exp(-w * (1 - 0.999 * 0.6));
         const double b1 = -2 * r * std::cos(w), b2 = r * r;
         // The input gain equals the sum of the feedback coefficients, which makes the gain at 0
         // Hz exactly 1.
         return iir(x, {1 + b1 + b2}, {1, b1, b2});
       }},
      {"reson~ 2 3000 5",
       [&](const std::vector<float> &x) {
         // The cookbook band-pass with 0 dB at the peak, twice.
         const double w = 2 * kPi * 3000 / sr, alpha = std::sin(w) / (2 * 5), a0 = 1 + alpha;
         return iir(x, {2 * alpha / a0, 0, -2 * alpha / a0}, {1, -2 * std::cos(w) / a0, (1 - alpha) / a0});
       }},
      {"comb~ 10 1 0.5 0.25 0.7",  // 1 ms: 44.1 samples, read between 44 and 45
       [&](const std::vector<float> &x) {
         std::vector<double> y(x.size());
         const double d = 44.1;
         // Reads v at n - 44.1 by linear interpolation. For n = 50 the position is 5.9, giving 0.1
         // v[5] + 0.9 v[6].
         auto back = [&](const auto &v, size_t n) {
           const double at = double(n) - d;
           // Position -0.1, at n = 44, would still take a share of sample 0. Returning 0 is exact
           // here because both input and output start at 0.
           if (at < 0) return 0.0;
           const size_t i = size_t(std::floor(at));
           const double f = at - double(i);
           const double next = i + 1 < n ? double(v[i + 1]) : 0.0;
           return double(v[i]) + (next - double(v[i])) * f;
         };
         // y is read while it is being filled. That works because back reaches no later than y[n -
         // 44], which is already computed.
         for (size_t n = 0; n < x.size(); ++n) y[n] = 0.5 * x[n] + 0.25 * back(x, n) + 0.7 * back(y, n);
         return y;
       }},
      {"allpass~ 10 0.5 0.6",  // 22.05 samples
       [&](const std::vector<float> &x) {
         std::vector<double> y(x.size());
         const double d = 22.05;
         // As for the comb, but the nearest sample read is n - 22, so v[i + 1] is always in range
         // and already computed.
         auto back = [&](const auto &v, size_t n) {
           const double at = double(n) - d;
           if (at < 0) return 0.0;
           const size_t i = size_t(std::floor(at));
           const double f = at - double(i);
           return double(v[i]) + (double(v[i + 1]) - double(v[i])) * f;
         };
         for (size_t n = 0; n < x.size(); ++n) y[n] = -0.6 * x[n] + back(x, n) + 0.6 * back(y, n);
         return y;
       }},
      {"delay~ 100 7",
       [&](const std::vector<float> &x) {
         // delay~ counts in samples, unlike the millisecond arguments above. A lone 1 at b[7]
         // turns iir into y[n] = x[n-7].
         std::vector<double> b(8, 0.0);
         b[7] = 1;
         return iir(x, b, {1});
       }},
      {"slide~ 4 10",
       [&](const std::vector<float> &x) {
         std::vector<double> y(x.size());
         double v = 0;
         // The divisor depends on whether the input is above the previous output: from 0, an input
         // of 1 gives 0.25, and a following 0 falls by a tenth to 0.225.
         for (size_t n = 0; n < x.size(); ++n) y[n] = v += (x[n] - v) / (x[n] > v ? 4 : 10);
         return y;
       }},
  };
  const auto input = test_input(256);
  for (const Case &c : cases) {
    const auto got = render(c.box, input);
    const auto want = c.equation(input);
    ASSERT_EQ(got.size(), want.size()) << c.box;
    // ASSERT stops at the first bad sample, since in a recursive filter one error spreads to those
    // after it.
    for (size_t i = 0; i < got.size(); ++i) ASSERT_NEAR(got[i], want[i], 2e-5) << c.box << " sample " << i;
  }
}

TEST(Filters, RampsmoothRampsInStraightLines) {
  Harness h;
  t_object *x = h.make("rampsmooth~ 4 2");
  h.feed(x, 0, {1, 1, 1, 1, 1, 1, 0, 0});
  const auto &out = h.probe(x, 0);
  h.dsp(8);
  h.tick();
  // The step is fixed when the target changes: 1 / 4 a sample going up, 1 / 2 coming down. An
  // exponential smoother would not land exactly on 1 and 0.
  EXPECT_EQ(out, (std::vector<float>{0.25f, 0.5f, 0.75f, 1, 1, 1, 0.5f, 0}));
}

TEST(Filters, SvfAtItsCutoff) {
  const double sr = 44100, f = 1000;
  std::vector<float> sine(64 * 40);
  for (size_t i = 0; i < sine.size(); ++i) sine[i] = float(std::sin(2 * kPi * f * double(i) / sr));
  auto peak = [&](long outlet) {
    const auto out = render("svf~ 1000 0", sine, outlet);
    float p = 0;
    // Only the second half is measured, after the filter's start-up transient has died away; it
    // still spans about 29 periods of the sine.
    for (size_t i = out.size() / 2; i < out.size(); ++i) p = std::max(p, std::fabs(out[i]));
    return p;
  };
  // Damping k = 2: low-pass, high-pass and band-pass at 1 / k, the notch silent.
  EXPECT_NEAR(peak(0), 0.5, 0.01);
  EXPECT_NEAR(peak(1), 0.5, 0.01);
  EXPECT_NEAR(peak(2), 0.5, 0.01);
  EXPECT_NEAR(peak(3), 0.0, 0.01);
}

// "linear" and "radians" read the same cutoff in other units: the outputs match the one in Hz.
TEST(Filters, SvfCutoffInLinearAndRadians) {
  const auto input = test_input(256);
  const auto inHz = render("svf~ 1000 0.5", input);
  for (const auto &[units, cutoff] :
       {std::pair{"linear", 1000.0 / 22050}, std::pair{"radians", 2 * kPi * 1000 / 44100}}) {
    Harness h;
    t_object *x = h.make("svf~ 1 0.5");
    h.send(x, 0, units);
    h.send(x, 1, "float " + std::to_string(cutoff));
    h.feed(x, 0, input);
    const auto &out = h.probe(x, 0);
    h.dsp(64, 44100);
    h.tick(4);
    ASSERT_EQ(out.size(), inHz.size());
    for (size_t i = 0; i < out.size(); ++i) ASSERT_NEAR(out[i], inHz[i], 1e-4) << units << " sample " << i;
  }
}

TEST(Filters, ParametersFromSignalsAndNumbers) {
  // A number at the cutoff inlet and the same value as a signal give the same output.
  const auto input = test_input(128);
  Harness h;
  t_object *byNumber = h.make("onepole~");
  t_object *bySignal = h.make("onepole~");
  h.feed(byNumber, 0, input);
  h.feed(bySignal, 0, input);
  h.send(byNumber, 1, "float 300");
  // A one-value feed holds that value, so the cutoff is 300 at every sample.
  h.feed(bySignal, 1, {300});
  const auto &a = h.probe(byNumber, 0), &b = h.probe(bySignal, 0);
  h.dsp(64);
  h.tick(2);
  // Exact equality, not a tolerance: both ways of setting the cutoff must lead to the same
  // arithmetic.
  EXPECT_EQ(a, b);
  h.make("comb~ ten");
  EXPECT_TRUE(h.logHas("error: comb~: the maximum delay must be a number, not ten; using 10"));
}

}  // namespace

namespace {

// Starts at the first space, which skips the leading word. In "list 1 2" the last search finds no
// further space; substr then runs to the end of the text and the loop ends.
std::vector<double> numbers_of(const std::string &list) {
  std::vector<double> v;
  size_t at = list.find(' ');
  while (at != std::string::npos) {
    const size_t next = list.find(' ', at + 1);
    v.push_back(std::stod(list.substr(at + 1, next - at - 1)));
    at = next;
  }
  return v;
}

TEST(Filters, FiltergraphGivesCookbookCoefficientsOnLoadBangAndChange) {
  Harness h;
  t_object *x = h.make("filtergraph~");
  const auto &list = h.watch(x, 0);
  h.dsp(64, 48000);  // the first list: processing starts at another rate than the default's
  h.send(x, 0, "highpass");
  h.send(x, 1, "float 500");
  h.send(x, 0, "peaknotch");
  h.send(x, 0, "list 2000 4 2");
  ASSERT_EQ(list.size(), 5u);
  auto check = [&](const std::string &got, const std::vector<double> &want) {
    const auto v = numbers_of(got);
    ASSERT_EQ(v.size(), 5u) << got;
    for (int k = 0; k < 5; ++k) EXPECT_NEAR(v[size_t(k)], want[size_t(k)], 1e-6) << got << " at " << k;
  };
  // The cookbook, normalised by its a0, in biquad~'s order a0 a1 a2 b1 b2.
  auto lowpass = [](double f, double q, double sr) {
    const double w = 2 * kPi * f / sr, c = std::cos(w), al = std::sin(w) / (2 * q), n = 1 + al;
    return std::vector<double>{(1 - c) / 2 / n, (1 - c) / n, (1 - c) / 2 / n, -2 * c / n, (1 - al) / n};
  };
  auto highpass = [](double f, double q, double sr) {
    const double w = 2 * kPi * f / sr, c = std::cos(w), al = std::sin(w) / (2 * q), n = 1 + al;
    return std::vector<double>{(1 + c) / 2 / n, -(1 + c) / n, (1 + c) / 2 / n, -2 * c / n, (1 - al) / n};
  };
  auto peak = [](double f, double gain, double q, double sr) {
    const double w = 2 * kPi * f / sr, c = std::cos(w), al = std::sin(w) / (2 * q), A = std::sqrt(gain);
    const double n = 1 + al / A;
    return std::vector<double>{(1 + al * A) / n, -2 * c / n, (1 - al * A) / n, -2 * c / n, (1 - al / A) / n};
  };
  check(list[0], lowpass(1000, 0.707, 48000));
  check(list[1], highpass(1000, 0.707, 48000));
  check(list[2], highpass(500, 0.707, 48000));
  check(list[3], peak(500, 1, 0.707, 48000));
  check(list[4], peak(2000, 4, 2, 48000));
  h.send(x, 2, "float -1");
  EXPECT_TRUE(h.logHas("error: filtergraph~: a gain of -1 gives no filter"));
}

// |H| at `hz` of the biquads a list of 5 x N coefficients gives, in cascade.
double magnitude(const std::string &list, double hz, double sr) {
  const auto v = numbers_of(list);
  const std::complex<double> z1 = std::polar(1.0, -2 * kPi * hz / sr), z2 = z1 * z1;
  double m = 1;
  for (size_t k = 0; k + 5 <= v.size(); k += 5)
    m *= std::abs((v[k] + v[k + 1] * z1 + v[k + 2] * z2) / (1.0 + v[k + 3] * z1 + v[k + 4] * z2));
  return m;
}

// Each type of Max's menu, by name and by number, at the frequency where its gain shows: the
// peak and shelf types boost by the gain, the gain scales the others, resonant peaks at Q.
TEST(Filters, FiltergraphTypesTakeTheGainAsMaxsDisplayDoes) {
  struct Case {
    const char *type;
    double gain, q, at, want;
  };
  const Case cases[] = {
      {"mode 0", 3, 2, 300, 1},        {"lowpass", 2, 0.707, 0, 2},    {"mode 2", 0.25, 0.707, 24000, 0.25},
      {"bandpass", 0.5, 5, 1000, 0.5}, {"mode 4", 1, 2, 1000, 0},      {"peaknotch", 4, 2, 1000, 4},
      {"lowshelf", 4, 0.707, 0, 4},    {"mode 7", 4, 0.707, 24000, 4}, {"resonant", 1, 5, 1000, 5},
      {"mode 8", 2, 8, 1000, 16},      {"allpass", 0.5, 1, 3000, 0.5},
  };
  for (const Case &c : cases) {
    Harness h;
    t_object *x = h.make("filtergraph~");
    const auto &list = h.watch(x, 0);
    h.dsp(64, 48000);
    h.send(x, 0, c.type);
    h.send(x, 0, "list 1000 " + std::to_string(c.gain) + " " + std::to_string(c.q));
    ASSERT_EQ(list.size(), 3u) << c.type;
    EXPECT_NEAR(magnitude(list.back(), c.at, 48000), c.want, 1e-5 * c.want + 1e-6) << c.type;  // 32-bit atoms
    EXPECT_TRUE(h.log().empty()) << c.type;
  }
}

// Values that give no filter are refused and change nothing: a non-finite number at any
// parameter (infinite coefficients would leave a biquad~ NaN for good), a gain too large for a
// shelf, a number at the display's inlets, a type Max's menu does not have.
TEST(Filtergraph, RefusesWhatGivesNoFilterAndKeepsItsSetting) {
  Harness h;
  t_object *x = h.make("filtergraph~");
  const auto &list = h.watch(x, 0);
  h.send(x, 0, "lowpass");
  h.send(x, 0, "list 500 3e38 1");
  const std::string good = list.back();
  const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
  const float bad[][3] = {{500, 2, inf}, {500, inf, 1}, {nan, 2, 1}, {-inf, 2, 1}};
  const char *const says[] = {"a Q of inf", "a gain of inf", "a frequency of nan", "a frequency of -inf"};
  for (int k = 0; k < 4; ++k) {
    t_atom atoms[8];
    for (int i = 0; i < 5; ++i) atom_setlong(atoms + i, i == 1 ? 5 : i == 2);
    for (int i = 0; i < 3; ++i) atom_setfloat(atoms + 5 + i, bad[k][i]);
    h.clearLog();
    typedmess(x, gensym("list"), 3, atoms + 5);
    typedmess(x, gensym("setfilter"), 8, atoms);
    EXPECT_EQ(h.log().size(), 2u);
    EXPECT_TRUE(h.logHas(std::string("error: filtergraph~: ") + says[k] + " gives no filter")) << says[k];
    h.send(x, 0, "bang");
    EXPECT_EQ(list.back(), good) << says[k];
  }
  const char *const refused[][3] = {
      {"3", "float 0", "a Q of 0 gives no filter"},
      {"2", "float -1", "a gain of -1 gives no filter"},
      {"0", "list 500 2 0", "a Q of 0 gives no filter"},
      {"0", "bandstop", "a gain of 3e+38 gives no filter"},  // its a1 would not fit an atom
      // past the ranges the cookbook holds them to, the coefficients would not be this setting's
      {"3", "float 2e6", "the Q must be from 0.001 to 1e+06, not 2e+06"},
      {"3", "float 0.0005", "the Q must be from 0.001 to 1e+06, not 0.0005"},
      {"0", "peaknotch", "a peaknotch takes a gain up to 1e+09, not 3e+38"},
      {"5", "float 3", "inlet 5 sets the display, which is not drawn here; 3 refused"},
      {"0", "mode 10", "no filter type 10; the types are 0 (display) to 9 (allpass)"},
      {"0", "mode foo", "no filter type foo"},
      {"6", "list 100 1 1", "a list of frequency, gain and Q goes to the left inlet"},
      {"0", "nfilters 25", "nfilters takes 1 to 24 filters"},
      {"0", "setfilter 1 1 1 0 0 100 1 1 0 0 0 0 0 0", "setfilter: no filter 1 among 1"},
  };
  for (const auto &r : refused) {
    h.clearLog();
    h.send(x, std::stol(r[0]), r[1]);
    EXPECT_TRUE(h.logHas(std::string("error: filtergraph~: ") + r[2])) << r[1];
    h.send(x, 0, "bang");
    EXPECT_EQ(list.back(), good) << r[1];
  }
}

// A cascade sends five coefficients per filter; setfilter (Max's list) sets one and selects it
// for the inlets; a disabled filter passes its input.
TEST(Filtergraph, CascadeOfFiltersSetByMaxsLists) {
  Harness h;
  t_object *x = h.make("filtergraph~");
  const auto &list = h.watch(x, 0);
  const auto &freq = h.watch(x, 1);
  h.dsp(64, 44100);
  h.send(x, 0, "nfilters 3");
  h.send(x, 0, "setfilter 2 1 0 0 0 100 1 1");
  h.send(x, 0, "setfilter 1 8 1 0 0 2000 1 4 20 20000 0.1 10 0.1 20");
  h.send(x, 3, "float 10");  // filter 1's Q
  ASSERT_EQ(numbers_of(list.back()).size(), 15u);
  const auto v = numbers_of(list.back());
  EXPECT_EQ(std::vector<double>(v.begin() + 10, v.end()), (std::vector<double>{1, 0, 0, 0, 0}));
  EXPECT_EQ(freq.back(), "float 2000");
  std::string second = "list";
  for (size_t k = 5; k < 10; ++k) second += " " + std::to_string(v[k]);
  EXPECT_NEAR(magnitude(second, 2000, 44100), 10, 1e-3);  // resonant: the peak is the Q
  h.send(x, 0, "nfilters 1");
  EXPECT_EQ(numbers_of(list.back()).size(), 5u);
  EXPECT_EQ(freq.back(), "float 1000");  // the selection goes back to a filter that is left
}

// Coefficients depend on the rate: a chain compiled at another rate is sent new ones, one
// compiled again at the same rate is not.
TEST(Filtergraph, SendsAgainWhenTheRateChanges) {
  Harness h;
  t_object *x = h.make("filtergraph~");
  const auto &list = h.watch(x, 0);
  h.dsp(64, 48000);
  h.dsp(64, 48000);
  h.dsp(64, 96000);
  ASSERT_EQ(list.size(), 2u);
  EXPECT_NEAR(magnitude(list[0], 1000, 48000), magnitude(list[1], 1000, 96000), 1e-6);
  EXPECT_NE(list[0], list[1]);
  // A gain whose coefficients fit 32-bit atoms at one rate but not at another: the filter is
  // named and passes its input, never an infinite coefficient that leaves a biquad~ NaN.
  h.dsp(64, 8000);
  h.send(x, 0, "bandstop");
  h.send(x, 2, "float 3e38");
  EXPECT_TRUE(h.log().empty());
  h.dsp(64, 96000);
  EXPECT_EQ(list.back(), "list 1 0 0 0 0");
  EXPECT_TRUE(
      h.logHas("error: filtergraph~: filter 0 gives no filter at 96000 Hz; it passes its input through"));
}

// NaN and infinities at any inlet, signal or number, leave no NaN in the state: once the input
// and the settings are finite again, so is the output, and the filter still filters. A bad
// setting alone never gives a non-finite sample.
TEST(Filters, NonFiniteInputOrSettingsNeverPoisonTheState) {
  const float bad[] = {NAN, INFINITY, -INFINITY};
  for (const char *box : {"reson~ 1 1000 5", "lores~ 1000 0.5", "svf~ 1000 0.5",
                          "biquad~ 0.5 0.1 0.1 -0.2 0.1", "onepole~ 1000", "slide~ 4 4", "rampsmooth~ 4 4"}) {
    for (float v : bad) {
      for (long inlet = 0; inlet < 6; ++inlet) {
        Harness h;
        t_object *x = h.make(box);
        if (inlet >= loom::test::inletCount(x)) break;
        std::vector<float> input = test_input(512), setting(64, v);
        if (inlet == 0) std::fill(input.begin(), input.begin() + 64, v);
        h.feed(x, 0, input);
        if (inlet > 0) h.feed(x, inlet, setting);  // then holds its last, bad value
        const auto &out = h.probe(x, 0);
        h.dsp(64, 44100);
        h.tick(1);
        if (inlet > 0) {
          for (float o : out) ASSERT_TRUE(std::isfinite(o)) << box << " inlet " << inlet << " fed " << v;
          continue;
        }
        h.tick(7);
        double energy = 0;
        for (size_t i = 128; i < out.size(); ++i) {
          ASSERT_TRUE(std::isfinite(out[i])) << box << " fed " << v << " at " << i;
          energy += std::fabs(out[i]);
        }
        EXPECT_GT(energy, 1) << box << " fed " << v;
      }
    }
  }
  // A number can only be finite.
  Harness h;
  t_object *x = h.make("reson~");
  h.send(x, 2, "float 1e999");
  EXPECT_TRUE(h.logHas("error: reson~: inlet 2 takes a finite number, not inf"));
  t_object *b = h.make("biquad~");
  h.send(b, 0, "list 1 0 0 1e999 0");
  EXPECT_TRUE(h.logHas("error: biquad~: the coefficients must be finite numbers, not inf"));
}

}  // namespace
