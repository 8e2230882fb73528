/*
 * Runs one clock per reporter: arming starts it, each due check restarts it, and a zero interval
 * stops it, with `armed` keeping it from being started twice.
 */
#include "reporter.h"

namespace loom::rt::signal {

void reporter_init(Reporter &r, void *x, method report, double intervalMs) {
  r.clock = clock_new(x, report);
  r.intervalMs = intervalMs;
}

void reporter_free(Reporter &r) {
  if (r.clock) object_free(r.clock);
}

void reporter_arm(Reporter &r) {
  if (r.armed || r.intervalMs <= 0 || !r.clock) return;
  r.armed = 1;
  clock_fdelay(r.clock, r.intervalMs);
}

bool reporter_due(Reporter &r) {
  r.armed = 0;
  if (r.intervalMs <= 0) return false;
  r.armed = 1;
  clock_fdelay(r.clock, r.intervalMs);
  return __atomic_exchange_n(&r.ran, 0, __ATOMIC_RELAXED) != 0;
}

void reporter_interval(Reporter &r, double ms) {
  r.intervalMs = ms > 0 ? ms : 0;
  if (r.intervalMs <= 0 && r.clock) {
    clock_unset(r.clock);
    r.armed = 0;
  } else {
    // A running clock keeps its old delay, so a changed interval counts from the next tick.
    reporter_arm(r);
  }
}

}  // namespace loom::rt::signal
