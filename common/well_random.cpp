// WELL1024a seeding and the draws built on its words.
#include "well_random.h"

#include <cerrno>
#include <cmath>

#include "fallback_seed.h"
#include "loom/system.h"

namespace {

// A word w maps to w / 2^32, which a double holds exactly, so a draw runs from 0 to 1 - 2^-32 and
// never reaches 1.
constexpr double kTwoToMinus32 = 1.0 / 4294967296.0;
// This is 1 - 2^-24. A larger double below 1 can round up to 1.0f when narrowed: the word
// 0xffffffff gives 1 - 2^-32, which would do so without this cap.
constexpr double kLargestFloatBelowOne = 0x1.fffffep-1;

// When the random source fails, each seeding still differs (see fallback_seed.h); the ring is
// filled from that seed by SplitMix64 steps.
void fallback_words(WellState *s) {
  uint64_t state = fallback_seed(s);
  for (uint32_t &w : s->words) w = uint32_t(seed_mix64(state += 0x9e3779b97f4a7c15ull) >> 32);
}

}  // namespace

void well_seed(WellState *s) {
  unsigned char bytes[sizeof s->words];
  if (loom_random_bytes(bytes, sizeof bytes)) {
    // Each word is assembled low byte first, so the same bytes give the same ring on any byte
    // order.
    for (int k = 0; k < 32; ++k)
      s->words[k] = uint32_t(bytes[4 * k]) | uint32_t(bytes[4 * k + 1]) << 8 |
                    uint32_t(bytes[4 * k + 2]) << 16 | uint32_t(bytes[4 * k + 3]) << 24;
  } else {
    fallback_words(s);
  }
  uint32_t any = 0;
  for (uint32_t w : s->words) any |= w;
  if (any == 0) s->words[0] = 0x9e3779b9u;  // all zero would make every draw 0
  s->index = 0;
}

double well_uniform(WellState *s) { return double(well_next(s)) * kTwoToMinus32; }

double well_uniform_below_one_f32(WellState *s) {
  const double u = well_uniform(s);
  return u < kLargestFloatBelowOne ? u : kLargestFloatBelowOne;
}

// Uniform over 0 to n, both ends included. The mask is the smallest 2^k - 1 not below n, and words
// above n are redrawn rather than folded back, which would favour some values. For n = 5 the mask
// is 7, so 6 and 7 are redrawn; n = 0 still takes one word. The number of words used therefore
// varies.
uint32_t well_bounded(WellState *s, uint32_t n) {
  uint32_t mask = n;
  mask |= mask >> 1;
  mask |= mask >> 2;
  mask |= mask >> 4;
  mask |= mask >> 8;
  mask |= mask >> 16;
  uint32_t w;
  do {
    w = well_next(s) & mask;
  } while (w > n);
  return w;
}

double well_gaussian_window(WellState *s, double mean, double deviation) {
  const double u = well_uniform(s);  // drawn in every case, so streams stay aligned
  if (!(deviation > 0.0)) return clip_unit(mean);
  const double k = 1.0 / (std::sqrt(2.0) * deviation);
  // The error function at the window's ends, 0 and 1, in deviations from the mean. Interpolating
  // between them by u makes p cover just the probability inside the window, so no draw has to be
  // rejected.
  const double e0 = std::erf(-mean * k), e1 = std::erf(-mean * k + k);
  const double p = 0.5 + 0.5 * (e0 + u * (e1 - e0));
  const double v = mean + deviation * inverse_normal(p);
  return std::isnan(v) ? clip_unit(mean) : clip_unit(v);
}

double inverse_normal(double p) {
  static constexpr double a[] = {-3.969683028665376e+01, 2.209460984245205e+02,  -2.759285104469687e+02,
                                 1.383577518672690e+02,  -3.066479806614716e+01, 2.506628277459239e+00};
  static constexpr double b[] = {-5.447609879822406e+01, 1.615858368580409e+02, -1.556989798598866e+02,
                                 6.680131188771972e+01, -1.328068155288572e+01};
  static constexpr double c[] = {-7.784894002430293e-03, -3.223964580411365e-01, -2.400758277161838e+00,
                                 -2.549732539343734e+00, 4.374664141464968e+00,  2.938163982698783e+00};
  static constexpr double d[] = {7.784695709041462e-03, 3.224671290700398e-01, 2.445134137142996e+00,
                                 3.754408661907416e+00};
  constexpr double pLow = 0.02425, pHigh = 1.0 - pLow;

  if (std::isnan(p) || p < 0.0 || p > 1.0) {
    errno = EDOM;
    return 0.0;
  }
  // Handled before the tails, where log(0) would end in infinity over infinity, a NaN.
  if (p == 0.0 || p == 1.0) {
    errno = ERANGE;
    return p == 0.0 ? -HUGE_VAL : HUGE_VAL;
  }
  // Success clears errno, so a caller's earlier value is lost.
  errno = 0;
  if (p < pLow) {
    const double q = std::sqrt(-2.0 * std::log(p));
    return (((((c[0] * q + c[1]) * q + c[2]) * q + c[3]) * q + c[4]) * q + c[5]) /
           ((((d[0] * q + d[1]) * q + d[2]) * q + d[3]) * q + 1.0);
  }
  if (p > pHigh) {
    // The upper tail mirrors the lower one: 1 - p takes the place of p and the sign flips.
    const double q = std::sqrt(-2.0 * std::log(1.0 - p));
    return -(((((c[0] * q + c[1]) * q + c[2]) * q + c[3]) * q + c[4]) * q + c[5]) /
           ((((d[0] * q + d[1]) * q + d[2]) * q + d[3]) * q + 1.0);
  }
  // Odd in q, so p = 0.5 gives exactly 0.
  const double q = p - 0.5, r = q * q;
  return (((((a[0] * r + a[1]) * r + a[2]) * r + a[3]) * r + a[4]) * r + a[5]) * q /
         (((((b[0] * r + b[1]) * r + b[2]) * r + b[3]) * r + b[4]) * r + 1.0);
}
