// Biquad coefficients by the standard audio-EQ cookbook formulas, in Max's order (a0 a1 a2 on
// the input, b1 b2 on the output, normalised so the output's own coefficient is 1), for reson~
// and filtergraph~.
#pragma once

#include <algorithm>
#include <cmath>
#include <numbers>

namespace loom::rt::signal {

struct Coefficients {
  double a0, a1, a2, b1, b2;
};

enum class FilterType {
  Lowpass,
  Highpass,
  Bandpass,
  Resonant,
  Bandstop,
  Peaknotch,
  Lowshelf,
  Highshelf,
  Allpass
};

// The ranges of q and of the gain that cookbook() works in.
constexpr double kLeastQ = 1e-3, kMostQ = 1e6, kLeastGain = 1e-9, kMostGain = 1e9;

// freq in Hz, gain linear (peak and shelf types), q above 0. The frequency is held inside
// (0, sr/2), q and the gain to their ranges above, and a NaN (from a signal) counts as the low
// end, so every setting, infinities included, gives finite coefficients.
inline Coefficients cookbook(FilterType type, double freq, double gain, double q, double sr) {
  const double f = std::isnan(freq) ? 1e-3 : std::clamp(freq, 1e-3, sr * 0.4999);
  q = std::isnan(q) ? kLeastQ : std::clamp(q, kLeastQ, kMostQ);
  gain = std::isnan(gain) ? kLeastGain : std::clamp(gain, kLeastGain, kMostGain);
  const double w = 2 * std::numbers::pi * f / sr, cw = std::cos(w), sw = std::sin(w);
  const double alpha = sw / (2 * q);
  const double A = std::sqrt(gain);
  double b0 = 1, b1 = 0, b2 = 0, a0 = 1, a1 = 0, a2 = 0;  // cookbook names: b on x, a on y
  switch (type) {
    case FilterType::Lowpass:
      b0 = (1 - cw) / 2, b1 = 1 - cw, b2 = (1 - cw) / 2, a0 = 1 + alpha, a1 = -2 * cw, a2 = 1 - alpha;
      break;
    case FilterType::Highpass:
      b0 = (1 + cw) / 2, b1 = -(1 + cw), b2 = (1 + cw) / 2, a0 = 1 + alpha, a1 = -2 * cw, a2 = 1 - alpha;
      break;
    case FilterType::Bandpass:  // 0 dB at the peak
      b0 = alpha, b1 = 0, b2 = -alpha, a0 = 1 + alpha, a1 = -2 * cw, a2 = 1 - alpha;
      break;
    case FilterType::Resonant:  // constant skirt: the peak gain is q
      b0 = q * alpha, b1 = 0, b2 = -q * alpha, a0 = 1 + alpha, a1 = -2 * cw, a2 = 1 - alpha;
      break;
    case FilterType::Bandstop:
      b0 = 1, b1 = -2 * cw, b2 = 1, a0 = 1 + alpha, a1 = -2 * cw, a2 = 1 - alpha;
      break;
    case FilterType::Peaknotch:
      b0 = 1 + alpha * A, b1 = -2 * cw, b2 = 1 - alpha * A, a0 = 1 + alpha / A, a1 = -2 * cw,
      a2 = 1 - alpha / A;
      break;
    case FilterType::Lowshelf: {
      const double s = 2 * std::sqrt(A) * alpha;
      b0 = A * ((A + 1) - (A - 1) * cw + s), b1 = 2 * A * ((A - 1) - (A + 1) * cw),
      b2 = A * ((A + 1) - (A - 1) * cw - s);
      a0 = (A + 1) + (A - 1) * cw + s, a1 = -2 * ((A - 1) + (A + 1) * cw), a2 = (A + 1) + (A - 1) * cw - s;
      break;
    }
    case FilterType::Highshelf: {
      const double s = 2 * std::sqrt(A) * alpha;
      b0 = A * ((A + 1) + (A - 1) * cw + s), b1 = -2 * A * ((A - 1) + (A + 1) * cw),
      b2 = A * ((A + 1) + (A - 1) * cw - s);
      a0 = (A + 1) - (A - 1) * cw + s, a1 = 2 * ((A - 1) - (A + 1) * cw), a2 = (A + 1) - (A - 1) * cw - s;
      break;
    }
    case FilterType::Allpass:
      b0 = 1 - alpha, b1 = -2 * cw, b2 = 1 + alpha, a0 = 1 + alpha, a1 = -2 * cw, a2 = 1 - alpha;
      break;
  }
  return Coefficients{b0 / a0, b1 / a0, b2 / a0, a1 / a0, a2 / a0};
}

}  // namespace loom::rt::signal
