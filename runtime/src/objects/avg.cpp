// avg~: "bang" sends the average absolute value of the signal since the last bang (0 when no
// sample came in between).
#include <cmath>

#include "signal_object.h"
#include "signal_objects_internal.h"

namespace loom::rt::signal {
namespace {

struct Avg {
  t_pxobject ob;
  int flag;                         // over `sum` and `count`
  double sum, count;                // taken by "bang"
  double pendingSum, pendingCount;  // audio side, while the flag was busy
  void *out;
};

t_class *avgClass = nullptr;

void *avg_new(t_symbol *, long argc, t_atom *argv) {
  auto *x = static_cast<Avg *>(object_alloc(avgClass));
  if (!x) return nullptr;
  z_dsp_setup(&x->ob, 1);
  x->out = floatout(x);
  if (plain_args(argc, argv).argc > 0) object_error(&x->ob.z_ob, "takes no arguments; they are ignored");
  return x;
}

void avg_bang(Avg *x) {
  spin_hold(x->flag);
  const double sum = x->sum, count = x->count;
  x->sum = x->count = 0;
  spin_release(x->flag);
  outlet_float(x->out, count > 0 ? sum / count : 0.0);
}

// w: object, in, n
t_int *avg_perform(t_int *w) {
  auto *x = word_ptr<Avg>(w[1]);
  const float *in = word_ptr<float>(w[2]);
  double sum = 0;
  for (t_int i = 0; i < w[3]; ++i) sum += std::fabs(in[i]);
  x->pendingSum += sum;
  x->pendingCount += double(w[3]);
  if (spin_try(x->flag)) {
    x->sum += x->pendingSum;
    x->count += x->pendingCount;
    spin_release(x->flag);
    x->pendingSum = x->pendingCount = 0;
  }
  return w + 4;
}

void avg_dsp(Avg *x, t_signal **sp, short *) { add_perform(avg_perform, x, sp[0]->s_vec, sp[0]->s_n); }

void avg_assist(Avg *, void *, long which, long index, char *text) {
  assist_from(which, index, text, {"(signal) Input, (bang) Report the Average"},
              {"(float) Average Absolute Value"});
}

}  // namespace

void register_avg_class() {
  avgClass = make_class("avg~", LOOM_METHOD(avg_new), LOOM_METHOD(z_dsp_free), sizeof(Avg),
                        LOOM_METHOD(avg_dsp), LOOM_METHOD(avg_assist));
  class_addmethod(avgClass, LOOM_METHOD(avg_bang), "bang", 0);
}

}  // namespace loom::rt::signal
