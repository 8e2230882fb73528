// Max's arithmetic, comparison and conversion operators (+~, *~, >=~, mtof~ ...), one frame over
// the vector operators' kernel table: each class is a record of that table, and "dsp" adds the
// same aligned, unaligned and per-sample kernels behind the same chain entry as the vector
// operators do.
//
// As in Max, each inlet keeps its own value: a number sent to an inlet without a signal stands
// in for that signal, and an argument sets the right inlet's value. With no signal connected
// at all, the outlet gives the operation on the two values.
#include <atomic>
#include <cmath>
#include <cstddef>

#include "signal_object.h"
#include "signal_objects_internal.h"

namespace loom::rt::signal {
namespace {

using namespace vector_ops;

struct Binary {
  BinaryObject kernel;  // what the kernels read: the value of the inlet without a signal
  float values[2];      // each inlet's value
  long scalarInlet;     // the inlet whose value the kernels read, -1 when none
};
static_assert(offsetof(Binary, kernel) == 0, "the kernels are handed the record itself");

struct Unary {
  t_pxobject ob;
  float value;  // stands in for the input while no signal is connected
};

struct Texts {
  const char *left, *right, *out;
};

t_class *make_operator_class(const char *name, method mnew, long size, method dsp, method assist, method set,
                             method setInt) {
  t_class *c = make_class(name, mnew, LOOM_METHOD(z_dsp_free), size, dsp, assist);
  class_addmethod(c, set, "float", A_FLOAT, 0);
  class_addmethod(c, setInt, "int", A_LONG, 0);
  return c;
}

// How a two-operand class adds its kernels and gives its result while no signal is connected:
// for every class but round~, the frame's kernels of one record.
template <class Op>
struct OneRecord {
  static constexpr long size = sizeof(Binary);
  static void add(Pattern pattern, const float *a, const float *b, float *out, long n, Binary *x) {
    add_binary_kernels<Op>(pattern, a, b, out, n, &x->kernel);
  }
  static float constant(const Binary *, float a, float b) { return finish<Op>(Op::scalar(a, b)); }
  static void setup(Binary *, long, t_atom *) {}  // what the class reads from the arguments too
};

template <class Op, class Kernels = OneRecord<Op>>
struct BinaryClass {
  static inline Texts texts;
  static constexpr int first = Op::swapped ? 1 : 0;

  static void *create(t_symbol *name, long argc, t_atom *argv) {
    auto *x = static_cast<Binary *>(object_alloc(class_findbyname(CLASS_BOX, name)));
    if (!x) return nullptr;
    z_dsp_setup(&x->kernel.ob, 2);
    outlet_new(x, "signal");
    x->values[1] = float(arg_number(&x->kernel.ob.z_ob, plain_args(argc, argv), 0, 0.0, "the operand"));
    x->scalarInlet = -1;
    Kernels::setup(x, argc, argv);
    return x;
  }

  static void set(Binary *x, double value) {
    const long inlet = proxy_getinlet(&x->kernel.ob.z_ob) == 1 ? 1 : 0;
    store_shared(x->values[inlet], float(value));
    if (__atomic_load_n(&x->scalarInlet, __ATOMIC_RELAXED) == inlet)
      store_shared(x->kernel.operand, float(value));
  }
  static void set_int(Binary *x, t_atom_long value) { set(x, double(value)); }

  // w: object, out, n
  static t_int *constant_perform(t_int *w) {
    auto *x = word_ptr<Binary>(w[1]);
    const float a = load_shared(x->values[first]), b = load_shared(x->values[1 - first]);
    const float v = Kernels::constant(x, a, b);
    float *out = word_ptr<float>(w[2]);
    for (t_int i = 0; i < w[3]; ++i) out[i] = v;
    return w + 4;
  }

