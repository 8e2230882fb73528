// `umenu`, headless, with the items the patch saved ("items", separated by commas): a number
// chooses an item (clipped to the list) and sends its text from the middle outlet, then its
// index from the left one; a bang sends the chosen item again; "set" chooses without
// sending. "symbol name" chooses the item with that text, "setsymbol" without sending.
// "append", "insert index", "delete index" and "clear" change the items. An empty menu sends
// nothing. A saved initial choice is sent when the patch has loaded. The right outlet exists
// for the patch's cords. "setitem index text" changes one item's text; "checkitem index
// flag", "enableitem index flag" and "clearchecks" change only how the menu shows its items,
// so they are kept with the items and send nothing.
#include "objects/control.h"
#include "objects/preset_state.h"

namespace loom::rt {
namespace {

struct Item {
  std::vector<t_atom> text;
  bool checked = false;
  bool enabled = true;
};

struct t_umenu {
  t_object u_ob;
  std::vector<Item> *u_items;
  long u_chosen;
  long u_initial;  // whether it has a saved initial choice
  void *u_index, *u_text;
};

std::vector<Item> split_items(const std::vector<t_atom> &atoms) {
  std::vector<Item> items(1);
  for (const t_atom &a : atoms) {
    if (a.a_type == A_SYM && a.a_w.w_sym == comma_symbol())
      items.emplace_back();
    else
      items.back().text.push_back(a);
  }
  std::erase_if(items, [](const Item &i) { return i.text.empty(); });
  return items;
}

long umenu_count(const t_umenu *x) { return static_cast<long>(x->u_items->size()); }

void umenu_choose(t_umenu *x, t_atom_long n) {
  x->u_chosen = umenu_count(x) ? std::clamp<long>(n, 0, umenu_count(x) - 1) : 0;
}

void *umenu_create(t_symbol *classname, long argc, t_atom *argv) {
  auto *x = static_cast<t_umenu *>(control_alloc(classname));
  if (!x) return nullptr;
  CreationArgs args(argc, argv);
  const std::vector<t_atom> *items = args.find("items");
  x->u_items = new std::vector<Item>(items ? split_items(*items) : std::vector<Item>{});
  double initial = 0;
  if (args.initial(&initial)) {
    umenu_choose(x, loom_float_to_long(initial));
    x->u_initial = 1;
  }
  outlet_new(x, nullptr);
  x->u_text = outlet_new(x, nullptr);
  x->u_index = intout(x);
  return x;
}

void umenu_free(t_umenu *x) { delete x->u_items; }

void umenu_bang(t_umenu *x) {
  if (!umenu_count(x)) return;
  std::vector<t_atom> text = (*x->u_items)[x->u_chosen].text;
  long chosen = x->u_chosen;
  outlet_atoms(x->u_text, text);
  outlet_int(x->u_index, chosen);
}

void umenu_loadbang(t_umenu *x) {
  if (x->u_initial) umenu_bang(x);
}

void umenu_int(t_umenu *x, t_atom_long n) {
  umenu_choose(x, n);
  umenu_bang(x);
}

void umenu_set(t_umenu *x, t_atom_long n) { umenu_choose(x, n); }

bool umenu_find(t_umenu *x, t_symbol *name) {
  for (long i = 0; i < umenu_count(x); ++i) {
    const std::vector<t_atom> &text = (*x->u_items)[i].text;
    if (atoms_text(static_cast<long>(text.size()), text.data()) == name->s_name) {
      x->u_chosen = i;
      return true;
    }
  }
  object_error(&x->u_ob, "no item %s", name->s_name);
  return false;
}

void umenu_symbol(t_umenu *x, t_symbol *name) {
  if (umenu_find(x, name)) umenu_bang(x);
}

void umenu_setsymbol(t_umenu *x, t_symbol *name) { umenu_find(x, name); }

void umenu_append(t_umenu *x, t_symbol *, long argc, t_atom *argv) {
  if (argc > 0) x->u_items->push_back({std::vector<t_atom>(argv, argv + argc)});
}

void umenu_insert(t_umenu *x, t_symbol *, long argc, t_atom *argv) {
  if (argc < 2 || !is_number(argv[0])) return;
  long at = std::clamp<long>(atom_getlong(argv), 0, umenu_count(x));
  x->u_items->insert(x->u_items->begin() + at, {std::vector<t_atom>(argv + 1, argv + argc)});
}

void umenu_delete(t_umenu *x, t_atom_long n) {
  if (n < 0 || n >= umenu_count(x)) return;
  x->u_items->erase(x->u_items->begin() + n);
  umenu_choose(x, x->u_chosen);
}

void umenu_clear(t_umenu *x) {
  x->u_items->clear();
  x->u_chosen = 0;
}

// The item at argv[0], or null with a message.
Item *umenu_item_at(t_umenu *x, long argc, t_atom *argv, const char *what) {
  long index = argc > 0 && finite_numbers(1, argv) ? loom_float_to_long(atom_getfloat(argv)) : -1;
  if (index >= 0 && index < umenu_count(x)) return &(*x->u_items)[index];
  object_error(&x->u_ob, "%s: needs the index of one of its %ld items", what, umenu_count(x));
  return nullptr;
}

void umenu_setitem(t_umenu *x, t_symbol *, long argc, t_atom *argv) {
  if (argc < 2) {
    object_error(&x->u_ob, "setitem: needs an index and the item's text");
    return;
  }
  if (Item *item = umenu_item_at(x, argc, argv, "setitem")) item->text.assign(argv + 1, argv + argc);
}

// Sets one item's check mark or enabled state; a missing flag is 1 ("checkitem 2" checks
// item 2).
void umenu_item_flag(t_umenu *x, long argc, t_atom *argv, bool Item::*flag, const char *what) {
  if (argc > 1 && !finite_numbers(1, argv + 1)) {
    object_error(&x->u_ob, "%s: needs an index and 0 or 1", what);
    return;
  }
  if (Item *item = umenu_item_at(x, argc, argv, what)) item->*flag = argc < 2 || atom_getfloat(argv + 1) != 0;
}

void umenu_checkitem(t_umenu *x, t_symbol *, long argc, t_atom *argv) {
  umenu_item_flag(x, argc, argv, &Item::checked, "checkitem");
}

void umenu_enableitem(t_umenu *x, t_symbol *, long argc, t_atom *argv) {
  umenu_item_flag(x, argc, argv, &Item::enabled, "enableitem");
}

void umenu_clearchecks(t_umenu *x) {
  for (Item &item : *x->u_items) item.checked = false;
}

void umenu_preset(t_umenu *x, PresetState *s) {
  if (umenu_count(x)) s->answer("int", {long_atom(x->u_chosen)});
}

void umenu_setup(t_class *c) {
  class_addmethod(c, LOOM_METHOD(umenu_bang), "bang", 0);
  class_addmethod(c, LOOM_METHOD(umenu_loadbang), "loadbang", A_CANT, 0);
  class_addmethod(c, LOOM_METHOD(umenu_int), "int", A_LONG, 0);
  class_addmethod(c, LOOM_METHOD(umenu_set), "set", A_LONG, 0);
  class_addmethod(c, LOOM_METHOD(umenu_symbol), "symbol", A_SYM, 0);
  class_addmethod(c, LOOM_METHOD(umenu_setsymbol), "setsymbol", A_SYM, 0);
  class_addmethod(c, LOOM_METHOD(umenu_append), "append", A_GIMME, 0);
  class_addmethod(c, LOOM_METHOD(umenu_insert), "insert", A_GIMME, 0);
  class_addmethod(c, LOOM_METHOD(umenu_delete), "delete", A_LONG, 0);
  class_addmethod(c, LOOM_METHOD(umenu_clear), "clear", 0);
  class_addmethod(c, LOOM_METHOD(umenu_setitem), "setitem", A_GIMME, 0);
  class_addmethod(c, LOOM_METHOD(umenu_checkitem), "checkitem", A_GIMME, 0);
  class_addmethod(c, LOOM_METHOD(umenu_enableitem), "enableitem", A_GIMME, 0);
  class_addmethod(c, LOOM_METHOD(umenu_clearchecks), "clearchecks", 0);
  add_preset_state(c, LOOM_METHOD(umenu_preset));
}

}  // namespace

void register_umenu_class() {
  register_control_class(
      {"umenu"}, LOOM_METHOD(umenu_create), LOOM_METHOD(umenu_free), sizeof(t_umenu), umenu_setup,
      {{"(int) Choose and Output, (bang) Output, (append/clear) Edit the Items"},
       {"(int) Index of the Chosen Item", "(anything) Text of the Chosen Item", "Not Sent Headless"}});
}

}  // namespace loom::rt
