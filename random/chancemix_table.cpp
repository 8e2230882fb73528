// The mixture table of chancemix and chancemix~.
#include "chancemix_table.h"

#include <cmath>

void chancemix_table_init(ChancemixTable *t) {
  t_atom defaults[3];
  atom_setfloat(&defaults[0], 0.5);
  atom_setfloat(&defaults[1], 1.0);
  atom_setfloat(&defaults[2], 1.0);
  chancemix_table_set(t, 3, defaults);
}

const char *chancemix_table_set(ChancemixTable *t, long argc, const t_atom *argv) {
  long count = argc / 3;
  if (count < 1) return "a list of mean, deviation and weight triples is needed";
  if (count > CHANCEMIX_MAX_COMPONENTS) count = CHANCEMIX_MAX_COMPONENTS;
  // An infinite deviation makes the inversion 0 x infinity, and an infinite weight leaves the
  // cumulative weights equal from there on, so that its component is never chosen. (Negative
  // ones, infinite or not, read as 0 like any negative value.)
  for (long j = 0; j < count; ++j)
    if (atom_getfloat(&argv[3 * j + 1]) == HUGE_VAL || atom_getfloat(&argv[3 * j + 2]) == HUGE_VAL)
      return "deviations and weights must be finite; the list is ignored";
  double sum = 0.0;
  for (long j = 0; j < count; ++j) {
    const double mean = clip_unit(atom_getfloat(&argv[3 * j]));
    const double deviation = atom_getfloat(&argv[3 * j + 1]), weight = atom_getfloat(&argv[3 * j + 2]);
    t->means[j] = mean;
    t->deviations[j] = deviation > 0.0 ? deviation : 0.0;
    sum += weight > 0.0 ? weight : 0.0;
    t->cumulative[j] = sum;
    // A deviation of 0 with a mean at an edge divides 0 by 0; the limit there is erf(-inf) or
    // erf(inf).
    const double k = 1.0 / (std::sqrt(2.0) * t->deviations[j]);
    const double lower = std::erf(-mean * k), upper = std::erf((1.0 - mean) * k);
    t->lowerLimits[j] = std::isnan(lower) ? -1.0 : lower;
    t->upperLimits[j] = std::isnan(upper) ? 1.0 : upper;
  }
  t->count = t_int32(count);
  return nullptr;
}

double chancemix_draw(const ChancemixTable &t, WellState *g) {
  const double d = t.cumulative[t.count - 1] * well_uniform(g);
  long j = 0;
  while (j < t.count - 1 && !(t.cumulative[j] > d)) ++j;
  const double u = well_uniform(g);
  // With a deviation of 0 the component is its mean; the inversion would give 0 x infinity.
  if (t.deviations[j] == 0.0) return t.means[j];
  const double p = 0.5 + 0.5 * (t.lowerLimits[j] + u * (t.upperLimits[j] - t.lowerLimits[j]));
  return clip_unit(t.means[j] + t.deviations[j] * inverse_normal(p));
}
