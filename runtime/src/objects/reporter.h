// Reports at an interval while processing runs (meter~, snapshot~, number~): "dsp" arms a clock
// that keeps re-arming itself, every vector marks that processing ran, and the clock reports
// only when it did, so a stopped chain sends nothing.
#pragma once

#include "signal_object.h"

namespace loom::rt::signal {

struct Reporter {
  t_clock *clock;
  double intervalMs;  // 0: no reports
  int ran;            // set by the perform routine, cleared by the clock
  int armed;          // main and scheduler contexts only
};

// `report(x)` is called on the scheduler context; x is the object owning the reporter.
void reporter_init(Reporter &r, void *x, method report, double intervalMs);
void reporter_free(Reporter &r);
void reporter_arm(Reporter &r);  // from "dsp"
inline void reporter_ran(Reporter &r) { __atomic_store_n(&r.ran, 1, __ATOMIC_RELAXED); }
// From the clock function: whether to report now; re-arms the clock when so.
bool reporter_due(Reporter &r);
void reporter_interval(Reporter &r, double ms);  // 0 stops reports
// The interval a reporting box starts with: its first argument, else the "@interval" its patch
// saved (meter~ and number~ are interface boxes in Max, which save it so), else `fallback`;
// anything but a finite number of at least 1 ms is refused with a message and `fallback` used.
double reporter_start_interval(t_object *x, long argc, t_atom *argv, double fallback);
// "interval MS" after creation: refuses what is not a finite number of at least 1 ms.
bool reporter_accepts(t_object *x, double ms);

}  // namespace loom::rt::signal
