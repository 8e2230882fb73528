// The two-operand operators `+ - * / % !- !/ == != > < >= <= && || & | << >>`: one frame and a
// table of kernels. The left inlet is hot, the right one stores; the argument sets the right
// operand and, when it is a float, makes the object compute and send floats (comparisons and
// logical operators send 0 or 1 either way). In int mode every input is truncated first, as in
// Max. A list at the left inlet sets both operands. Division or remainder by zero gives 0
// rather than an error or infinity, so a ramp through zero never stops the patch.
#include <cmath>
#include <cstring>

#include "objects/control.h"

namespace loom::rt {
namespace {

enum class Result { Arithmetic, Truth, Bits };

struct OperatorKernel {
  const char *name;
  Result result;
  double (*real)(double a, double b);        // null for the bitwise operators
  int64_t (*integer)(int64_t a, int64_t b);  // on 32-bit operands; wraps to 32 bits
};

int64_t shift_count(int64_t b) { return b < 0 ? -1 : b; }

constexpr OperatorKernel kKernels[] = {
    {"+", Result::Arithmetic, [](double a, double b) { return a + b; },
     [](int64_t a, int64_t b) { return a + b; }},
    {"-", Result::Arithmetic, [](double a, double b) { return a - b; },
     [](int64_t a, int64_t b) { return a - b; }},
    {"*", Result::Arithmetic, [](double a, double b) { return a * b; },
     [](int64_t a, int64_t b) { return a * b; }},
    {"/", Result::Arithmetic, [](double a, double b) { return b == 0 ? 0.0 : a / b; },
     [](int64_t a, int64_t b) { return b == 0 ? 0 : a / b; }},
    {"%", Result::Arithmetic, [](double a, double b) { return b == 0 ? 0.0 : std::fmod(a, b); },
     [](int64_t a, int64_t b) { return b == 0 ? 0 : a % b; }},
    {"!-", Result::Arithmetic, [](double a, double b) { return b - a; },
     [](int64_t a, int64_t b) { return b - a; }},
    {"!/", Result::Arithmetic, [](double a, double b) { return a == 0 ? 0.0 : b / a; },
     [](int64_t a, int64_t b) { return a == 0 ? 0 : b / a; }},
    {"==", Result::Truth, [](double a, double b) { return double(a == b); },
     [](int64_t a, int64_t b) { return int64_t(a == b); }},
    {"!=", Result::Truth, [](double a, double b) { return double(a != b); },
     [](int64_t a, int64_t b) { return int64_t(a != b); }},
    {">", Result::Truth, [](double a, double b) { return double(a > b); },
     [](int64_t a, int64_t b) { return int64_t(a > b); }},
    {"<", Result::Truth, [](double a, double b) { return double(a < b); },
     [](int64_t a, int64_t b) { return int64_t(a < b); }},
    {">=", Result::Truth, [](double a, double b) { return double(a >= b); },
     [](int64_t a, int64_t b) { return int64_t(a >= b); }},
    {"<=", Result::Truth, [](double a, double b) { return double(a <= b); },
     [](int64_t a, int64_t b) { return int64_t(a <= b); }},
    {"&&", Result::Truth, [](double a, double b) { return double(a != 0 && b != 0); },
     [](int64_t a, int64_t b) { return int64_t(a != 0 && b != 0); }},
    {"||", Result::Truth, [](double a, double b) { return double(a != 0 || b != 0); },
     [](int64_t a, int64_t b) { return int64_t(a != 0 || b != 0); }},
    {"&", Result::Bits, nullptr, [](int64_t a, int64_t b) { return a & b; }},
    {"|", Result::Bits, nullptr, [](int64_t a, int64_t b) { return a | b; }},
    // Shifts by a negative count or by 32 or more give 0 (or -1 for a negative number
    // shifted right), never an undefined shift.
    {"<<", Result::Bits, nullptr,
     [](int64_t a, int64_t b) { return shift_count(b) < 0 || b > 31 ? 0 : int64_t(uint32_t(a) << b); }},
    {">>", Result::Bits, nullptr,
     [](int64_t a, int64_t b) { return shift_count(b) < 0 ? 0
                                       : b > 31           ? (a < 0 ? -1 : 0)
                                                          : a >> b; }},
};

struct t_operator {
  t_object o_ob;
  const OperatorKernel *o_kernel;
  long o_float;  // float mode: operands kept and results sent as floats
  double o_left, o_right;
  void *o_outlet;
  void *o_proxy;
  long o_inlet;
};

const OperatorKernel *kernel_named(t_symbol *name) {
  for (const OperatorKernel &k : kKernels)
    if (std::strcmp(k.name, name->s_name) == 0) return &k;
  return nullptr;
}

double operand(const t_operator *x, double v) { return x->o_float ? v : double(loom_float_to_long(v)); }

void *operator_create(t_symbol *name, long argc, t_atom *argv) {
  auto *x = static_cast<t_operator *>(control_alloc(name));
  if (!x) return nullptr;
  x->o_kernel = kernel_named(name);
  if (argc > 0 && argv[0].a_type == A_FLOAT && x->o_kernel->real) x->o_float = 1;
  if (argc > 0) x->o_right = operand(x, atom_getfloat(argv));
  x->o_proxy = proxy_new(x, 1, &x->o_inlet);
  x->o_outlet = outlet_new(x, nullptr);
  return x;
}

void operator_free(t_operator *x) { object_free(x->o_proxy); }

void operator_output(t_operator *x) {
  const OperatorKernel &k = *x->o_kernel;
  if (x->o_float) {
    double r = k.real(x->o_left, x->o_right);
    if (k.result == Result::Truth)
      outlet_int(x->o_outlet, r != 0);
    else
      outlet_float(x->o_outlet, r);
    return;
  }
  auto a = static_cast<int64_t>(x->o_left), b = static_cast<int64_t>(x->o_right);
  outlet_int(x->o_outlet, static_cast<t_atom_long>(static_cast<uint32_t>(k.integer(a, b))));
}

void operator_number(t_operator *x, double v) {
  if (proxy_getinlet(&x->o_ob) == 1) {
    x->o_right = operand(x, v);
    return;
  }
  x->o_left = operand(x, v);
  operator_output(x);
}

void operator_int(t_operator *x, t_atom_long n) { operator_number(x, double(n)); }
void operator_float(t_operator *x, double f) { operator_number(x, f); }

void operator_bang(t_operator *x) {
  if (proxy_getinlet(&x->o_ob) == 0) operator_output(x);
}

void operator_list(t_operator *x, t_symbol *, long argc, t_atom *argv) {
  if (argc >= 2 && is_number(argv[1]) && proxy_getinlet(&x->o_ob) == 0)
    x->o_right = operand(x, atom_getfloat(&argv[1]));
  if (argc >= 1 && is_number(argv[0])) operator_number(x, atom_getfloat(&argv[0]));
}

void operator_set(t_operator *x, double v) { x->o_left = operand(x, v); }

void operator_setup(t_class *c) {
  class_addmethod(c, LOOM_METHOD(operator_bang), "bang", 0);
  class_addmethod(c, LOOM_METHOD(operator_int), "int", A_LONG, 0);
  class_addmethod(c, LOOM_METHOD(operator_float), "float", A_FLOAT, 0);
  class_addmethod(c, LOOM_METHOD(operator_list), "list", A_GIMME, 0);
  class_addmethod(c, LOOM_METHOD(operator_set), "set", A_FLOAT, 0);
}

}  // namespace

void register_operator_classes() {
  for (const OperatorKernel &k : kKernels)
    register_control_class(
        {k.name}, LOOM_METHOD(operator_create), LOOM_METHOD(operator_free), sizeof(t_operator),
        operator_setup,
        {{"(int/float/list) Left Operand, Output", "(int/float) Right Operand"}, {"(int/float) Result"}});
}

}  // namespace loom::rt