  // sp: left inlet, right inlet, outlet.
  static void dsp(Binary *x, t_signal **sp, short *count) {
    const long n = sp[0]->s_n;
    float *out = sp[2]->s_vec;
    const bool left = count[0] != 0, right = count[1] != 0;
    if (!left && !right) {
      __atomic_store_n(&x->scalarInlet, -1, __ATOMIC_RELAXED);
      add_perform(constant_perform, x, out, n);
      return;
    }
    if (left && right) {
      __atomic_store_n(&x->scalarInlet, -1, __ATOMIC_RELAXED);
      Kernels::add(Pattern::SignalSignal, sp[first]->s_vec, sp[1 - first]->s_vec, out, n, x);
      return;
    }
    const int withSignal = left ? 0 : 1;
    const int scalar = 1 - withSignal;
    store_shared(x->kernel.operand, load_shared(x->values[scalar]));
    __atomic_store_n(&x->scalarInlet, long(scalar), __ATOMIC_RELAXED);
    const Pattern pattern =
        withSignal == first || Op::commutative ? Pattern::SignalScalar : Pattern::ScalarSignal;
    const float *in = sp[withSignal]->s_vec;
    Kernels::add(pattern, in, in, out, n, x);
  }

  static void assist(Binary *, void *, long which, long index, char *text) {
    assist_from(which, index, text, {texts.left, texts.right}, {texts.out});
  }

  static t_class *make(const char *name, Texts t) {
    texts = t;
    return make_operator_class(name, LOOM_METHOD(create), Kernels::size, LOOM_METHOD(dsp),
                               LOOM_METHOD(assist), LOOM_METHOD(set), LOOM_METHOD(set_int));
  }
};

// round~ rounds to the nearest multiple (@nearest 1, as at first) or toward 0 (@nearest 0), and
// "nearest 0/1" switches from the next vector on without a new chain: the chain holds the
// per-sample kernels of both rounding records, and each vector the object's mode picks one. The
// rounding records round lane by lane in any case, so the packed paths would gain nothing.
struct Rounding {
  Binary binary;
  int nearest;
};

struct RoundModes {
  static constexpr long size = sizeof(Rounding);

  static int mode(const Binary *x) {
    return __atomic_load_n(&reinterpret_cast<const Rounding *>(x)->nearest, __ATOMIC_RELAXED);
  }

  // w: object, then the kernels' own words (first, second, out, count, object), then the
  // kernels toward 0 and to the nearest.
  static t_int *perform(t_int *w) {
    reinterpret_cast<t_perfroutine>(w[7 + mode(word_ptr<Binary>(w[1]))])(w);
    return w + 9;
  }

  static void add(Pattern pattern, const float *a, const float *b, float *out, long n, Binary *x) {
    add_perform(perform, x, a, b, out, n, &x->kernel,
                reinterpret_cast<void *>(binary_kernel_for<RoundTowardZero>(pattern, Path::PerSample)),
                reinterpret_cast<void *>(binary_kernel_for<Round>(pattern, Path::PerSample)));
  }

  static float constant(const Binary *x, float a, float b) {
    return mode(x) ? finish<Round>(Round::scalar(a, b))
                   : finish<RoundTowardZero>(RoundTowardZero::scalar(a, b));
  }

  static void setup(Binary *x, long argc, t_atom *argv) {
    reinterpret_cast<Rounding *>(x)->nearest = attr_number(argc, argv, "@nearest", 1.0) != 0;
  }

  static void set_nearest(Rounding *x, double v) {
    if (!std::isfinite(v)) {
      object_error(&x->binary.kernel.ob.z_ob, "nearest takes 0 or 1, not %g", v);
      return;
    }
    __atomic_store_n(&x->nearest, int(v != 0), __ATOMIC_RELAXED);
  }
};

template <class Op>
struct UnaryClass {
  static inline Texts texts;

  static void *create(t_symbol *name, long argc, t_atom *argv) {
    auto *x = static_cast<Unary *>(object_alloc(class_findbyname(CLASS_BOX, name)));
    if (!x) return nullptr;
    z_dsp_setup(&x->ob, 1);
    outlet_new(x, "signal");
    if (plain_args(argc, argv).argc > 0) object_error(&x->ob.z_ob, "takes no arguments; they are ignored");
    return x;
  }

  static void set(Unary *x, double value) { store_shared(x->value, float(value)); }
  static void set_int(Unary *x, t_atom_long value) { set(x, double(value)); }

