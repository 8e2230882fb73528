// The frame of every vector operator. Each module compiles this file with one record of the
// kernel table (LOOM_VECTOR_OP, see vector_ops.h) and its class name (LOOM_VECTOR_CLASS), both
// set by vector/CMakeLists.txt, and registers exactly that one class.
//
// "dsp" picks the operand pattern and the path once per chain build and adds the kernel behind
// the vector chain entry, which sets the denormal modes on the audio thread first.
#include <cmath>
#include <cstdio>
#include <type_traits>

#include "vector_entry.h"
#include "vector_kernels.h"

#if !defined(LOOM_VECTOR_OP) || !defined(LOOM_VECTOR_CLASS)
#error "vector_frame.cpp is built per member: define LOOM_VECTOR_OP and LOOM_VECTOR_CLASS"
#endif

namespace {

using namespace vector_ops;
using Op = vector_ops::LOOM_VECTOR_OP;
constexpr const char *kClassName = LOOM_VECTOR_CLASS;

t_class *s_class;

void post_misaligned(t_object *x) {
  object_post(x, "handed a misaligned signal vector - update to Max 5.1.3 or later");
}

void copy_assist(char *text, const char *what) { std::snprintf(text, ASSIST_STRING_MAX, "%s", what); }

// ---- two operands ---------------------------------------------------------------------------

template <class O>
struct BinaryFrame {
  static void *create(double operand) {
    auto *x = static_cast<BinaryObject *>(object_alloc(s_class));
    if (!x) return nullptr;
    z_dsp_setup(&x->ob, 2);
    outlet_new(x, "signal");
    x->operand = float(operand);
    return x;
  }

  // Either inlet: the inlets are not told apart; the value stands in for whichever operand has
  // no signal.
  static void set_float(BinaryObject *x, double value) { store_shared(x->operand, float(value)); }
  static void set_int(BinaryObject *x, t_atom_long value) { store_shared(x->operand, float(value)); }

  // sp: left inlet, right inlet, outlet. A single signal is the first operand unless it is in
  // the second operand's inlet of a member that is not commutative.
  static void dsp(BinaryObject *x, t_signal **sp, short *count) {
    const long n = sp[0]->s_n;
    const int first = O::swapped ? 1 : 0;
    const int second = 1 - first;
    const bool has_first = count[first] != 0, has_second = count[second] != 0;
    if (!has_first && !has_second) return;

    Pattern pattern;
    const float *a, *b;
    if (has_first && has_second) {
      pattern = Pattern::SignalSignal;
      a = sp[first]->s_vec;
      b = sp[second]->s_vec;
    } else if (has_first || O::commutative) {
      pattern = Pattern::SignalScalar;
      a = b = sp[has_first ? first : second]->s_vec;
    } else {
      pattern = Pattern::ScalarSignal;
      a = b = sp[second]->s_vec;
    }
    if (add_binary_kernels<O>(pattern, a, b, sp[2]->s_vec, n, x) == Path::Unaligned)
      post_misaligned(&x->ob.z_ob);
  }

  static void assist(BinaryObject *, void *, long which, long index, char *text) {
    if (which == ASSIST_OUTLET) {
      if (index == 0) copy_assist(text, "(signal) Out");
    } else if (index == 0) {
      copy_assist(text, "(signal, float) In 1");
    } else if (index == 1) {
      copy_assist(text, "(signal, float) In 2");
    }
  }

  static t_class *make() {
    t_class *c = class_new(kClassName, LOOM_METHOD(create), LOOM_METHOD(z_dsp_free), sizeof(BinaryObject),
                           nullptr, A_DEFFLOAT, 0);
    class_addmethod(c, LOOM_METHOD(set_float), "float", A_FLOAT, 0);
    class_addmethod(c, LOOM_METHOD(set_int), "int", A_LONG, 0);
    class_addmethod(c, LOOM_METHOD(dsp), "dsp", A_CANT, 0);
    class_addmethod(c, LOOM_METHOD(assist), "assist", A_CANT, 0);
    return c;
  }
};

// ---- one operand ----------------------------------------------------------------------------

template <class O>
struct UnaryFrame {
  using Record = std::conditional_t<O::has_base, LnObject, UnaryObject>;

