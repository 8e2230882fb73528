// Message dispatch: typed calls through libffi with argument coercion, the standard fallbacks
// ("int"/"float" conversion, one-number lists, attributes, "anything"), and object_method.
#include <cstdarg>

#include "core/core.h"

namespace loom::rt {

namespace {

// Turns a selector and its atoms into a real C call. dispatch chooses an entry from the receiver's
// class, and call_typed coerces the atoms into Slot storage, whose addresses libffi reads in the
// order object, then arguments. create_instance takes the same typed path without an object. The
// object_method calls skip coercion and pass raw words through one shared call description, while
// typedmess and object_method_typed are the outside doors to dispatch.
union Slot {
  t_atom_long l;
  double d;
  void *p;
  long n;
};

void report_arguments(t_class *c, const MethodEntry &m, t_symbol *s, const std::string &problem) {
  std::string what = m.withObject ? std::string("message \"") + (s ? s->s_name : "") + "\"" : "creation";
  log_line(LogKind::Error, std::string(c->name->s_name) + ": " + problem + " for " + what);
}

// Converts one atom (null: none given) to the registered type t into slot; false when a
// required argument is missing or the atom has the wrong type.
bool coerce(short t, const t_atom *a, Slot &slot) {
  switch (t) {
    case A_LONG:
    case A_DEFLONG:
      // The comma stores the default first, then tells whether it may be used: with no atom both
      // types leave 0 in the slot, but only A_DEFLONG succeeds.
      if (!a) return slot.l = 0, t == A_DEFLONG;
      if (a->a_type == A_LONG) return slot.l = a->a_w.w_long, true;
      // Goes through float_to_long because a plain cast of NaN or an out-of-range value is
      // undefined; 2.9 gives 2 and -2.9 gives -2.
      if (a->a_type == A_FLOAT) return slot.l = float_to_long(a->a_w.w_float), true;
      return false;
    case A_FLOAT:
    case A_DEFFLOAT:
      if (!a) return slot.d = 0, t == A_DEFFLOAT;
      if (a->a_type == A_FLOAT) return slot.d = a->a_w.w_float, true;
      if (a->a_type == A_LONG) return slot.d = a->a_w.w_long, true;
      return false;
    case A_SYM:
    case A_DEFSYM:
      if (!a) return slot.p = syms().empty, t == A_DEFSYM;
      // A null symbol in an atom is replaced by the empty symbol, the same value a missing
      // A_DEFSYM gets.
      if (a->a_type == A_SYM) return slot.p = a->a_w.w_sym ? a->a_w.w_sym : syms().empty, true;
      return false;
    case A_OBJ:
      if (a && a->a_type == A_OBJ) return slot.p = a->a_w.w_obj, true;
      return false;
  }
  return false;
}

// The raw call of object_method: the object and kMethodWords pointer-sized words.
ffi_cif &raw_cif() {
  // Built on first use and kept for the life of the process. The type array is static too, because
  // the prepared cif keeps a pointer to it.
  static ffi_cif *cif = [] {
    static ffi_type *types[1 + kMethodWords];
    for (ffi_type *&t : types) t = &ffi_type_pointer;
    auto *c = new ffi_cif;
    ffi_prep_cif(c, FFI_DEFAULT_ABI, 1 + kMethodWords, &ffi_type_pointer, types);
    return c;
  }();
  return *cif;
}

}  // namespace

bool dispatch(t_object *x, t_symbol *s, long argc, t_atom *argv, void **result) {
  t_class *c = x->o_class;
  const Syms &y = syms();
  auto it = c->methods.find(s);
  // An A_CANT entry does not end the search: the number fallbacks, attributes and "anything" below
  // still get their turn.
  if (it != c->methods.end() && !it->second->cant)
    return call_typed(*it->second, c, x, s, argc, argv, result);
  // Object-only (A_CANT) selectors are refused here just like unknown ones.
  MethodEntry *fallback = nullptr;
  // Only the target changes here; the conversion happens in call_typed. A "float" of 2.7 sent to a
  // class with just an int method of one A_LONG arrives as 2.
  if (s == y.int_)
    fallback = c->mFloat;
  else if (s == y.float_)
    fallback = c->mInt;
  else if (s == y.list && argc == 1 && argv && (argv[0].a_type == A_LONG || argv[0].a_type == A_FLOAT)) {
    bool isInt = argv[0].a_type == A_LONG;
    // The method matching the atom's own type wins, the other is second choice: a list holding 3
    // reaches mFloat only when mInt is null.
    fallback = isInt ? (c->mInt ? c->mInt : c->mFloat) : (c->mFloat ? c->mFloat : c->mInt);
  }
  // s is passed on unchanged, so an A_GIMME fallback still sees the selector that was sent.
  if (fallback) return call_typed(*fallback, c, x, s, argc, argv, result);
  auto attr = c->attrs.find(s);
  // Attributes are tried before mAnything, so a selector that names an attribute never reaches the
  // "anything" method, even when setting it fails.
  if (attr != c->attrs.end()) {
    *result = nullptr;
    return attribute_set(x, attr->second, argc, argv) == MAX_ERR_NONE;
  }
  if (c->mAnything) return call_typed(*c->mAnything, c, x, s, argc, argv, result);
  log_line(LogKind::Error, std::string(c->name->s_name) + ": doesn't understand \"" + s->s_name + "\"");
  return false;
}

bool call_typed(const MethodEntry &m, t_class *c, void *x, t_symbol *s, long argc, const t_atom *argv,
                void **result) {
  // A null argv counts as no atoms, so typed parameters take their defaults or are reported
  // missing.
  if (argc < 0 || !argv) argc = 0;
  Slot slots[kMaxTypedArgs + 3];
  void *values[kMaxTypedArgs + 4];
  int k = 0;
  // libffi wants the address of each argument, so the object pointer needs a variable that lives
  // until the call.
  void *self = x;
  if (m.withObject) values[k++] = &self;
  if (m.gimme) {
    slots[0].p = s;
    slots[1].n = argc;
    slots[2].p = const_cast<t_atom *>(argv);
    for (int i = 0; i < 3; ++i) values[k++] = &slots[i];
  } else {
    long next = 0;
    for (size_t i = 0; i < m.types.size(); ++i) {
      short t = m.types[i];
      // Atoms beyond the registered types are ignored without a message: three atoms for two types
      // leave the third unread.
      const t_atom *a = next < argc ? &argv[next++] : nullptr;
      if (!coerce(t, a, slots[i])) {
        report_arguments(c, m, s,
                         a ? "bad argument (" + type_code_name(a->a_type) + ")" : "missing argument");
        return false;
      }
      values[k++] = &slots[i];
    }
  }
  // Starts null, so a function that writes no return value yields a null result.
  void *rv = nullptr;
  ffi_call(const_cast<ffi_cif *>(&m.cif), FFI_FN(m.fn), &rv, values);
  if (result) *result = rv;
  return true;
}

void *create_instance(t_class *c, long argc, const t_atom *argv) {
  if (!c) return nullptr;
  if (!c->creator.fn) {
    log_line(LogKind::Error, std::string(c->name->s_name) + ": has no creation function");
    return nullptr;
  }
  void *x = nullptr;
  // The class name stands in as the selector an A_GIMME creation function receives.
  if (!call_typed(c->creator, c, nullptr, c->name, argc, argv, &x)) return nullptr;
  return x;
}

}  // namespace loom::rt

