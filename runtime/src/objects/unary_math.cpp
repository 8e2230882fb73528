// One-inlet conversions, a frame and a table: `mtof`, `ftom`, `dbtoa`, `atodb` send floats,
// `abs` keeps the type it receives. A list is converted element by element.
#include <cmath>
#include <cstring>

#include "objects/control.h"

namespace loom::rt {
namespace {

// Below this an amplitude is taken as silence: atodb sends this floor instead of minus
// infinity, which would poison any arithmetic after it.
constexpr double kSilenceDb = -999.0;

struct UnaryKernel {
  const char *name;
  double (*convert)(double);
  bool keepsInt;
  const char *refuses;      // the message for an input `accepts` turns down
  bool (*accepts)(double);  // null: every input is converted
};

constexpr UnaryKernel kKernels[] = {
    {"mtof", [](double m) { return 440.0 * std::exp2((m - 69.0) / 12.0); }, false, nullptr, nullptr},
    // A frequency of zero or below has no pitch; it is refused with a message.
    {"ftom", [](double f) { return 69.0 + 12.0 * std::log2(f / 440.0); }, false,
     "a frequency must be above 0", [](double f) { return f > 0; }},
    {"dbtoa", [](double db) { return std::pow(10.0, db / 20.0); }, false, nullptr, nullptr},
    {"atodb", [](double a) { return a > 0 ? std::max(20.0 * std::log10(a), kSilenceDb) : kSilenceDb; }, false,
     nullptr, nullptr},
    {"abs", [](double v) { return std::fabs(v); }, true, nullptr, nullptr},
};

struct t_unary {
  t_object u_ob;
  const UnaryKernel *u_kernel;
  void *u_outlet;
};

void *unary_create(t_symbol *name, long, t_atom *) {
  auto *x = static_cast<t_unary *>(control_alloc(name));
  if (!x) return nullptr;
  for (const UnaryKernel &k : kKernels)
    if (std::strcmp(k.name, name->s_name) == 0) x->u_kernel = &k;
  x->u_outlet = outlet_new(x, nullptr);
  return x;
}

bool unary_convert(t_unary *x, const t_atom &in, t_atom &out) {
  const UnaryKernel &k = *x->u_kernel;
  double v = atom_getfloat(&in);
  if (k.accepts && !k.accepts(v)) {
    object_error(&x->u_ob, "%s", k.refuses);
    return false;
  }
  if (k.keepsInt && in.a_type == A_LONG) {
    int64_t n = in.a_w.w_long;
    out = long_atom(static_cast<t_atom_long>(static_cast<uint32_t>(n < 0 ? -n : n)));
  } else {
    out = float_atom(k.convert(v));
  }
  return true;
}

void unary_list(t_unary *x, t_symbol *, long argc, t_atom *argv) {
  std::vector<t_atom> out;
  for (long i = 0; i < argc; ++i) {
    t_atom a;
    if (!is_number(argv[i]) || !unary_convert(x, argv[i], a)) return;
    out.push_back(a);
  }
  outlet_atoms(x->u_outlet, out);
}

void unary_setup(t_class *c) { add_numbers_as_list<t_unary, unary_list>(c); }

}  // namespace

void register_unary_math_classes() {
  for (const UnaryKernel &k : kKernels)
    register_control_class({k.name}, LOOM_METHOD(unary_create), nullptr, sizeof(t_unary), unary_setup,
                           {{"(int/float/list) Input"}, {"(int/float/list) Converted Output"}});
}

}  // namespace loom::rt