  static void *create() {
    auto *x = static_cast<UnaryObject *>(object_alloc(s_class));
    if (!x) return nullptr;
    z_dsp_setup(&x->ob, 1);
    outlet_new(x, "signal");
    return x;
  }

  // sp: inlet, outlet. There is no connection test: an unconnected inlet reads zeros.
  static void dsp(Record *x, t_signal **sp, short *) {
    const Path path = add_unary_kernels<O>(sp[0]->s_vec, sp[1]->s_vec, sp[0]->s_n, x);
    // qln~ takes the unaligned kernels without a word.
    if (path == Path::Unaligned && !O::has_base) post_misaligned(&x->ob.z_ob);
  }

  static void assist(Record *, void *, long which, long, char *text) {
    copy_assist(text, which == ASSIST_OUTLET ? "(signal) Out" : "(signal) In");
  }

  static t_class *make() {
    t_class *c;
    if constexpr (O::has_base) {
      c = class_new(kClassName, LOOM_METHOD(ln_create), LOOM_METHOD(ln_free), sizeof(LnObject), nullptr,
                    A_DEFFLOAT, 0);
      class_addmethod(c, LOOM_METHOD(ln_float), "float", A_FLOAT, 0);
      class_addmethod(c, LOOM_METHOD(ln_int), "int", A_LONG, 0);
    } else {
      c = class_new(kClassName, LOOM_METHOD(create), LOOM_METHOD(z_dsp_free), sizeof(UnaryObject), nullptr,
                    0);
    }
    class_addmethod(c, LOOM_METHOD(dsp), "dsp", A_CANT, 0);
    class_addmethod(c, LOOM_METHOD(assist), "assist", A_CANT, 0);
    return c;
  }

  // qln~: the base of the logarithm. 0 selects the natural logarithm, at creation and later
  // alike; bases without a logarithm (1, negative, NaN) are refused and the multiplier kept.
  static bool ln_multiplier(LnObject *x, double base, float *multiplier) {
    if (base == 0.0) {
      *multiplier = 1.0f;
      return true;
    }
    if (!(base > 0.0) || base == 1.0) {
      object_error(&x->ob.z_ob, "no logarithm to base %g - the base must be above 0 and not 1 (0: natural)",
                   base);
      return false;
    }
    *multiplier = float(1.0 / std::log(base));
    return true;
  }

  static void *ln_create(double base) {
    auto *x = static_cast<LnObject *>(object_alloc(s_class));
    if (!x) return nullptr;
    x->proxy = proxy_new(x, 1, &x->proxy_inlet);
    z_dsp_setup(&x->ob, 1);
    outlet_new(x, "signal");
    x->multiplier = 1.0f;
    ln_multiplier(x, base, &x->multiplier);
    return x;
  }

  // The proxy is released with the object rather than left to the runtime.
  static void ln_free(LnObject *x) {
    z_dsp_free(&x->ob);
    if (x->proxy) object_free(x->proxy);
  }

  static void ln_float(LnObject *x, double base) {
    float multiplier;
    if (ln_multiplier(x, base, &multiplier)) store_shared(x->multiplier, multiplier);
  }
  static void ln_int(LnObject *x, t_atom_long base) { ln_float(x, double(base)); }
};

template <class O>
t_class *make_class() {
  if constexpr (O::operands == 2)
    return BinaryFrame<O>::make();
  else
    return UnaryFrame<O>::make();
}

}  // namespace

LOOM_MODULE_MAIN {
  t_class *c = make_class<Op>();
  class_dspinit(c);
  class_register(CLASS_BOX, c);
  s_class = c;
  post("%s - using vector version by Quillon", kClassName);
  return 0;
}
