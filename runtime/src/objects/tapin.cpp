// tapin~ MAXDELAY: writes its input into a delay line of MAXDELAY ms (1000 by default) that the
// tapout~ objects connected to its outlet read. "clear" empties it, "freeze 1" stops writing.
#include <algorithm>
#include <cstring>

#include "runtime.h"
#include "signal_objects_internal.h"
#include "tap_line.h"

namespace loom::rt::signal {
namespace {

t_class *tapinClass = nullptr;
t_symbol *tapconnect() { return gensym("tapconnect"); }

// A null line makes each tapout~ drop its pointer and put out silence. The entries must be live
// objects, which is why tapout~ takes itself off the list when freed.
void tapin_forget_readers(TapLine *x) {
  for (long i = 0; i < x->readerCount; ++i) object_method(x->readers[i], tapconnect(), nullptr);
  x->readerCount = 0;
}

// Room for the longest delay and one vector more, so that a tapout~ placed after tapin~ in the
// chain still finds the oldest sample it asks for.
bool tapin_size(TapLine *x, double sr, long vector) {
  long want = 1;
  // A power of two lets `& mask` wrap positions. For 48000 samples of delay and a vector of 64,
  // needed is 48066 and the line gets 65536.
  const long needed = ms_to_samples(x->maxMs, sr) + vector + 2;
  while (want < needed) want <<= 1;
  if (want == x->size && x->line) return true;
  // The new line is allocated before the old one is freed, so on failure the old line and its size
  // still belong together.
  auto *line = static_cast<float *>(sysmem_newptrclear(long(sizeof(float)) * want));
  if (!line) {
    object_error(&x->ob.z_ob, "not enough memory for a %g ms delay line", x->maxMs);
    return false;
  }
  sysmem_freeptr(x->line);
  x->line = line;
  x->size = want;
  return true;
}

void *tapin_new(t_symbol *, long argc, t_atom *argv) {
  auto *x = static_cast<TapLine *>(object_alloc(tapinClass));
  if (!x) return nullptr;
  z_dsp_setup(&x->ob, 1);
  x->out = outlet_new(x, "tapconnect");
  x->maxMs = arg_at_least(&x->ob.z_ob, plain_args(argc, argv), 0, 1000.0, 0.0, "the maximum delay");
  x->sr = sys_getsr();
  tapin_size(x, x->sr, sys_getblksize());
  return x;
}

void tapin_free(TapLine *x) {
  z_dsp_free(&x->ob);
  // Readers must let go before the memory they read is released.
  tapin_forget_readers(x);
  sysmem_freeptr(x->line);
}

void tapin_clear(TapLine *x) {
  if (x->line) std::memset(x->line, 0, sizeof(float) * size_t(x->size));
}
void tapin_freeze(TapLine *x, t_atom_long on) { __atomic_store_n(&x->frozen, on ? 1 : 0, __ATOMIC_RELAXED); }

// w: object, in, n
t_int *tapin_perform(t_int *w) {
  auto *x = word_ptr<TapLine>(w[1]);
  const float *in = word_ptr<float>(w[2]);
  const long n = long(w[3]), mask = x->size - 1;
  // Relaxed order is enough, as the flag guards no other data.
  if (!__atomic_load_n(&x->frozen, __ATOMIC_RELAXED))
    for (long i = 0; i < n; ++i) x->line[(x->written + i) & mask] = in[i];
  // Both counters advance even when frozen: the taps go on moving through the held samples, and
  // tapout~ compares `vectors` with its own count to learn which of the two ran first.
  x->written += n;
  ++x->vectors;
  return w + 4;
}

void tapin_dsp(TapLine *x, t_signal **sp, short *) {
  x->sr = sp[0]->s_sr;
  x->written = 0;
  x->vectors = 0;
  // Without a line of the right size no perform routine is added, so tapin_perform can use the
  // line and mask unchecked.
  if (!tapin_size(x, x->sr, sp[0]->s_n)) return;
  tapin_clear(x);
  // Old readers are dropped before the cords are walked, so a tapout~ no longer connected keeps no
  // pointer to this line.
  tapin_forget_readers(x);
  if (Outlet *o = outlet_at(&x->ob.z_ob, 0))
    for (const Connection &c : o->connections) {
      // Past 64 readers a tapout~ is not given the line at all, since it could not be told when
      // the line goes.
      if (object_classname(c.to) != gensym("tapout~") || x->readerCount >= 64) continue;
      object_method(c.to, tapconnect(), x);
      x->readers[x->readerCount++] = c.to;
    }
  add_perform(tapin_perform, x, sp[0]->s_vec, sp[0]->s_n);
}

void tapin_assist(TapLine *, void *, long which, long index, char *text) {
  assist_from(which, index, text, {"(signal) Input to Delay"}, {"(tapconnect) Connect to tapout~"});
}

}  // namespace

void tap_line_forget_reader(TapLine *x, void *reader) {
  // Removes every entry equal to `reader`, so one listed twice through two cords is gone entirely.
  auto *end = std::remove(x->readers, x->readers + x->readerCount, reader);
  x->readerCount = long(end - x->readers);
}

void register_tapin_class() {
  tapinClass = make_class("tapin~", LOOM_METHOD(tapin_new), LOOM_METHOD(tapin_free), sizeof(TapLine),
                          LOOM_METHOD(tapin_dsp), LOOM_METHOD(tapin_assist));
  class_addmethod(tapinClass, LOOM_METHOD(tapin_clear), "clear", 0);
  class_addmethod(tapinClass, LOOM_METHOD(tapin_freeze), "freeze", A_LONG, 0);
}

}  // namespace loom::rt::signal
