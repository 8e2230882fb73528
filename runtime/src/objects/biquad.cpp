// biquad~ A0 A1 A2 B1 B2: the two-pole two-zero filter
//   y[n] = a0 x[n] + a1 x[n-1] + a2 x[n-2] - b1 y[n-1] - b2 y[n-2]
// with Max's coefficient order, at the five right inlets (signals or numbers) or as a "list" of
// five at the left. Double precision inside; "clear" empties the state. A NaN or infinity in
// the input leaves NaN in the output until the vector's end, then the state is cleared.
#include <algorithm>
#include <cmath>

#include "signal_object.h"
#include "signal_objects_internal.h"

namespace loom::rt::signal {
namespace {

struct Biquad {
  t_pxobject ob;
  int flag;                // spin flag over `coefficients`
  int serial, seen;        // bumped per change; the last change the perform routine took
  double coefficients[5];  // set by messages
  double c[5];             // what the perform routine uses
  double x1, x2, y1, y2;
  int clear;  // "clear" asks for the state to be emptied
};

t_class *biquadClass = nullptr;

void set_coefficient(Biquad *x, long index, double value) {
  spin_hold(x->flag);
  x->coefficients[index] = value;
  __atomic_add_fetch(&x->serial, 1, __ATOMIC_RELEASE);
  spin_release(x->flag);
}

void *biquad_new(t_symbol *, long argc, t_atom *argv) {
  auto *x = static_cast<Biquad *>(object_alloc(biquadClass));
  if (!x) return nullptr;
  z_dsp_setup(&x->ob, 6);
  outlet_new(x, "signal");
  const Args args = plain_args(argc, argv);
  static const char *const names[5] = {"a0", "a1", "a2", "b1", "b2"};
  for (long k = 0; k < 5; ++k) x->coefficients[k] = x->c[k] = arg_number(&x->ob.z_ob, args, k, 0.0, names[k]);
  return x;
}

void biquad_float(Biquad *x, double v) {
  const long inlet = proxy_getinlet(&x->ob.z_ob);
  if (inlet < 1 || inlet > 5) return;
  if (!std::isfinite(v)) {
    object_error(&x->ob.z_ob, "inlet %ld takes a finite number, not %g", inlet, v);
    return;
  }
  set_coefficient(x, inlet - 1, v);
}
void biquad_int(Biquad *x, t_atom_long v) { biquad_float(x, double(v)); }

void biquad_list(Biquad *x, t_symbol *, long argc, t_atom *argv) {
  if (argc != 5) {
    object_error(&x->ob.z_ob, "a list needs the five coefficients a0 a1 a2 b1 b2, not %ld numbers", argc);
    return;
  }
  for (long k = 0; k < 5; ++k)
    if (!std::isfinite(atom_getfloat(argv + k))) {
      object_error(&x->ob.z_ob, "the coefficients must be finite numbers, not %g", atom_getfloat(argv + k));
      return;
    }
  spin_hold(x->flag);
  for (long k = 0; k < 5; ++k) x->coefficients[k] = atom_getfloat(argv + k);
  __atomic_add_fetch(&x->serial, 1, __ATOMIC_RELEASE);
  spin_release(x->flag);
}

void biquad_clear(Biquad *x) { __atomic_store_n(&x->clear, 1, __ATOMIC_RELAXED); }

// The coefficients and state at the start of a vector.
void take_changes(Biquad *x) {
  if (__atomic_load_n(&x->serial, __ATOMIC_ACQUIRE) != x->seen && spin_try(x->flag)) {
    x->seen = __atomic_load_n(&x->serial, __ATOMIC_ACQUIRE);
    std::copy(x->coefficients, x->coefficients + 5, x->c);
    spin_release(x->flag);
  }
  if (__atomic_exchange_n(&x->clear, 0, __ATOMIC_RELAXED)) x->x1 = x->x2 = x->y1 = x->y2 = 0;
}

// w: object, in, out, n, then for Signals the five coefficient vectors and which of them are
// connected.
template <bool Signals>
t_int *biquad_perform(t_int *w) {
  auto *x = word_ptr<Biquad>(w[1]);
  const float *in = word_ptr<float>(w[2]);
  float *out = word_ptr<float>(w[3]);
  const t_int n = w[4];
  take_changes(x);
  double x1 = x->x1, x2 = x->x2, y1 = x->y1, y2 = x->y2;
  if constexpr (Signals) {
    const t_int connected = w[10];
    const float *cv[5];
    for (int k = 0; k < 5; ++k) cv[k] = word_ptr<float>(w[5 + k]);
    for (t_int i = 0; i < n; ++i) {
      double c[5];
      // A NaN or infinite coefficient counts as 0 for its sample.
      for (int k = 0; k < 5; ++k) c[k] = (connected >> k) & 1 ? finite_or_zero(cv[k][i]) : x->c[k];
      const double x0 = in[i];
      const double y0 = (c[0] * x0 + c[1] * x1 + c[2] * x2 - c[4] * y2) - c[3] * y1;
      x2 = x1;
      x1 = x0;
      out[i] = flush_output(y0);
      y2 = y1;
      y1 = y0;
    }
  } else {
    const double a0 = x->c[0], a1 = x->c[1], a2 = x->c[2], b1 = x->c[3], b2 = x->c[4];
    for (t_int i = 0; i < n; ++i) {
      const double x0 = in[i];
      // Only the last product waits for the sample before: the rest runs alongside.
      const double y0 = (a0 * x0 + a1 * x1 + a2 * x2 - b2 * y2) - b1 * y1;
      x2 = x1;
      x1 = x0;
      out[i] = flush_output(y0);
      y2 = y1;
      y1 = y0;
    }
  }
  x->x1 = settle(x1);
  x->x2 = settle(x2);
  x->y1 = settle(y1);
  x->y2 = settle(y2);
  return w + (Signals ? 11 : 5);
}

// sp: input, the five coefficient inlets, outlet
void biquad_dsp(Biquad *x, t_signal **sp, short *count) {
  t_int connected = 0;
  for (int k = 0; k < 5; ++k)
    if (count[1 + k]) connected |= t_int(1) << k;
  if (connected)
    add_perform(biquad_perform<true>, x, sp[0]->s_vec, sp[6]->s_vec, sp[0]->s_n, sp[1]->s_vec, sp[2]->s_vec,
                sp[3]->s_vec, sp[4]->s_vec, sp[5]->s_vec, long(connected));
  else
    add_perform(biquad_perform<false>, x, sp[0]->s_vec, sp[6]->s_vec, sp[0]->s_n);
}

void biquad_assist(Biquad *, void *, long which, long index, char *text) {
  assist_from(which, index, text,
              {"(signal) Input, (list) a0 a1 a2 b1 b2", "(signal/float) a0", "(signal/float) a1",
               "(signal/float) a2", "(signal/float) b1", "(signal/float) b2"},
              {"(signal) Filtered Output"});
}

}  // namespace

void register_biquad_class() {
  biquadClass = make_class("biquad~", LOOM_METHOD(biquad_new), LOOM_METHOD(z_dsp_free), sizeof(Biquad),
                           LOOM_METHOD(biquad_dsp), LOOM_METHOD(biquad_assist));
  class_addmethod(biquadClass, LOOM_METHOD(biquad_float), "float", A_FLOAT, 0);
  class_addmethod(biquadClass, LOOM_METHOD(biquad_int), "int", A_LONG, 0);
  class_addmethod(biquadClass, LOOM_METHOD(biquad_list), "list", A_GIMME, 0);
  class_addmethod(biquadClass, LOOM_METHOD(biquad_clear), "clear", 0);
}

}  // namespace loom::rt::signal
