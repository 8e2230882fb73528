// The parameter model that remap and remap~ share: a conversion type with input and output
// bounds, turned into a curve, a slope, an offset and clip bounds, and the conversion of one
// value with them.
#pragma once

#include <cstddef>

#include "loom/loom.h"

// Sits right after the object header of both records; remap~'s vector routine reads the
// single-precision copies.
struct RemapParams {
  t_int32 curve;  // 0 pass through, 1 linear, 2 exponential output, 3 logarithmic input
  double slope;
  double offset;
  double lowClip;
  double highClip;
  float slopeF, offsetF, lowClipF, highClipF;
};

enum RemapCurve { REMAP_NONE = 0, REMAP_LINEAR = 1, REMAP_EXP_OUT = 2, REMAP_LOG_IN = 3 };

// Curve 3 reads inputs at or below this (and NaN) as this, the smallest normal float, on
// every path, so the logarithm always has an argument.
constexpr double kRemapSmallestInput = 1.17549435e-38;

void remap_params_init(RemapParams *p);

// Which bounds arrive in other units and are turned into ratios first.
enum class RemapUnits { Plain, DecibelOut, SemitoneOut, DecibelIn, SemitoneIn };

// Reads n parameter values, which must be finite numbers; a fault is reported as an error of
// object x and gives false.
bool remap_read_values(t_object *x, long n, const t_atom *argv, double *values);

// The arithmetic every conversion message ends in: input bounds x0, x1 and output bounds y0, y1
// (in `units`) become the curve's slope, offset and clip bounds. Curved bounds that have no
// logarithm are reported as "TYPE_NAME needs ..." errors of object x and leave *p as it was
// (false).
bool remap_params_compute(RemapParams *p, t_object *x, const char *type_name, t_int32 curve,
                          RemapUnits units, double x0, double x1, double y0, double y1);

// A parameter message: `type` names the conversion, argv holds input low, input high, output
// low, output high. Faults are reported as errors of object x and leave *p as it was.
void remap_params_set(RemapParams *p, t_object *x, t_symbol *type, long argc, const t_atom *argv);

// Creation arguments: nothing, or a parameter message (a conversion type, then its values).
void remap_params_from_arguments(RemapParams *p, t_object *x, long argc, const t_atom *argv);

double remap_convert(const RemapParams &p, double x);

// Clip in the order the packed routine uses: min(max(low, y), high), so that a NaN gives
// `high` on both paths.
template <class T>
inline T remap_clip(T y, T low, T high) {
  const T raised = low > y ? low : y;
  return raised < high ? raised : high;
}
