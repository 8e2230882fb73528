// The frame of the built-in filters (onepole~, lores~, reson~, svf~, slide~, rampsmooth~,
// comb~, allpass~, delay~): one signal input, parameter inlets that take a signal or a number
// (the arguments give their first values), and signal outlets. "dsp" keeps the chain's vectors
// in the record and adds the class's perform routine with the record as its one word (the
// recursive ones keep denormals out with the shared flushes, see signal_object.h); the perform
// routine reads each parameter per sample through param().
#pragma once

#include "signal_object.h"

namespace loom::rt::signal {

enum { kMostParams = 6, kMostFilterOutlets = 4 };

struct FilterBox {
  t_pxobject ob;
  long params, outlets;
  float values[kMostParams];  // the parameters while no signal is connected
  const float *in;
  const float *paramVectors[kMostParams];
  float *out[kMostFilterOutlets];
  t_int connected;  // bit k: parameter k has a signal
  long n;
  double sr;
};

// Inlets and outlets, and the parameters from the arguments after the first `skip` (`names`
// say what they are in error messages, `defaults` what a missing one is).
void filter_box_setup(FilterBox *x, long argc, t_atom *argv, long skip, long params, long outlets,
                      const char *const *names, const double *defaults);
void filter_box_dsp(FilterBox *x, t_signal **sp, short *count, t_perfroutine perform);
// Adds "float" and "int" for the parameter inlets.
void filter_box_methods(t_class *c);

inline float param(const FilterBox &x, int k, long i) {
  return (x.connected >> k) & 1 ? x.paramVectors[k][i] : load_shared(x.values[k]);
}

// The perform routine's object, its only word; the routine returns w + 2.
template <class T>
T *filter_of(t_int *w) {
  return word_ptr<T>(w[1]);
}

}  // namespace loom::rt::signal
