// Attributes: values in the object record at a fixed offset, set by messages named after them
// and by "@name value..." creation arguments, with an optional clip filter and setter.
#include <algorithm>
#include <cstring>

#include "core/core.h"

namespace loom::rt {

namespace {

// Attributes are described once per class and applied to a record by offset. attr_offset_new makes
// the description, attr_addfilter_clip may give it limits, and class_addattr checks that it fits
// the record and puts it in the class's table. Values arrive through attribute_set, directly or
// from attr_args_process, which splits creation arguments at their "@" keys. There they are
// checked, clipped, and then either passed to the attribute's own setter or written into the field
// by store.
t_atom clipped(const Attribute &a, const t_atom &in) {
  if (in.a_type != A_LONG && in.a_type != A_FLOAT) return in;
  double v = in.a_type == A_LONG ? in.a_w.w_long : in.a_w.w_float;
  if (a.clipMin) v = std::max(v, a.min);
  // The maximum is applied last and wins if the limits cross: with min 10 and max 5, a 7 becomes
  // 10 and then 5.
  if (a.clipMax) v = std::min(v, a.max);
  t_atom out;
  // The result keeps the incoming atom's type, whatever the field's type; store converts later.
  if (in.a_type == A_LONG)
    atom_setlong(&out, float_to_long(v));
  else
    atom_setfloat(&out, v);
  return out;
}

enum class Kind { None, Long, Char, Float32, Float64, Symbol };

// A null or unknown type name gives None, whose width of 0 makes class_addattr refuse the
// attribute.
Kind kind_of(const t_symbol *type) {
  const std::string t = type ? type->s_name : "";
  if (t == "long") return Kind::Long;
  if (t == "char") return Kind::Char;
  if (t == "float32") return Kind::Float32;
  if (t == "float64") return Kind::Float64;
  if (t == "symbol" || t == "sym") return Kind::Symbol;
  return Kind::None;
}

size_t width(Kind k) {
  switch (k) {
    case Kind::Long:
      return sizeof(t_atom_long);
    case Kind::Char:
      return 1;
    case Kind::Float32:
      return sizeof(float);
    case Kind::Float64:
      return sizeof(double);
    case Kind::Symbol:
      return sizeof(t_symbol *);
    case Kind::None:
      break;
  }
  return 0;
}

// Fields may sit at any offset, so values go in with memcpy.
void store(void *x, const Attribute &a, const t_atom &v) {
  char *field = static_cast<char *>(x) + a.offset;
  switch (kind_of(a.type)) {
    case Kind::Long: {
      t_atom_long n = atom_getlong(&v);
      std::memcpy(field, &n, sizeof n);
      break;
    }
    // One byte is kept, so without a clip filter a value of 300 is stored as 44.
    case Kind::Char:
      *field = static_cast<char>(atom_getlong(&v));
      break;
    case Kind::Float32: {
      float f = atom_getfloat(&v);
      std::memcpy(field, &f, sizeof f);
      break;
    }
    case Kind::Float64: {
      double d = atom_getfloat(&v);
      std::memcpy(field, &d, sizeof d);
      break;
    }
    case Kind::Symbol: {
      t_symbol *s = atom_getsym(&v);
      std::memcpy(field, &s, sizeof s);
      break;
    }
    case Kind::None:
      break;  // refused by class_addattr
  }
}

}  // namespace

size_t attribute_width(const t_symbol *type) { return width(kind_of(type)); }

// Returns an error, with the field untouched, when there is no value or when a symbol is meant for
// a numeric attribute. One symbol anywhere in the list refuses the whole list.
t_max_err attribute_set(void *x, Attribute *a, long argc, const t_atom *argv) {
  if (argc <= 0 || !argv) {
    log_object_error(static_cast<t_object *>(x),
                     std::string("no value for attribute \"") + a->name->s_name + "\"");
    return MAX_ERR_GENERIC;
  }
  // A symbol read as a number would be 0, which no clip filter or setter ever sees as such.
  const Kind kind = kind_of(a->type);
  if (kind != Kind::Symbol &&
      std::any_of(argv, argv + argc, [](const t_atom &v) { return v.a_type == A_SYM; })) {
    log_object_error(static_cast<t_object *>(x),
                     std::string("bad value (symbol) for attribute \"") + a->name->s_name + "\"");
    return MAX_ERR_GENERIC;
  }
  // Clipping works on a copy, so the caller's atoms stay as they were.
  std::vector<t_atom> values(argv, argv + argc);
  for (t_atom &v : values) v = clipped(*a, v);
  // A setter replaces the plain store: it gets all the clipped values, must write the field
  // itself, and its result is returned.
  if (a->set) return a->set(x, a, argc, values.data());
  // Without a setter just the first value counts; further ones are ignored.
  store(x, *a, values[0]);
  return MAX_ERR_NONE;
}

}  // namespace loom::rt

