// The ramp of phasor~ and the cosine of cycle~ at a constant frequency, one sample at a time
// and in registers of 4 (SSE2), 8 (AVX2) and 16 (AVX-512) lanes, all giving the same bits in every rounding
// mode. The phase is a 32-bit fixed-point fraction of a turn that wraps by itself.
#pragma once

#include <cstdint>

namespace loom::rt {

constexpr int kCosineFrames = 512;
constexpr int kCosineFrameBits = 9;  // 2^9 = 512: the top bits of the phase pick the frame
constexpr int kCosineFractionBits = 32 - kCosineFrameBits;

// Max's 512-point cosine table as value and slope pairs (the slope is the next value minus
// this one, rounded once), so that reading it is one multiply and one add in any rounding mode.
// A pair is loaded whole, as one 64-bit word.
struct alignas(8) CosinePoint {
  float value;
  float slope;
};
const CosinePoint *cosine_points();  // kCosineFrames of them

// The interpolation weight of a phase's bits below the frame number: exact.
inline float frame_fraction(uint32_t phase) {
  return static_cast<float>(phase & ((1u << kCosineFractionBits) - 1)) * (1.0f / (1u << kCosineFractionBits));
}

// The ramp's value at a phase: the phase rounded once to a float, then scaled exactly.
inline float ramp_value(uint32_t phase) { return static_cast<float>(phase) * 0x1p-32f; }

inline float cosine_value(const CosinePoint *points, uint32_t at) {
  const CosinePoint &p = points[at >> kCosineFractionBits];
  return p.value + p.slope * frame_fraction(at);
}

// The widest routine the processor has now: 16, 8, 4 or 1 lanes (the system's test hooks apply).
int oscillator_lanes();

// n samples from `phase`, advancing it by `step` per sample; `lanes` from oscillator_lanes().
void ramp_run(int lanes, uint32_t &phase, uint32_t step, float *out, long n);
void cosine_run(int lanes, uint32_t &phase, uint32_t step, uint32_t offset, float *out, long n);

}  // namespace loom::rt
