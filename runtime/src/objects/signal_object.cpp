/*
 * Turns the atoms typed in a box into usable values, finds files, converts times and registers
 * classes for the signal objects. A constructor narrows its atoms with plain_args and passes the
 * result to the arg_ readers, while attr_number takes the full list, since the attributes lie past
 * that cut. A bad argument posts a message but still yields a value, null from arg_symbol, so the
 * box is made anyway.
 */
#include "signal_object.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace loom::rt::signal {

Args plain_args(long argc, t_atom *argv) {
  long n = 0;
  while (n < argc && !is_setting_name(argv[n])) ++n;
  // Borrows the caller's atoms without copying, so use it only while argv is valid.
  return Args{n, argv};
}

double arg_number(t_object *x, const Args &args, long i, double fallback, const char *what) {
  if (i >= args.argc) return fallback;
  const t_atom *a = args.argv + i;
  if (a->a_type == A_LONG || a->a_type == A_FLOAT) return atom_getfloat(a);
  object_error(x, "%s must be a number, not %s; using %g", what, atom_getsym(a)->s_name, fallback);
  return fallback;
}

double arg_at_least(t_object *x, const Args &args, long i, double fallback, double least, const char *what) {
  // A missing argument returns here unchecked, so a fallback below `least` passes silently.
  if (i >= args.argc) return fallback;
  const double v = arg_number(x, args, i, fallback, what);
  if (v >= least) return v;
  object_error(x, "%s must be at least %g, not %g; using %g", what, least, v, fallback);
  return fallback;
}

long arg_count(t_object *x, const Args &args, long i, long fallback, long most, const char *what) {
  const double v = arg_number(x, args, i, double(fallback), what);
  const long n = std::clamp<long>(loom_float_to_long(v), 1, most);
  // Tests the number as typed, not n: with most 32, 40 gives 32 and 0.5 gives 1, both with a
  // message.
  if (v < 1 || v > double(most)) object_error(x, "%s must be 1 to %ld, not %g; using %ld", what, most, v, n);
  return n;
}

t_symbol *arg_symbol(t_object *x, const Args &args, long i, const char *what) {
  if (i >= args.argc) return nullptr;
  const t_atom *a = args.argv + i;
  if (a->a_type == A_SYM) return a->a_w.w_sym;
  object_error(x, "%s must be a name, not %g", what, atom_getfloat(a));
  return nullptr;
}

double attr_number(long argc, const t_atom *argv, const char *name, double fallback) {
  t_symbol *s = gensym(name);
  // Stops one short of the end, as a name typed last has no value; a name followed by a symbol is
  // passed over.
  for (long i = 0; i + 1 < argc; ++i)
    if (argv[i].a_type == A_SYM && argv[i].a_w.w_sym == s && argv[i + 1].a_type != A_SYM)
      return atom_getfloat(argv + i + 1);
  return fallback;
}

bool find_file(const char *file, std::string &full) {
  // Existence isn't checked here, so opening the file can still fail.
  if (file[0] == '/') {
    full = file;
    return true;
  }
  char name[MAX_FILENAME_CHARS];
  char path[MAX_PATH_CHARS];
  short folder = 0;
  t_fourcc type = 0;
  // Refuses a name that would leave no room for the terminating zero; the copy is needed because
  // the search may rewrite it.
  if (std::strlen(file) >= sizeof name) return false;
  std::strcpy(name, file);
  if (locatefile_extended(name, &folder, &type, nullptr, 0) != 0 || path_topathname(folder, name, path) != 0)
    return false;
  full = path;
  return true;
}

long ms_to_samples(double ms, double sr) {
  // 10 ms at 44100 gives 441; negative times and NaN fail the test below and give 0.
  const double n = std::round(ms * sr / 1000.0);
  return n > 0 ? loom_float_to_long(n) : 0;
}

t_class *make_class(const char *name, method mnew, method mfree, long size, method dsp, method assist) {
  t_class *c = class_new(name, mnew, mfree, size, nullptr, A_GIMME, 0);
  if (dsp) class_addmethod(c, dsp, "dsp", A_CANT, 0);
  class_addmethod(c, assist, "assist", A_CANT, 0);
  class_dspinit(c);
  class_register(CLASS_BOX, c);
  // Returned so that the caller can add its own messages, as sfplay~ does with "open".
  return c;
}

}  // namespace loom::rt::signal