using loom::rt::Attribute;

void class_obexoffset_set(t_class *c, long offset) {
  if (c) c->obexOffset = offset;
}

// The offset may not fall inside the object header, which a store would overwrite. The type is not
// checked until class_addattr.
void *attr_offset_new(const char *name, t_symbol *type, long, method mget, method mset, long offset) {
  if (!name || !*name || offset < static_cast<long>(sizeof(t_object))) {
    error("loom: attr_offset_new: bad attribute \"%s\"", name ? name : "");
    return nullptr;
  }
  return new Attribute{gensym(name), type, offset, mget, loom::rt::fn_cast<attr_setter>(mset)};
}

t_max_err class_addattr(t_class *c, void *attr) {
  if (!c || !attr) return MAX_ERR_INVALID_PTR;
  auto *a = static_cast<Attribute *>(attr);
  size_t w = loom::rt::attribute_width(a->type);
  // The whole field must fit: in a 40-byte record, offset 36 takes a 4-byte float32 (36 + 4 = 40)
  // but not an 8-byte float64 (44).
  if (w == 0 || a->offset + static_cast<long>(w) > c->size) {
    error("%s: attribute \"%s\" has an unknown type or lies outside the record", c->name->s_name,
          a->name->s_name);
    return MAX_ERR_GENERIC;
  }
  auto [it, fresh] = c->attrs.emplace(a->name, a);
  // emplace leaves an existing entry alone, so a second attribute of the same name is swapped in
  // by hand. The old one is freed, and pointers to it go stale.
  if (!fresh) {
    delete it->second;
    it->second = a;
  }
  return MAX_ERR_NONE;
}

// Replaces both limits at once; a side whose use flag is 0 is open. Values already stored are not
// clipped again.
t_max_err attr_addfilter_clip(void *attr, double min, double max, long usemin, long usemax) {
  if (!attr) return MAX_ERR_INVALID_PTR;
  auto *a = static_cast<Attribute *>(attr);
  a->clipMin = usemin != 0;
  a->clipMax = usemax != 0;
  a->min = min;
  a->max = max;
  return MAX_ERR_NONE;
}

void *class_attr_get(t_class *c, t_symbol *name) {
  if (!c || !name) return nullptr;
  auto it = c->attrs.find(name);
  return it == c->attrs.end() ? nullptr : it->second;
}

// Atoms before the first key are skipped. For "5 @a 1 2 @b 3", the key at 1 takes atoms 2 and 3,
// and the key at 4 takes atom 5. A bad attribute is logged and the rest are still set, but the
// result is then an error.
t_max_err attr_args_process(void *x, short ac, t_atom *av) {
  t_object *ob = static_cast<t_object *>(x);
  if (!ob || !av || ac <= 0) return MAX_ERR_NONE;
  auto isKey = [&](long i) {
    return av[i].a_type == A_SYM && av[i].a_w.w_sym && av[i].a_w.w_sym->s_name[0] == '@';
  };
  t_max_err result = MAX_ERR_NONE;
  for (long i = 0; i < ac;) {
    if (!isKey(i)) {
      ++i;
      continue;
    }
    // The values run up to the next key or the end. A key followed at once by another has none,
    // which attribute_set reports.
    long end = i + 1;
    while (end < ac && !isKey(end)) ++end;
    t_symbol *name = gensym(av[i].a_w.w_sym->s_name + 1);
    auto *a = static_cast<Attribute *>(class_attr_get(ob->o_class, name));
    if (!a) {
      loom::rt::log_object_error(ob, std::string("no attribute \"") + name->s_name + "\"");
      result = MAX_ERR_GENERIC;
    } else if (loom::rt::attribute_set(x, a, end - i - 1, av + i + 1) != MAX_ERR_NONE) {
      result = MAX_ERR_GENERIC;
    }
    i = end;
  }
  return result;
}

// Loom has no reference window; the message is accepted and answers nothing.
void *object_obex_quickref(void *, t_symbol *, void *) { return nullptr; }
