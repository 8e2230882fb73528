// Number boxes, `number` (ints) and `flonum` (floats), headless: a number is clipped to the
// box's minimum and maximum, kept and sent; a bang sends the kept number; "set" keeps one
// without sending; "minimum" and "maximum" (or "min" and "max") change the limits, and alone
// remove them. "format" (0 decimal, 1 hex, 2 roman, 3 binary, 4 octal, 5 MIDI note, 6 MIDI
// note with middle C as C4) changes only how the box shows its number, never the number it
// sends, so headless it is only checked. The box starts at its saved initial value (sent
// when the patch has loaded), or 0 held within its limits. The right outlet exists for the
// patch's cords; headless, nothing is typed into the box, so it never sends.
#include <cmath>
#include <limits>
#include <tuple>

#include "objects/control.h"
#include "objects/preset_state.h"

namespace loom::rt {
namespace {

struct t_number {
  t_object n_ob;
  long n_float;
  double n_value, n_min, n_max;
  long n_initial;  // whether it has a saved initial value
  void *n_out;
};

double number_clip(const t_number *x, double v) {
  if (!x->n_float) v = double(loom_float_to_long(v));
  if (std::isnan(v)) v = 0;
  return std::clamp(v, x->n_min, std::max(x->n_min, x->n_max));
}

void number_set(t_number *x, double v) { x->n_value = number_clip(x, v); }

constexpr long kFormats = 7;
constexpr double kUnlimited = std::numeric_limits<double>::infinity();

void number_format(t_number *x, t_atom_long format) {
  if (format < 0 || format >= kFormats)
    object_error(&x->n_ob, "format: 0 to %ld, not %ld", kFormats - 1, static_cast<long>(format));
}

// A new limit, or none (`unlimited`) when the message has no number. A limit that is not
// finite is refused: NaN clips nothing sensibly, and an infinite one is no limit or a box
// stuck at infinity.
void number_limit(t_number *x, double *limit, double unlimited, long argc, const t_atom *argv,
                  const char *what) {
  if (!finite_numbers(std::min(argc, 1L), argv)) {
    object_error(&x->n_ob, "%s: needs a finite number, or nothing for no limit", what);
    return;
  }
  *limit = argc > 0 ? atom_getfloat(argv) : unlimited;
  number_set(x, x->n_value);
}

void number_minimum(t_number *x, t_symbol *s, long argc, t_atom *argv) {
  number_limit(x, &x->n_min, -kUnlimited, argc, argv, s->s_name);
}

void number_maximum(t_number *x, t_symbol *s, long argc, t_atom *argv) {
  number_limit(x, &x->n_max, kUnlimited, argc, argv, s->s_name);
}

void *number_create(t_symbol *classname, long argc, t_atom *argv) {
  auto *x = static_cast<t_number *>(control_alloc(classname));
  if (!x) return nullptr;
  CreationArgs args(argc, argv);
  x->n_float = classname == gensym("flonum");
  x->n_min = -kUnlimited;
  x->n_max = kUnlimited;
  // A saved limit is read as the message is: one beyond the floats atoms hold is refused.
  for (auto [name, limit, unlimited] :
       {std::tuple{"minimum", &x->n_min, -kUnlimited}, std::tuple{"maximum", &x->n_max, kUnlimited}}) {
    const std::vector<t_atom> *saved = args.find(name);
    if (saved && !saved->empty() && is_number((*saved)[0]))
      number_limit(x, limit, unlimited, 1, saved->data(), name);
  }
  if (args.find("format")) number_format(x, loom_float_to_long(args.number("format", -1)));
  double initial = 0;
  if (args.initial(&initial)) {
    number_set(x, initial);
    x->n_initial = 1;
  }
  outlet_new(x, nullptr);
  x->n_out = outlet_new(x, nullptr);
  return x;
}

void number_bang(t_number *x) {
  if (x->n_float)
    outlet_float(x->n_out, x->n_value);
  else
    outlet_int(x->n_out, loom_float_to_long(x->n_value));
}

void number_loadbang(t_number *x) {
  if (x->n_initial) number_bang(x);
}

void number_float(t_number *x, double v) {
  number_set(x, v);
  number_bang(x);
}

void number_int(t_number *x, t_atom_long n) { number_float(x, double(n)); }

void number_list(t_number *x, t_symbol *, long argc, t_atom *argv) {
  if (argc > 0 && is_number(argv[0])) number_float(x, atom_getfloat(argv));
}

void number_preset(t_number *x, PresetState *s) {
  if (x->n_float)
    s->answer("float", {float_atom(x->n_value)});
  else
    s->answer("int", {long_atom(loom_float_to_long(x->n_value))});
}

void number_setup(t_class *c) {
  class_addmethod(c, LOOM_METHOD(number_bang), "bang", 0);
  class_addmethod(c, LOOM_METHOD(number_loadbang), "loadbang", A_CANT, 0);
  class_addmethod(c, LOOM_METHOD(number_int), "int", A_LONG, 0);
  class_addmethod(c, LOOM_METHOD(number_float), "float", A_FLOAT, 0);
  class_addmethod(c, LOOM_METHOD(number_list), "list", A_GIMME, 0);
  class_addmethod(c, LOOM_METHOD(number_set), "set", A_FLOAT, 0);
  for (const char *name : {"minimum", "min"})
    class_addmethod(c, LOOM_METHOD(number_minimum), name, A_GIMME, 0);
  for (const char *name : {"maximum", "max"})
    class_addmethod(c, LOOM_METHOD(number_maximum), name, A_GIMME, 0);
  class_addmethod(c, LOOM_METHOD(number_format), "format", A_LONG, 0);
  add_preset_state(c, LOOM_METHOD(number_preset));
}

}  // namespace

void register_number_classes() {
  register_control_class(
      {"number", "flonum"}, LOOM_METHOD(number_create), nullptr, sizeof(t_number), number_setup,
      {{"(int/float) Set and Output, (bang) Output"}, {"(int/float) Value", "Not Sent Headless"}});
}

}  // namespace loom::rt
