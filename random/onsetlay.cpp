// onsetlay: on "int" N, a list of up to 256 time points or intervals. Grid points of 0..1 move
// towards random positions, bend towards a centre, pass an optional conversion, and are kept
// only when they keep the minimum and maximum distance to their neighbours (and, as streams,
// keep the running sum or product within bounds); each point is retried a limited number of
// times.
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstring>

#include "loom/loom.h"
#include "r15.h"
#include "well_random.h"

namespace {

t_class *s_class;
constexpr const char *kClassName = "onsetlay";
constexpr long kMaxPoints = 256;
// An interval that no candidate can meet makes every attempt fail; the cap keeps a generation
// to about 256 x 1000 tries of a few hundred operations, a fraction of a second.
constexpr t_atom_long kMaxRetries = 1000;

enum Conversion { CONVERT_NONE = 0, CONVERT_LINEAR, CONVERT_EXP, CONVERT_LOG, CONVERT_RECIPROCAL_SPLIT };
enum StreamMode { STREAM_LIST = 0, STREAM_SUMS, STREAM_PRODUCTS };

struct Onsetlay {
  t_object ob;
  double randomAmount;  // 0 keeps grid points, 1 uses uniform random positions
  double centre;
  double clumping;
  double minInterval, maxInterval;
  double conversionRange, conversionOffset;
  double lowerLimit, upperLimit;
  double streamLow, streamHigh, streamStart;
  t_int32 retries;
  t_int32 randomOrder;
  t_int32 conversion;
  t_int32 streamMode;
  R15Source r15;
  void *outlet;
};

void *onsetlay_new(double amount, double centre, double clumping) {
  auto *x = static_cast<Onsetlay *>(object_alloc(s_class));
  if (!x) return nullptr;
  intin(x, 6);
  for (short n = 5; n >= 1; --n) floatin(x, n);
  x->outlet = listout(x);
  x->randomAmount = clip_unit(amount);
  x->centre = clip_unit(centre);
  x->clumping = clumping > 0.0 ? clumping : 1.0;
  x->minInterval = 0.0;
  x->maxInterval = 1.0;
  x->conversionRange = 1.0;
  x->conversionOffset = 0.0;
  x->lowerLimit = 0.0;
  x->upperLimit = 1.0;
  x->streamLow = 0.0;
  x->streamHigh = 1.0;
  x->streamStart = 0.0;
  x->retries = 10;
  r15_seed(&x->r15);
  return x;
}

// Powers above 1 pull values towards the centre, below 1 push them away. The centre itself
// stays where it is, which also settles 0 / 0 at a centre of 0 or 1.
double bend(double t, double c, double p) {
  if (t > c) return c + (1.0 - c) * std::pow((t - c) / (1.0 - c), p);
  if (t < c) return c - c * std::pow((c - t) / c, p);
  return c;
}

double convert(const Onsetlay *x, double b) {
  if (x->conversion == CONVERT_NONE) return b;
  const bool inverted = x->conversion == CONVERT_RECIPROCAL_SPLIT && b < 0.5;
  if (inverted) b = 1.0 - b;
  double v = b * x->conversionRange + x->conversionOffset;
  if (x->conversion == CONVERT_EXP) v = std::exp(v);
  if (x->conversion == CONVERT_LOG) v = std::log(v);
  if (v > x->upperLimit) v = x->upperLimit;
  if (v < x->lowerLimit) v = x->lowerLimit;
  return inverted ? 1.0 / v : v;
}

bool within(double v, double low, double high) { return v >= low && v <= high; }

double stream_step(const Onsetlay *x, double m, double v) {
  return x->streamMode == STREAM_SUMS ? m + v : m * v;
}

// Finds g's place among the n accepted values and inserts it there when it keeps its distances
// to both neighbours and, in the stream modes, every running value from it on within bounds.
bool try_insert(Onsetlay *x, float *values, long &n, double g) {
  long i = 0;
  if (x->randomOrder)
    i = r15_pick(&x->r15, n + 1);
  else
    while (i < n && !(values[i] > g)) ++i;
  if (i > 0 && !within(std::fabs(g - values[i - 1]), x->minInterval, x->maxInterval)) return false;
  if (i < n && !within(std::fabs(g - values[i]), x->minInterval, x->maxInterval)) return false;
  if (x->streamMode != STREAM_LIST) {
    double m = x->streamStart;
    for (long k = 0; k < i; ++k) m = stream_step(x, m, values[k]);
    m = stream_step(x, m, g);
    if (!within(m, x->streamLow, x->streamHigh)) return false;
    for (long k = i; k < n; ++k) {
      m = stream_step(x, m, values[k]);
      if (!within(m, x->streamLow, x->streamHigh)) return false;
    }
  }
  std::memmove(values + i + 1, values + i, sizeof(float) * size_t(n - i));
  values[i] = float(g);
  ++n;
  return true;
}

void onsetlay_int(Onsetlay *x, t_atom_long requested) {
  long count = requested < 0 ? 0 : requested > kMaxPoints ? kMaxPoints : long(requested);
  const bool stream = x->streamMode != STREAM_LIST;
  const long points = stream && count > 0 ? count - 1 : count;  // a stream's start goes first
  const double step = 1.0 / double(points + 1);

  long remaining[kMaxPoints];  // grid points not yet accepted, in grid order
  long remainingCount = points;
  for (long k = 0; k < points; ++k) remaining[k] = k;
  float values[kMaxPoints];
  long n = 0;

  for (long pass = 0; pass < points; ++pass) {
    for (t_int32 attempt = 0; attempt < x->retries; ++attempt) {
      const long slot = x->randomOrder ? r15_pick(&x->r15, remainingCount) : pass;
      const double grid = double(remaining[slot] + 1) * step;
      const double t = grid - (grid - r15_unit_closed(&x->r15)) * x->randomAmount;
      if (try_insert(x, values, n, convert(x, bend(t, x->centre, x->clumping)))) {
        if (x->randomOrder) {
          std::memmove(remaining + slot, remaining + slot + 1,
                       sizeof(long) * size_t(remainingCount - slot - 1));
          --remainingCount;
        }
        break;
      }
    }
  }

  t_atom out[kMaxPoints + 1];
  long k = 0;
  if (stream) {
    double m = x->streamStart;
    atom_setfloat(&out[k++], m);
    for (long j = 0; j < n; ++j) atom_setfloat(&out[k++], m = stream_step(x, m, values[j]));
  } else {
    for (long j = 0; j < n; ++j) atom_setfloat(&out[k++], values[j]);
  }
  outlet_list(x->outlet, gensym("list"), short(k), out);
}

void onsetlay_amount(Onsetlay *x, double f) { x->randomAmount = clip_unit(f); }
void onsetlay_centre(Onsetlay *x, double f) { x->centre = clip_unit(f); }
void onsetlay_clumping(Onsetlay *x, double f) { x->clumping = f >= 0.0 ? f : 1.0; }
void onsetlay_min_interval(Onsetlay *x, double f) { x->minInterval = std::fabs(f); }
void onsetlay_max_interval(Onsetlay *x, double f) { x->maxInterval = std::fabs(f); }

void onsetlay_retries(Onsetlay *x, t_atom_long n) {
  if (n > kMaxRetries)
    object_error(&x->ob, "at most %ld retries; %ld is limited to that", long(kMaxRetries), long(n));
  x->retries = t_int32(n < 0 ? 0 : n > kMaxRetries ? kMaxRetries : n);
}

void onsetlay_random_order(Onsetlay *x, t_atom_long on) { x->randomOrder = on != 0; }

// "scaling KIND LOW HIGH". A conversion that cannot give finite values (a logarithm of a bound
// at or below 0, a reciprocal of a range holding 0, an exponential that overflows) is refused
// and the previous one kept.
void onsetlay_scaling(Onsetlay *x, t_symbol *kind, double low, double high) {
  const char *k = kind->s_name;
  t_int32 mode = CONVERT_NONE;
  double lo = low, hi = high;
  if (!std::strcmp(k, "scale")) {
    mode = CONVERT_LINEAR;
  } else if (!std::strcmp(k, "amp")) {
    mode = CONVERT_EXP, lo = std::pow(10.0, low / 20.0), hi = std::pow(10.0, high / 20.0);
  } else if (!std::strcmp(k, "pitch")) {
    mode = CONVERT_EXP, lo = std::pow(2.0, low / 12.0), hi = std::pow(2.0, high / 12.0);
  } else if (!std::strcmp(k, "log")) {
    mode = CONVERT_EXP;
  } else if (!std::strcmp(k, "exp")) {
    mode = CONVERT_LOG;
  } else if (!std::strcmp(k, "div")) {
    mode = CONVERT_RECIPROCAL_SPLIT;
  }
  double range = hi - lo, offset = lo;
  if (mode == CONVERT_EXP) {
    if (!(lo > 0.0 && hi > 0.0) && !std::strcmp(k, "log")) {
      object_error(&x->ob, "scaling log needs bounds above 0; the conversion is kept");
      return;
    }
    range = std::log(hi) - std::log(lo), offset = std::log(lo);
  } else if (mode == CONVERT_LOG) {
    range = std::exp(hi) - std::exp(lo), offset = std::exp(lo);
  } else if (mode == CONVERT_RECIPROCAL_SPLIT) {
    if (!(lo > 0.0 && hi > 0.0) && !(lo < 0.0 && hi < 0.0)) {
      object_error(&x->ob, "scaling div needs bounds on one side of 0; the conversion is kept");
      return;
    }
    range = 2.0 * (hi - lo), offset = 2.0 * lo - hi;
  }
  if (!std::isfinite(range) || !std::isfinite(offset)) {
    object_error(&x->ob, "scaling %s %g %g gives no finite values; the conversion is kept", k, low, high);
    return;
  }
  x->conversion = mode;
  x->conversionRange = range;
  x->conversionOffset = offset;
  x->lowerLimit = lo;
  x->upperLimit = hi;
}

void onsetlay_stream(Onsetlay *x, t_atom_long mode, double start, double low, double high) {
  x->streamMode = t_int32(mode < STREAM_LIST ? STREAM_LIST : mode > STREAM_PRODUCTS ? STREAM_PRODUCTS : mode);
  x->streamStart = start;
  x->streamLow = low;
  x->streamHigh = high;
}

void onsetlay_assist(Onsetlay *, void *, long which, long index, char *text) {
  static const char *const inlets[] = {"Do Mapping",      "Random Amount (0-1)", "Centre (0-1)",
                                       "Clumping Factor", "Min Interval (0-1)",  "Max Interval (0-1)",
                                       "Max Retries"};
  const char *t = which == ASSIST_OUTLET ? "List Out" : index >= 0 && index < 7 ? inlets[index] : "";
  std::snprintf(text, ASSIST_STRING_MAX, "%s", t);
}

}  // namespace

