#include "remap_params.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

struct ConversionType {
  const char *name;
  const char *alias;
  t_int32 curve;
  RemapUnits units;
};

constexpr ConversionType kTypes[] = {
    {"scale", "Scale", REMAP_LINEAR, RemapUnits::Plain},
    {"log", "Log", REMAP_EXP_OUT, RemapUnits::Plain},
    {"amp", "Amp", REMAP_EXP_OUT, RemapUnits::DecibelOut},
    {"pitch", "Pitch", REMAP_EXP_OUT, RemapUnits::SemitoneOut},
    {"exp", "Exp", REMAP_LOG_IN, RemapUnits::Plain},
    {"iamp", "iAmp", REMAP_LOG_IN, RemapUnits::DecibelIn},
    {"ipitch", "iPitch", REMAP_LOG_IN, RemapUnits::SemitoneIn},
};

bool is_none(const t_symbol *s) {
  return std::strcmp(s->s_name, "none") == 0 || std::strcmp(s->s_name, "None") == 0;
}

const ConversionType *find_type(const t_symbol *s) {
  for (const ConversionType &t : kTypes)
    if (std::strcmp(s->s_name, t.name) == 0 || std::strcmp(s->s_name, t.alias) == 0) return &t;
  return nullptr;
}

double from_decibels(double db) { return std::pow(10.0, db / 20.0); }
double from_semitones(double st) { return std::pow(2.0, st / 12.0); }

}  // namespace

void remap_params_init(RemapParams *p) {
  p->curve = REMAP_NONE;
  p->slope = 1.0;
  p->offset = 0.0;
  p->lowClip = 0.0;
  p->highClip = 1.0;
  p->slopeF = 1.0f;
  p->offsetF = 0.0f;
  p->lowClipF = 0.0f;
  p->highClipF = 1.0f;
}

bool remap_read_values(t_object *x, long n, const t_atom *argv, double *values) {
  for (long i = 0; i < n; ++i) {
    // A symbol would read as 0 and an infinite bound gives no slope: refuse both.
    if (argv[i].a_type != A_LONG && argv[i].a_type != A_FLOAT) {
      object_error(x, "parameter values must be numbers");
      return false;
    }
    values[i] = atom_getfloat(&argv[i]);
    if (!std::isfinite(values[i])) {
      object_error(x, "parameter values must be finite");
      return false;
    }
  }
  return true;
}

bool remap_params_compute(RemapParams *p, t_object *x, const char *type_name, t_int32 curve,
                          RemapUnits units, double x0, double x1, double y0, double y1) {
  switch (units) {
    case RemapUnits::Plain:
      break;
    case RemapUnits::DecibelOut:
      y0 = from_decibels(y0), y1 = from_decibels(y1);
      break;
    case RemapUnits::SemitoneOut:
      y0 = from_semitones(y0), y1 = from_semitones(y1);
      break;
    case RemapUnits::DecibelIn:
      x0 = from_decibels(x0), x1 = from_decibels(x1);
      break;
    case RemapUnits::SemitoneIn:
      x0 = from_semitones(x0), x1 = from_semitones(x1);
      break;
  }

  // The curved side is worked in logarithms, which need bounds above zero (and finite, after
  // the unit conversion); otherwise every output would be NaN.
  const bool curved_out = curve == REMAP_EXP_OUT, curved_in = curve == REMAP_LOG_IN;
  if ((curved_out && !(y0 > 0 && y1 > 0 && std::isfinite(y0) && std::isfinite(y1))) ||
      (curved_in && !(x0 > 0 && x1 > 0 && std::isfinite(x0) && std::isfinite(x1)))) {
    object_error(x, "%s needs its %s bounds above zero", type_name, curved_out ? "output" : "input");
    return false;
  }

  double X0 = x0, X1 = x1, Y0 = y0, Y1 = y1;
  if (curved_out) Y0 = std::log(y0), Y1 = std::log(y1);
  if (curved_in) X0 = std::log(x0), X1 = std::log(x1);
  // An empty input range has no slope: every input gives the output's low end.
  const double a = X1 == X0 ? 0.0 : (Y1 - Y0) / (X1 - X0);
  const double b = X0 * a - Y0;

  // The clip bounds are put in order, so an output range given high to low maps in reverse
  // instead of collapsing to one bound.
  p->curve = curve;
  p->slope = a;
  p->offset = b;
  p->lowClip = std::min(y0, y1);
  p->highClip = std::max(y0, y1);
  p->slopeF = float(a);
  p->offsetF = float(b);
  p->lowClipF = float(p->lowClip);
  p->highClipF = float(p->highClip);
  return true;
}

void remap_params_set(RemapParams *p, t_object *x, t_symbol *type, long argc, const t_atom *argv) {
  if (is_none(type)) {
    p->curve = REMAP_NONE;
    return;
  }
  if (argc < 4) {
    object_error(x, "not enough values for parameter change");
    return;
  }
  double v[4];
  if (!remap_read_values(x, 4, argv, v)) return;
  const ConversionType *known = find_type(type);
  if (!remap_params_compute(p, x, type->s_name, known ? known->curve : REMAP_LINEAR,
                            known ? known->units : RemapUnits::Plain, v[0], v[1], v[2], v[3]))
    return;
  if (!known) object_error(x, "unknown conversion type - defaulting to scale");
}

void remap_params_from_arguments(RemapParams *p, t_object *x, long argc, const t_atom *argv) {
  if (argc == 0) return;
  const bool leads_with_type = argv[0].a_type == A_SYM;
  if (argc <= 4 && !(leads_with_type && is_none(argv[0].a_w.w_sym))) {
    error("remap: not enough arguments for parameter set up");  // the same text for remap~
    return;
  }
  // Five or more atoms that do not start with a type name are no parameter message: ignored.
  if (leads_with_type) remap_params_set(p, x, argv[0].a_w.w_sym, argc - 1, argv + 1);
}

double remap_convert(const RemapParams &p, double x) {
  double y;
  switch (p.curve) {
    case REMAP_LINEAR:
      y = p.slope * x - p.offset;
      break;
    case REMAP_EXP_OUT:
      y = std::exp(p.slope * x - p.offset);
      break;
    case REMAP_LOG_IN:
      y = p.slope * std::log(x > kRemapSmallestInput ? x : kRemapSmallestInput) - p.offset;
      break;
    default:
      return x;
  }
  return remap_clip(y, p.lowClip, p.highClip);
}
