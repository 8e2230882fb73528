// `radiogroup`, headless, with Max's saved attributes: "size" buttons (2 by default), radio
// buttons or check boxes ("itemtype" 0 or 1), and for check boxes "flagmode". Radio buttons: a
// number chooses one (clipped to the buttons) and sends its index, a bang sends it again.
// Check boxes send the list of every box's state, or in flag mode one int whose bit i is box
// i (the first 32 boxes); a number flips that one box (in flag mode it is the flags), a list
// gives every state from the first box on. "set" does what a number or list does, but sends
// nothing. The box starts from its saved initial value (a choice, states or flags), sent when
// the patch has loaded, or with the first button and no box checked.
#include "objects/control.h"
#include "objects/preset_state.h"

namespace loom::rt {
namespace {

constexpr long kMostItems = 1024;
constexpr long kFlagBits = 32;

struct t_radiogroup {
  t_object r_ob;
  long r_count, r_checkboxes, r_flags, r_initial;
  t_atom_long r_chosen;
  std::vector<t_atom_long> *r_checked;
  void *r_out;
};

t_atom_long radiogroup_flags(const t_radiogroup *x) {
  uint32_t flags = 0;
  for (long i = 0; i < std::min(x->r_count, kFlagBits); ++i)
    if ((*x->r_checked)[i]) flags |= uint32_t(1) << i;
  return static_cast<t_atom_long>(flags);
}

void radiogroup_set_flags(t_radiogroup *x, t_atom_long n) {
  for (long i = 0; i < std::min(x->r_count, kFlagBits); ++i) (*x->r_checked)[i] = (uint32_t(n) >> i) & 1;
}

std::vector<t_atom> radiogroup_states(const t_radiogroup *x) {
  std::vector<t_atom> states;
  for (t_atom_long v : *x->r_checked) states.push_back(long_atom(v));
  return states;
}

void radiogroup_free(t_radiogroup *x) { delete x->r_checked; }

void radiogroup_bang(t_radiogroup *x) {
  if (!x->r_checkboxes)
    outlet_int(x->r_out, x->r_chosen);
  else if (x->r_flags)
    outlet_int(x->r_out, radiogroup_flags(x));
  else
    outlet_atoms(x->r_out, radiogroup_states(x));
}

// False, with a message and nothing changed, for a check box that is not there.
bool radiogroup_choose(t_radiogroup *x, t_atom_long n) {
  if (!x->r_checkboxes) {
    x->r_chosen = std::clamp<long>(n, 0, x->r_count - 1);
  } else if (x->r_flags) {
    radiogroup_set_flags(x, n);
  } else if (n < 0 || n >= x->r_count) {
    object_error(&x->r_ob, "no check box %ld (there are %ld)", static_cast<long>(n), x->r_count);
    return false;
  } else {
    (*x->r_checked)[n] = !(*x->r_checked)[n];
  }
  return true;
}

// A list: every check box's state from the first on (boxes beyond it keep theirs), or for
// radio buttons and flags its first number. Not `asList`, a single number is taken as a
// number is, flipping one check box.
bool radiogroup_take(t_radiogroup *x, long argc, const t_atom *argv, bool asList) {
  if (argc == 0) return false;
  if (!finite_numbers(argc, argv)) {
    object_error(&x->r_ob, "needs finite numbers");
    return false;
  }
  if (!x->r_checkboxes || x->r_flags || (argc == 1 && !asList))
    return radiogroup_choose(x, atom_getlong(argv));
  for (long i = 0; i < std::min(argc, x->r_count); ++i) (*x->r_checked)[i] = atom_getfloat(argv + i) != 0;
  return true;
}

void *radiogroup_create(t_symbol *classname, long argc, t_atom *argv) {
  auto *x = static_cast<t_radiogroup *>(control_alloc(classname));
  if (!x) return nullptr;
  CreationArgs args(argc, argv);
  x->r_count = std::clamp<long>(loom_float_to_long(args.number("size", 2)), 1, kMostItems);
  x->r_checkboxes = args.number("itemtype", 0) != 0;
  x->r_flags = x->r_checkboxes && args.number("flagmode", 0) != 0;
  x->r_checked = new std::vector<t_atom_long>(x->r_count, 0);
  x->r_out = outlet_new(x, nullptr);
  if (const std::vector<t_atom> *initial = args.initial_atoms())
    x->r_initial = radiogroup_take(x, static_cast<long>(initial->size()), initial->data(), true);
  return x;
}

void radiogroup_int(t_radiogroup *x, t_atom_long n) {
  if (radiogroup_choose(x, n)) radiogroup_bang(x);
}

void radiogroup_list(t_radiogroup *x, t_symbol *, long argc, t_atom *argv) {
  if (radiogroup_take(x, argc, argv, true)) radiogroup_bang(x);
}

void radiogroup_set(t_radiogroup *x, t_symbol *, long argc, t_atom *argv) {
  radiogroup_take(x, argc, argv, false);
}

void radiogroup_loadbang(t_radiogroup *x) {
  if (x->r_initial) radiogroup_bang(x);
}

// Check boxes come back as the list of states, which sets them even for a single box.
void radiogroup_preset(t_radiogroup *x, PresetState *s) {
  if (!x->r_checkboxes)
    s->answer("int", {long_atom(x->r_chosen)});
  else if (x->r_flags)
    s->answer("int", {long_atom(radiogroup_flags(x))});
  else
    s->answer("list", radiogroup_states(x));
}

void radiogroup_setup(t_class *c) {
  class_addmethod(c, LOOM_METHOD(radiogroup_bang), "bang", 0);
  class_addmethod(c, LOOM_METHOD(radiogroup_loadbang), "loadbang", A_CANT, 0);
  class_addmethod(c, LOOM_METHOD(radiogroup_int), "int", A_LONG, 0);
  class_addmethod(c, LOOM_METHOD(radiogroup_list), "list", A_GIMME, 0);
  class_addmethod(c, LOOM_METHOD(radiogroup_set), "set", A_GIMME, 0);
  add_preset_state(c, LOOM_METHOD(radiogroup_preset));
}

}  // namespace

void register_radiogroup_class() {
  register_control_class({"radiogroup"}, LOOM_METHOD(radiogroup_create), LOOM_METHOD(radiogroup_free),
                         sizeof(t_radiogroup), radiogroup_setup,
                         {{"(int/list) Choose and Output, (bang) Output"}, {"(int/list) Choice or States"}});
}

}  // namespace loom::rt
