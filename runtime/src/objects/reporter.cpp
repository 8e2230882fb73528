/*
 * A clock and a flag share the work: the clock's own function calls reporter_due, which schedules
 * the next tick and says whether a vector has run since the last.
 */
#include "reporter.h"

#include <cmath>

namespace loom::rt::signal {

void reporter_init(Reporter &r, void *x, method report, double intervalMs) {
  r.clock = clock_new(x, report);
  r.intervalMs = intervalMs;
}

void reporter_free(Reporter &r) {
  if (r.clock) object_free(r.clock);
}

void reporter_arm(Reporter &r) {
  // A second "dsp" must not push back a tick already pending.
  if (r.armed || r.intervalMs <= 0 || !r.clock) return;
  r.armed = 1;
  clock_fdelay(r.clock, r.intervalMs);
}

bool reporter_due(Reporter &r) {
  r.armed = 0;
  if (r.intervalMs <= 0) return false;
  r.armed = 1;
  clock_fdelay(r.clock, r.intervalMs);
  // Read and cleared in one step, so a mark set meanwhile counts for the next tick.
  return __atomic_exchange_n(&r.ran, 0, __ATOMIC_RELAXED) != 0;
}

void reporter_interval(Reporter &r, double ms) {
  r.intervalMs = ms > 0 ? ms : 0;
  if (r.intervalMs <= 0 && r.clock) {
    clock_unset(r.clock);
    r.armed = 0;
  } else {
    // A pending tick keeps its delay: going from 500 ms to 20, one more tick comes at 500, then
    // every 20.
    reporter_arm(r);
  }
}

bool reporter_accepts(t_object *x, double ms) {
  if (std::isfinite(ms) && ms >= 1) return true;
  object_error(x, "the interval must be at least 1 ms, not %g", ms);
  return false;
}

double reporter_start_interval(t_object *x, long argc, t_atom *argv, double fallback) {
  const Args args = plain_args(argc, argv);
  const double ms = args.argc > 0 ? arg_number(x, args, 0, fallback, "the interval")
                                  : attr_number(argc, argv, "@interval", fallback);
  if (std::isfinite(ms) && ms >= 1) return ms;
  object_error(x, "the interval must be at least 1, not %g; using %g", ms, fallback);
  return fallback;
}

}  // namespace loom::rt::signal
