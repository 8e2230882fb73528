// `radiogroup`, headless, in its radio mode: "itemcount" buttons (2 by default); a number
// chooses one (clipped to the buttons) and sends its index, a bang sends it again, "set"
// chooses without sending. Its check-box mode ("mode" 1) sends the list of every button's
// state instead, a number there flipping that one button. It starts from its saved initial
// value, sent when the patch has loaded, or with the first button (none checked).
#include "objects/control.h"

namespace loom::rt {
namespace {

constexpr long kMostItems = 1024;

struct t_radiogroup {
  t_object r_ob;
  long r_count, r_checkboxes, r_initial;
  t_atom_long r_chosen;
  std::vector<t_atom_long> *r_checked;
  void *r_out;
};

void *radiogroup_create(t_symbol *classname, long argc, t_atom *argv) {
  auto *x = static_cast<t_radiogroup *>(control_alloc(classname));
  if (!x) return nullptr;
  CreationArgs args(argc, argv);
  x->r_count = std::clamp<long>(loom_float_to_long(args.number("itemcount", 2)), 1, kMostItems);
  x->r_checkboxes = args.number("mode", 0) != 0;
  x->r_checked = new std::vector<t_atom_long>(x->r_count, 0);
  double initial = 0;
  if (args.initial(&initial) && !x->r_checkboxes) {
    x->r_chosen = std::clamp<long>(loom_float_to_long(initial), 0, x->r_count - 1);
    x->r_initial = 1;
  }
  x->r_out = outlet_new(x, nullptr);
  return x;
}

void radiogroup_free(t_radiogroup *x) { delete x->r_checked; }

void radiogroup_bang(t_radiogroup *x) {
  if (!x->r_checkboxes) {
    outlet_int(x->r_out, x->r_chosen);
    return;
  }
  std::vector<t_atom> out;
  for (t_atom_long v : *x->r_checked) out.push_back(long_atom(v));
  outlet_atoms(x->r_out, out);
}

void radiogroup_set(t_radiogroup *x, t_atom_long n) {
  long i = std::clamp<long>(n, 0, x->r_count - 1);
  if (x->r_checkboxes)
    (*x->r_checked)[i] = !(*x->r_checked)[i];
  else
    x->r_chosen = i;
}

void radiogroup_int(t_radiogroup *x, t_atom_long n) {
  radiogroup_set(x, n);
  radiogroup_bang(x);
}

void radiogroup_loadbang(t_radiogroup *x) {
  if (x->r_initial) radiogroup_bang(x);
}

void radiogroup_setup(t_class *c) {
  class_addmethod(c, LOOM_METHOD(radiogroup_bang), "bang", 0);
  class_addmethod(c, LOOM_METHOD(radiogroup_loadbang), "loadbang", A_CANT, 0);
  class_addmethod(c, LOOM_METHOD(radiogroup_int), "int", A_LONG, 0);
  class_addmethod(c, LOOM_METHOD(radiogroup_set), "set", A_LONG, 0);
}

}  // namespace

void register_radiogroup_class() {
  register_control_class({"radiogroup"}, LOOM_METHOD(radiogroup_create), LOOM_METHOD(radiogroup_free),
                         sizeof(t_radiogroup), radiogroup_setup);
}

}  // namespace loom::rt
