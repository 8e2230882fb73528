// edge~: a bang from the left outlet when the signal goes from 0 to anything else, from the
// right outlet when it goes back to 0, sent on the scheduler context after the vector.
#include "signal_object.h"
#include "signal_objects_internal.h"

namespace loom::rt::signal {
namespace {

struct Edge {
  t_pxobject ob;
  float last;
  int rises, falls;  // counted by the perform routine, sent by the clock
  void *up, *down;
  t_clock *clock;
};

t_class *edgeClass = nullptr;

void edge_send(Edge *x) {
  const int falls = __atomic_exchange_n(&x->falls, 0, __ATOMIC_RELAXED);
  const int rises = __atomic_exchange_n(&x->rises, 0, __ATOMIC_RELAXED);
  for (int i = 0; i < falls; ++i) outlet_bang(x->down);
  for (int i = 0; i < rises; ++i) outlet_bang(x->up);
}

void *edge_new(t_symbol *, long argc, t_atom *argv) {
  auto *x = static_cast<Edge *>(object_alloc(edgeClass));
  if (!x) return nullptr;
  z_dsp_setup(&x->ob, 1);
  x->down = bangout(x);
  x->up = bangout(x);
  x->clock = clock_new(x, LOOM_METHOD(edge_send));
  if (plain_args(argc, argv).argc > 0) object_error(&x->ob.z_ob, "takes no arguments; they are ignored");
  return x;
}

void edge_free(Edge *x) {
  z_dsp_free(&x->ob);
  if (x->clock) object_free(x->clock);
}

// w: object, in, n
t_int *edge_perform(t_int *w) {
  auto *x = word_ptr<Edge>(w[1]);
  const float *in = word_ptr<float>(w[2]);
  int rises = 0, falls = 0;
  float last = x->last;
  for (t_int i = 0; i < w[3]; ++i) {
    rises += last == 0 && in[i] != 0;
    falls += last != 0 && in[i] == 0;
    last = in[i];
  }
  x->last = last;
  if (rises || falls) {
    __atomic_add_fetch(&x->rises, rises, __ATOMIC_RELAXED);
    __atomic_add_fetch(&x->falls, falls, __ATOMIC_RELAXED);
    clock_delay(x->clock, 0);  // as line~ asks for its bang: a clock set to now
  }
  return w + 4;
}

void edge_dsp(Edge *x, t_signal **sp, short *) { add_perform(edge_perform, x, sp[0]->s_vec, sp[0]->s_n); }

void edge_assist(Edge *, void *, long which, long index, char *text) {
  assist_from(which, index, text, {"(signal) Input"},
              {"(bang) From 0 to Non-Zero", "(bang) From Non-Zero to 0"});
}

}  // namespace

void register_edge_class() {
  edgeClass = make_class("edge~", LOOM_METHOD(edge_new), LOOM_METHOD(edge_free), sizeof(Edge),
                         LOOM_METHOD(edge_dsp), LOOM_METHOD(edge_assist));
}

}  // namespace loom::rt::signal