LOOM_MODULE_MAIN {
  t_class *c = class_new(kClassName, LOOM_METHOD(onsetlay_new), nullptr, sizeof(Onsetlay), nullptr,
                         A_DEFFLOAT, A_DEFFLOAT, A_DEFFLOAT, 0);
  class_addmethod(c, LOOM_METHOD(onsetlay_int), "int", A_LONG, 0);
  class_addmethod(c, LOOM_METHOD(onsetlay_amount), "ft1", A_FLOAT, 0);
  class_addmethod(c, LOOM_METHOD(onsetlay_centre), "ft2", A_FLOAT, 0);
  class_addmethod(c, LOOM_METHOD(onsetlay_clumping), "ft3", A_FLOAT, 0);
  class_addmethod(c, LOOM_METHOD(onsetlay_min_interval), "ft4", A_FLOAT, 0);
  class_addmethod(c, LOOM_METHOD(onsetlay_max_interval), "ft5", A_FLOAT, 0);
  class_addmethod(c, LOOM_METHOD(onsetlay_retries), "in6", A_LONG, 0);
  class_addmethod(c, LOOM_METHOD(onsetlay_random_order), "random_order", A_LONG, 0);
  class_addmethod(c, LOOM_METHOD(onsetlay_scaling), "scaling", A_SYM, A_DEFFLOAT, A_DEFFLOAT, 0);
  class_addmethod(c, LOOM_METHOD(onsetlay_stream), "stream", A_DEFLONG, A_DEFFLOAT, A_DEFFLOAT, A_DEFFLOAT,
                  0);
  class_addmethod(c, LOOM_METHOD(onsetlay_assist), "assist", A_CANT, 0);
  class_register(CLASS_BOX, c);
  s_class = c;
  return 0;
}
