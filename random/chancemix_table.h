// The parameter table and draws that chancemix and chancemix~ share: a mixture of up to 64
// normal distributions, each restricted to 0..1 and chosen with its own weight.
#pragma once

#include "loom/loom.h"
#include "well_random.h"

enum { CHANCEMIX_MAX_COMPONENTS = 64 };

struct ChancemixTable {
  double means[CHANCEMIX_MAX_COMPONENTS];        // 0..1
  double deviations[CHANCEMIX_MAX_COMPONENTS];   // at least 0
  double cumulative[CHANCEMIX_MAX_COMPONENTS];   // running sum of the weights
  double lowerLimits[CHANCEMIX_MAX_COMPONENTS];  // erf at the window's edges, so draws need no erf
  double upperLimits[CHANCEMIX_MAX_COMPONENTS];
  t_int32 count;  // 1..64
};

// One component: mean 0.5, deviation 1, weight 1.
void chancemix_table_init(ChancemixTable *t);

// Mean, deviation, weight triples; atoms past the last full triple and triples past the 64th
// are ignored. Without a full triple, or with a deviation or weight of +infinity, *t is
// unchanged and the reason comes back; null when the table is set.
const char *chancemix_table_set(ChancemixTable *t, long argc, const t_atom *argv);

// A value from the mixture, 0..1; two words of the generator.
double chancemix_draw(const ChancemixTable &t, WellState *g);
