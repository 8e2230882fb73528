// What the built-in signal objects share: their creation arguments, assist texts, the
// values that messages set while perform routines read them, and adding perform routines.
#pragma once

#include <cmath>
#include <initializer_list>
#include <string>

#include "denormal_flush.h"
#include "loom/loom.h"
#include "objects/assist.h"
#include "objects/creation_args.h"
#include "vector_kernels.h"
#include "well_random.h"

namespace loom::rt::signal {

using vector_ops::load_shared;
using vector_ops::store_shared;

// The arguments typed after the class name, up to the first "@attribute".
struct Args {
  long argc;
  t_atom *argv;
};
Args plain_args(long argc, t_atom *argv);

// The i-th argument as a number, or `fallback` when there is none; a symbol there is refused
// with a message naming the box, and the fallback used.
double arg_number(t_object *x, const Args &args, long i, double fallback, const char *what);
// The same, refusing values below `least` in the same way.
double arg_at_least(t_object *x, const Args &args, long i, double fallback, double least, const char *what);
// The i-th argument as a count from 1 to `most` (`fallback` when missing); outside that, refused
// with a message naming the box, and held to the range.
long arg_count(t_object *x, const Args &args, long i, long fallback, long most, const char *what);
// The i-th argument as a symbol, or null when there is none; a number there is refused.
t_symbol *arg_symbol(t_object *x, const Args &args, long i, const char *what);

// The number after "@NAME" among the arguments (Max's attribute arguments), or `fallback`.
double attr_number(long argc, const t_atom *argv, const char *name, double fallback);

// A file's full name: as given when absolute, otherwise found in the search path.
bool find_file(const char *file, std::string &full);

// Milliseconds as a whole number of samples at rate sr, at least 0.
long ms_to_samples(double ms, double sr);

// A perform routine with words of any pointer-sized kind.
template <class... Words>
void add_perform(t_perfroutine f, Words... words) {
  dsp_add(f, int(sizeof...(Words)), vector_ops::chain_word(words)...);
}

// The words of a perform routine added with add_perform, from w[1] on.
template <class T>
T *word_ptr(t_int w) {
  return reinterpret_cast<T *>(w);
}

// The recursive filters keep denormals out with the shared flushes (denormal_flush.h): every
// output through flush_output, and their state, once per vector, through settle, which is
// flush_state after clearing a state that blew up (a NaN, an infinity or beyond 1e30, from an
// unstable setting), so the filter recovers when its setting does. Flushing the state once per
// vector rather than per sample keeps it off the recursion's critical path.
inline double settle(double v) { return flush_state(v > -1e30 && v < 1e30 ? v : 0.0); }

// NaN as 0, for a setting from a signal that is held to a range next (infinities go to its
// ends); finite_or_zero for one that is not held.
inline double nan_as_zero(double v) { return std::isnan(v) ? 0.0 : v; }
inline double finite_or_zero(double v) { return std::isfinite(v) ? v : 0.0; }

// White noise, uniform in [-1, 1): one word of the shared generator as a signed fraction.
inline float white_sample(WellState *s) { return float(int32_t(well_next(s))) * 0x1p-31f; }

// A short spin flag between the message side and the audio side: messages hold it while
// they write what the perform routine takes; the perform routine only ever tries it and
// takes the data on a later vector when it is busy, so the audio side never waits.
inline void spin_hold(int &flag) {
  while (__atomic_exchange_n(&flag, 1, __ATOMIC_ACQUIRE)) loom_cpu_pause();
}
inline bool spin_try(int &flag) { return !__atomic_exchange_n(&flag, 1, __ATOMIC_ACQUIRE); }
inline void spin_release(int &flag) { __atomic_store_n(&flag, 0, __ATOMIC_RELEASE); }

// The registration every class here goes through: box namespace, signal class.
t_class *make_class(const char *name, method mnew, method mfree, long size, method dsp, method assist);

}  // namespace loom::rt::signal
