// Symbols and atoms: the interned name table and the conversions between atom types.
#include <charconv>
#include <cmath>
#include <cstring>
#include <mutex>
#include <string_view>
#include <unordered_map>

#include "core/core.h"

namespace {

// Interns names and converts atoms. gensym looks a name up under the table's mutex and makes a
// symbol only the first time, so equal names share one pointer and can be compared by address. The
// atom getters accept null and mismatched types and fall back to 0 or the empty symbol, while the
// setters report a null atom as an error. Float to integer conversion goes through float_to_long,
// and atoms_text builds readable text from a list.
struct SymbolTable {
  std::mutex mutex;
  std::unordered_map<std::string_view, t_symbol *> byName;  // keys point into the symbols
};

// Symbols live for the whole process, so the table is never destroyed.
SymbolTable &table() {
  static SymbolTable *t = new SymbolTable;
  return *t;
}

}  // namespace

t_symbol *gensym(const char *s) {
  if (!s) s = "";
  std::string_view name(s);
  SymbolTable &t = table();
  std::lock_guard<std::mutex> lock(t.mutex);
  auto it = t.byName.find(name);
  if (it != t.byName.end()) return it->second;
  // The table's key must view this copy, not the caller's buffer, which may change or go away
  // after the call.
  char *copy = new char[name.size() + 1];
  std::memcpy(copy, s, name.size() + 1);
  auto *sym = new t_symbol{copy, nullptr};
  t.byName.emplace(std::string_view(copy, name.size()), sym);
  return sym;
}

namespace loom::rt {

const Syms &syms() {
  static const Syms s{gensym(""),         gensym("bang"), gensym("int"),   gensym("float"), gensym("list"),
                      gensym("anything"), gensym("box"),  gensym("nobox"), gensym("signal")};
  return s;
}

// Float to 32-bit integer toward zero; out-of-range values saturate and NaN reads as 0, so a
// wild float never turns into undefined behaviour.
t_atom_long float_to_long(double f) {
  // Tested first because NaN fails both range checks below and would reach the cast.
  if (std::isnan(f)) return 0;
  // For example 3e9 gives 2147483647, while -2.7 passes both checks and the cast cuts it to -2.
  if (f >= 2147483647.0) return INT32_MAX;
  if (f <= -2147483648.0) return INT32_MIN;
  return static_cast<t_atom_long>(f);
}

std::string format_float(double f) {
  // Narrowed first so that the shortest digits are those of a float: 0.1 prints as "0.1", not as
  // the longer digits of its float value widened to double.
  float v = static_cast<float>(f);
  if (std::isnan(v)) return "nan";
  if (std::isinf(v)) return v < 0 ? "-inf" : "inf";
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  // to_chars writes no terminating zero, so the end pointer sets the length.
  return std::string(buf, r.ptr);
}

// Joins with single spaces: the atoms 1, 0.5 and foo give "1 0.5 foo". A null argv gives empty
// text whatever the count.
std::string atoms_text(long argc, const t_atom *argv) {
  std::string text;
  for (long i = 0; argv && i < argc; ++i) {
    if (i) text += ' ';
    const t_atom &a = argv[i];
    switch (a.a_type) {
      case A_LONG:
        text += std::to_string(a.a_w.w_long);
        break;
      case A_FLOAT:
        text += format_float(a.a_w.w_float);
        break;
      case A_SYM:
        text += a.a_w.w_sym ? a.a_w.w_sym->s_name : "";
        break;
      case A_OBJ:
        text += "<object>";
        break;
      default:
        text += "<?>";
        break;
    }
  }
  return text;
}

}  // namespace loom::rt

t_atom_long loom_float_to_long(double f) { return loom::rt::float_to_long(f); }

t_atom_long atom_getlong(const t_atom *a) {
  if (!a) return 0;
  if (a->a_type == A_LONG) return a->a_w.w_long;
  if (a->a_type == A_FLOAT) return loom::rt::float_to_long(a->a_w.w_float);
  return 0;
}

t_atom_float atom_getfloat(const t_atom *a) {
  if (!a) return 0;
  if (a->a_type == A_FLOAT) return a->a_w.w_float;
  if (a->a_type == A_LONG) return static_cast<t_atom_float>(a->a_w.w_long);
  return 0;
}

// Never returns null, so callers can read the name without a check; a non-symbol atom gives the
// empty symbol.
t_symbol *atom_getsym(const t_atom *a) {
  if (a && a->a_type == A_SYM && a->a_w.w_sym) return a->a_w.w_sym;
  return loom::rt::syms().empty;
}

t_max_err atom_setlong(t_atom *a, t_atom_long n) {
  if (!a) return MAX_ERR_INVALID_PTR;
  a->a_type = A_LONG;
  a->a_w.w_long = n;
  return MAX_ERR_NONE;
}

t_max_err atom_setfloat(t_atom *a, double f) {
  if (!a) return MAX_ERR_INVALID_PTR;
  a->a_type = A_FLOAT;
  a->a_w.w_float = static_cast<t_atom_float>(f);
  return MAX_ERR_NONE;
}

t_max_err atom_setsym(t_atom *a, t_symbol *s) {
  if (!a) return MAX_ERR_INVALID_PTR;
  a->a_type = A_SYM;
  // A null symbol is stored as the empty one, so atoms set here always hold a usable pointer.
  a->a_w.w_sym = s ? s : loom::rt::syms().empty;
  return MAX_ERR_NONE;
}
