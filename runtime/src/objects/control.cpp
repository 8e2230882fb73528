// Shared pieces of the standard control objects.
#include "objects/control.h"

#include <map>

#include "loom/system.h"
#include "objects/assist.h"

namespace loom::rt {

namespace {

// Filled at boot, before any box exists; read by every assist after.
std::map<std::string, PortTexts> &texts_by_class() {
  // Allocated once and never deleted, so the map is still valid while other statics are being
  // destroyed at exit.
  static auto *texts = new std::map<std::string, PortTexts>;
  return *texts;
}

void control_assist(t_object *x, void *, long which, long index, char *text) {
  // Keyed by the name the box's class was made under, so each alias needs its own entry in the
  // map.
  const auto found = texts_by_class().find(object_classname(x)->s_name);
  if (found == texts_by_class().end()) return;
  const bool outlet = which == ASSIST_OUTLET;
  const long ports = outlet ? outlet_count(x) : inlet_count(x);
  // The port count comes from this box, not from the texts, since arguments can change it. Past
  // the end `text` is left untouched.
  if (index >= ports) return;
  const std::vector<const char *> &list = outlet ? found->second.outlets : found->second.inlets;
  assist_text(list.data(), list.size(), index, ports, text);
}

}  // namespace

void register_control_class(std::initializer_list<const char *> names, method create, method free, long size,
                            void (*setup)(t_class *), PortTexts texts) {
  for (const char *name : names) {
    t_class *c = class_new(name, create, free, size, nullptr, A_GIMME, 0);
    // A name whose class could not be made is skipped and gets no texts, so control_class_names()
    // leaves it out; the other names still register.
    if (!c) continue;
    setup(c);
    class_addmethod(c, LOOM_METHOD(control_assist), "assist", A_CANT, 0);
    texts_by_class()[name] = texts;
    class_register(CLASS_BOX, c);
  }
}

std::vector<std::string> control_class_names() {
  std::vector<std::string> names;
  for (const auto &[name, texts] : texts_by_class()) names.push_back(name);
  return names;
}

// Looking the class up by the received name lets one creation function serve several aliases. Null
// when no such class exists or allocation fails, so creation functions test the result.
void *control_alloc(t_symbol *classname) {
  t_class *c = class_findbyname(CLASS_BOX, classname);
  return c ? object_alloc(c) : nullptr;
}

t_atom long_atom(t_atom_long n) {
  t_atom a;
  atom_setlong(&a, n);
  return a;
}

t_atom float_atom(double f) {
  t_atom a;
  atom_setfloat(&a, f);
  return a;
}

t_atom sym_atom(t_symbol *s) {
  t_atom a;
  atom_setsym(&a, s);
  return a;
}

bool is_number(const t_atom &a) { return a.a_type == A_LONG || a.a_type == A_FLOAT; }

// An empty list passes. The type test comes first, so a symbol is never read as a float.
bool finite_numbers(long argc, const t_atom *argv) {
  for (long i = 0; i < argc; ++i)
    if (!is_number(argv[i]) || !std::isfinite(atom_getfloat(argv + i))) return false;
  return true;
}

bool atoms_equal(const t_atom &a, const t_atom &b) {
  if (is_number(a) && is_number(b)) {
    // Two ints compare as ints, since large ones could round to the same float. A mixed pair such
    // as 1 and 1.0 compares as floats and is equal.
    if (a.a_type == A_LONG && b.a_type == A_LONG) return a.a_w.w_long == b.a_w.w_long;
    return atom_getfloat(&a) == atom_getfloat(&b);
  }
  // Symbols compare by pointer, which works because gensym gives one symbol per name. A symbol
  // never equals a number.
  return a.a_type == A_SYM && b.a_type == A_SYM && a.a_w.w_sym == b.a_w.w_sym;
}

TypedSlot typed_slot(const t_atom &arg) {
  if (arg.a_type == A_LONG) return {A_LONG, arg};
  if (arg.a_type == A_FLOAT) return {A_FLOAT, arg};
  // Whatever is not a number is read as a symbol here, so callers must pass only int, float or
  // symbol atoms.
  std::string s = arg.a_w.w_sym->s_name;
  if (s == "i" || s == "int") return {A_LONG, long_atom(0)};
  if (s == "f" || s == "float") return {A_FLOAT, float_atom(0)};
  if (s == "s" || s == "symbol") return {A_SYM, sym_atom(gensym(""))};
  return {A_SYM, arg};
}

bool typed_slot_store(TypedSlot &slot, const t_atom &in) {
  // True on one side only when a symbol meets a number. Int and float mix freely: the value is
  // converted below and slot.type never changes.
  if ((slot.type == A_SYM) != (in.a_type == A_SYM)) return false;
  if (slot.type == A_LONG)
    slot.value = long_atom(atom_getlong(&in));
  else if (slot.type == A_FLOAT)
    slot.value = float_atom(atom_getfloat(&in));
  else
    slot.value = in;
  return true;
}

std::vector<TypedSlot> typed_slots(long argc, const t_atom *argv) {
  std::vector<TypedSlot> slots;
  for (long i = 0; i < argc; ++i) slots.push_back(typed_slot(argv[i]));
  if (slots.empty()) slots = {typed_slot(long_atom(0)), typed_slot(long_atom(0))};
  return slots;
}

void outlet_atom(void *outlet, const t_atom &a) {
  t_atom copy = a;
  if (a.a_type == A_LONG)
    outlet_int(outlet, a.a_w.w_long);
  else if (a.a_type == A_FLOAT)
    outlet_float(outlet, a.a_w.w_float);
  else if (a.a_type == A_SYM)
    outlet_anything(outlet, gensym("symbol"), 1, &copy);
}

void outlet_atoms(void *outlet, long argc, const t_atom *argv) {
  if (argc <= 0) return;
  auto *av = const_cast<t_atom *>(argv);
  // A lone symbol also goes this way, as a message with no arguments, not as outlet_atom's
  // "symbol" message. The atoms foo 1 2 go out as message foo with 1 2.
  if (argv[0].a_type == A_SYM)
    outlet_anything(outlet, argv[0].a_w.w_sym, outlet_count(argc - 1), av + 1);
  else if (argc == 1)
    outlet_atom(outlet, argv[0]);
  else
    outlet_list(outlet, gensym("list"), outlet_count(argc), av);
}

std::vector<t_atom> message_atoms(t_symbol *s, long argc, const t_atom *argv) {
  std::vector<t_atom> atoms;
  // So "foo 1" becomes foo 1, while "list 1 2" becomes 1 2 and "symbol foo" just foo. A null
  // selector adds nothing.
  if (s && s != gensym("list") && s != gensym("int") && s != gensym("float") && s != gensym("bang") &&
      s != gensym("symbol"))
    atoms.push_back(sym_atom(s));
  if (argc > 0) atoms.insert(atoms.end(), argv, argv + argc);
  return atoms;
}

void ControlRandom::seed_from_system() {
  uint32_t seed = 0;
  // The clock stands in when the system's random source fails, so seeding always completes.
  if (!loom_random_bytes(&seed, sizeof seed)) seed = static_cast<uint32_t>(gettime()) ^ 0x9e3779b9u;
  engine_.seed(seed);
}

// The same draws as a 32-bit distribution would give (libstdc++ reduces both through the
// engine's word), so seeded sequences did not move when the wide form came.
t_atom_long ControlRandom::below(t_atom_long n) { return static_cast<t_atom_long>(below_wide(n)); }

// 53 bits take two draws of the 32-bit engine, so each call moves a seeded sequence on by two.
double ControlRandom::unit() { return std::generate_canonical<double, 53>(engine_); }

int64_t ControlRandom::below_wide(int64_t n) {
  // Returns before touching the engine, so an empty range uses up no draw. It also keeps n - 1
  // from going negative before the unsigned cast.
  if (n < 1) return 0;
  return static_cast<int64_t>(
      std::uniform_int_distribution<uint64_t>(0, static_cast<uint64_t>(n - 1))(engine_));
}

}  // namespace loom::rt