using loom::rt::MethodEntry;

// Null can mean a refused message or a method that returned null; object_method_typed tells the
// two apart.
void *typedmess(t_object *x, t_symbol *s, short argc, t_atom *argv) {
  if (!x || !s) return nullptr;
  void *result = nullptr;
  loom::rt::dispatch(x, s, argc, argv, &result);
  return result;
}

t_max_err object_method_typed(void *x, t_symbol *s, long ac, t_atom *av, t_atom *rv) {
  if (!x || !s) return MAX_ERR_INVALID_PTR;
  void *result = nullptr;
  if (!loom::rt::dispatch(static_cast<t_object *>(x), s, ac, av, &result)) return MAX_ERR_GENERIC;
  // The method's pointer-sized result, kept whole in an object atom.
  if (rv) {
    // Written only on success and tagged A_OBJ whatever the method returned, so the caller must
    // know what the pointer really holds.
    rv->a_type = A_OBJ;
    rv->a_w.w_obj = static_cast<t_object *>(result);
  }
  return MAX_ERR_NONE;
}

// Finds A_CANT entries as well, which dispatch would refuse, and stays silent on failure; getfn
// adds the log line.
method zgetfn(t_object *x, t_symbol *s) {
  if (!x || !s || !x->o_class) return nullptr;
  auto it = x->o_class->methods.find(s);
  return it == x->o_class->methods.end() ? nullptr : it->second->fn;
}

method getfn(t_object *x, t_symbol *s) {
  method m = zgetfn(x, s);
  if (!m && x && s && x->o_class)
    loom::rt::log_line(loom::rt::LogKind::Error,
                       std::string(x->o_class->name->s_name) + ": no method for " + s->s_name);
  return m;
}

namespace {

// Looks only for an exact selector, with no fallbacks, and returns null silently when there is
// none.
void *call_with_words(void *x, t_symbol *s, long n, va_list ap) {
  t_object *ob = static_cast<t_object *>(x);
  if (!ob || !s || !ob->o_class) return nullptr;
  auto it = ob->o_class->methods.find(s);
  if (it == ob->o_class->methods.end()) return nullptr;
  const MethodEntry &m = *it->second;
  // Words travel as they are, in integer registers; a float parameter would read garbage.
  if (m.takesFloat) {
    loom::rt::log_line(loom::rt::LogKind::Error, std::string(ob->o_class->name->s_name) + ": \"" + s->s_name +
                                                     "\" takes float arguments; use object_method_typed");
    return nullptr;
  }
  // The call always carries eight words. With n = 2 the other six are zero, and words past the
  // eighth are dropped.
  t_int words[loom::rt::kMethodWords] = {};
  for (long i = 0; i < n && i < loom::rt::kMethodWords; ++i) words[i] = va_arg(ap, t_int);
  void *values[1 + loom::rt::kMethodWords];
  values[0] = &x;
  for (int i = 0; i < loom::rt::kMethodWords; ++i) values[1 + i] = &words[i];
  void *rv = nullptr;
  ffi_call(&loom::rt::raw_cif(), FFI_FN(m.fn), &rv, values);
  return rv;
}

// Called past the macro nobody knows how many words were given; only those that travel in
// registers (four, after x and s) are read, which is safe whatever the caller passed.
constexpr long kRegisterWords = 4;

}  // namespace

// The caller must pass at least n words, up to eight, each as wide as t_int, since va_arg reads
// them blindly.
void *object_method_words(void *x, t_symbol *s, long n, ...) {
  va_list ap;
  va_start(ap, n);
  void *rv = call_with_words(x, s, n, ap);
  va_end(ap);
  return rv;
}

// The parentheses keep a function-like macro of the same name from expanding here.
void *(object_method)(void *x, t_symbol *s, ...) {
  va_list ap;
  va_start(ap, s);
  void *rv = call_with_words(x, s, kRegisterWords, ap);
  va_end(ap);
  return rv;
}
