// comb~ and allpass~: a filter box with a line of its input and a line of its output, both
// long enough for the maximum delay given as the first argument (10 ms by default).
#pragma once

#include <algorithm>

#include "delay_line.h"
#include "filter_box.h"

namespace loom::rt::signal {

struct EchoFilter {
  FilterBox box;
  double maxMs;
  DelayLine in, out;
};

void echo_filter_setup(EchoFilter *x, long argc, t_atom *argv, long params, const char *const *names,
                       const double *defaults);
void echo_filter_free(EchoFilter *x);
void echo_filter_dsp(EchoFilter *x, t_signal **sp, short *count, t_perfroutine perform);
void echo_filter_clear(EchoFilter *x);

// How far back from the newest sample in the lines x[n - D] and y[n - D] are, before sample n is
// written, for a delay of `ms` (at least one sample).
inline double echo_distance(const FilterBox &b, double ms) { return std::max(1.0, ms * b.sr / 1000.0) - 1.0; }

// After computing y[n]: both lines take the new samples.
inline void echo_write(EchoFilter *x, float in, double y) {
  delay_line_write(x->in, in);
  delay_line_write(x->out, flush_output(settle(y)));
}

}  // namespace loom::rt::signal