  // w: object, out, n
  static t_int *constant_perform(t_int *w) {
    auto *x = word_ptr<Unary>(w[1]);
    const float v = finish<Op>(Op::scalar(load_shared(x->value), unary_parameter<Op>(x)));
    float *out = word_ptr<float>(w[2]);
    for (t_int i = 0; i < w[3]; ++i) out[i] = v;
    return w + 4;
  }

  static void dsp(Unary *x, t_signal **sp, short *count) {
    if (count[0])
      add_unary_kernels<Op>(sp[0]->s_vec, sp[1]->s_vec, sp[0]->s_n, x);
    else
      add_perform(constant_perform, x, sp[1]->s_vec, sp[0]->s_n);
  }

  static void assist(Unary *, void *, long which, long index, char *text) {
    assist_from(which, index, text, {texts.left}, {texts.out});
  }

  static void make(const char *name, Texts t) {
    texts = t;
    make_operator_class(name, LOOM_METHOD(create), sizeof(Unary), LOOM_METHOD(dsp), LOOM_METHOD(assist),
                        LOOM_METHOD(set), LOOM_METHOD(set_int));
  }
};

constexpr Texts kOperands{"(signal/float) Left Operand", "(signal/float) Right Operand", "(signal) Result"};
constexpr Texts kCompare{"(signal/float) Left Operand", "(signal/float) Compared With",
                         "(signal) 1 When True, 0 When False"};

}  // namespace

void register_operator_classes() {
  BinaryClass<Add>::make("+~", kOperands);
  BinaryClass<Sub>::make("-~", kOperands);
  BinaryClass<Mul>::make("*~", kOperands);
  BinaryClass<Quot>::make("/~", kOperands);
  BinaryClass<SubRev>::make("!-~", kOperands);
  BinaryClass<QuotRev>::make("!/~", kOperands);
  BinaryClass<Mod>::make("%~", kOperands);
  BinaryClass<Same>::make("==~", kCompare);
  BinaryClass<Differ>::make("!=~", kCompare);
  BinaryClass<Above>::make(">~", kCompare);
  BinaryClass<Below>::make("<~", kCompare);
  BinaryClass<AboveEq>::make(">=~", kCompare);
  BinaryClass<BelowEq>::make("<=~", kCompare);
  BinaryClass<Smaller>::make("minimum~", kOperands);
  BinaryClass<Larger>::make("maximum~", kOperands);
  // Max's pow~ takes the exponent at the left and the base at the right.
  BinaryClass<Pow>::make("pow~",
                         {"(signal/float) Exponent", "(signal/float) Base", "(signal) Base to the Power"});
  BinaryClass<Log>::make("log~", {"(signal/float) Input", "(signal/float) Base", "(signal) Logarithm"});
  t_class *round = BinaryClass<Round, RoundModes>::make(
      "round~", {"(signal/float) Input, (nearest) 1 to the Nearest, 0 Toward 0",
                 "(signal/float) Round to a Multiple of", "(signal) Rounded Input"});
  class_addmethod(round, LOOM_METHOD(RoundModes::set_nearest), "nearest", A_FLOAT, 0);

  UnaryClass<Magn>::make("abs~", {"(signal/float) Input", nullptr, "(signal) Absolute Value"});
  UnaryClass<Root>::make("sqrt~", {"(signal/float) Input", nullptr, "(signal) Square Root"});
  UnaryClass<Exp>::make("exp~", {"(signal/float) Input", nullptr, "(signal) e to the Power of the Input"});
  UnaryClass<Whole>::make("trunc~", {"(signal/float) Input", nullptr, "(signal) Truncated Input"});
  UnaryClass<Note2Hz>::make("mtof~", {"(signal/float) MIDI Note Number", nullptr, "(signal) Frequency"});
  UnaryClass<Hz2Note>::make("ftom~", {"(signal/float) Frequency", nullptr, "(signal) MIDI Note Number"});
  UnaryClass<Dec2Lin>::make("dbtoa~", {"(signal/float) Decibels", nullptr, "(signal) Amplitude"});
  UnaryClass<Lin2Dec>::make("atodb~", {"(signal/float) Amplitude", nullptr, "(signal) Decibels"});
}

}  // namespace loom::rt::signal
