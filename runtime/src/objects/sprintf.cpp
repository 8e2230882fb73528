// `sprintf [symout] format...`: the arguments, joined by spaces, are a C format; each of its
// conversions (%d %i %u %x %X %o %c, %e %E %f %g %G, %s) has an inlet, left to right. A
// message at the left inlet (a list filling the inlets from there) sends the text, read back
// into a message as a box would read it, or, with "symout", as one symbol. A bang sends it
// again. Numbers fill %s as their text; symbols fill number conversions as 0.
#include <cstdio>
#include <cstring>

#include "objects/control.h"

namespace loom::rt {
namespace {

constexpr long kLongestField = 1024;  // widths and precisions above this are refused

struct Piece {
  std::string text;  // literal text, or the conversion with its flags, width and precision
  char conversion;   // 0 for literal text
};

struct SprintfState {
  std::vector<Piece> pieces;
  std::vector<t_atom> values;
  std::vector<void *> proxies;
};

struct t_sprintf {
  t_object s_ob;
  long s_symout;
  SprintfState *s_state;
  long s_inlet;
  void *s_out;
};

bool read_format(const std::string &format, std::vector<Piece> &pieces, std::string &why) {
  std::string literal;
  for (size_t i = 0; i < format.size(); ++i) {
    if (format[i] != '%') {
      literal += format[i];
      continue;
    }
    if (i + 1 < format.size() && format[i + 1] == '%') {
      literal += '%';
      ++i;
      continue;
    }
    size_t j = i + 1;
    while (j < format.size() && std::strchr("-+ #0", format[j])) ++j;
    size_t widthStart = j;
    while (j < format.size() && std::isdigit(static_cast<unsigned char>(format[j]))) ++j;
    long width = j > widthStart ? std::atol(format.substr(widthStart, j - widthStart).c_str()) : 0;
    long precision = 0;
    if (j < format.size() && format[j] == '.') {
      size_t p = ++j;
      while (j < format.size() && std::isdigit(static_cast<unsigned char>(format[j]))) ++j;
      precision = j > p ? std::atol(format.substr(p, j - p).c_str()) : 0;
    }
    size_t field = j;
    while (j < format.size() && std::strchr("hlLqjzt", format[j]))
      ++j;  // length letters are Loom's to choose
    if (j >= format.size() || !std::strchr("diuxXocfeEgGs", format[j])) {
      why = "conversion " + format.substr(i, j - i + 1) + " is not one sprintf knows";
      return false;
    }
    if (width > kLongestField || precision > kLongestField) {
      why = "a field wider than " + std::to_string(kLongestField);
      return false;
    }
    if (!literal.empty()) pieces.push_back({literal, 0});
    literal.clear();
    pieces.push_back({format.substr(i, field - i), format[j]});
    i = j;
  }
  if (!literal.empty()) pieces.push_back({literal, 0});
  return true;
}

void *sprintf_create(t_symbol *classname, long argc, t_atom *argv) {
  auto *x = static_cast<t_sprintf *>(control_alloc(classname));
  if (!x) return nullptr;
  x->s_state = new SprintfState;
  if (argc > 0 && argv[0].a_type == A_SYM && argv[0].a_w.w_sym == gensym("symout")) {
    x->s_symout = 1;
    --argc;
    ++argv;
  }
  std::string why;
  if (!read_format(atoms_text(argc, argv), x->s_state->pieces, why)) {
    object_error(&x->s_ob, "%s", why.c_str());
    object_free(x);
    return nullptr;
  }
  SprintfState &st = *x->s_state;
  for (const Piece &p : st.pieces)
    if (p.conversion) st.values.push_back(p.conversion == 's' ? sym_atom(gensym("")) : long_atom(0));
  long inlets = std::max<long>(1, static_cast<long>(st.values.size()));
  for (long i = inlets - 1; i >= 1; --i) st.proxies.push_back(proxy_new(x, i, &x->s_inlet));
  x->s_out = outlet_new(x, nullptr);
  return x;
}

void sprintf_free(t_sprintf *x) {
  if (!x->s_state) return;
  for (void *p : x->s_state->proxies) object_free(p);
  delete x->s_state;
}

std::string format_one(const Piece &p, const t_atom &value) {
  std::string field = p.text;
  char buffer[2 * kLongestField + 64];
  if (p.conversion == 's') {
    field += 's';
    std::string text = value.a_type == A_SYM ? value.a_w.w_sym->s_name : atoms_text(1, &value);
    std::vector<char> out(text.size() + 2 * kLongestField + 64);
    std::snprintf(out.data(), out.size(), field.c_str(), text.c_str());
    return out.data();
  }
  if (std::strchr("feEgG", p.conversion)) {
    field += p.conversion;
    std::snprintf(buffer, sizeof buffer, field.c_str(), value.a_type == A_SYM ? 0.0 : atom_getfloat(&value));
  } else if (p.conversion == 'c') {
    field += 'c';
    std::snprintf(buffer, sizeof buffer, field.c_str(),
                  value.a_type == A_SYM ? 0 : int(atom_getlong(&value)));
  } else {
    field += "ll";
    field += p.conversion;
    long long n = value.a_type == A_SYM ? 0 : atom_getlong(&value);
    std::snprintf(buffer, sizeof buffer, field.c_str(), n);
  }
  return buffer;
}

void sprintf_output(t_sprintf *x) {
  SprintfState &st = *x->s_state;
  std::string text;
  size_t next = 0;
  for (const Piece &p : st.pieces) text += p.conversion ? format_one(p, st.values[next++]) : p.text;
  if (x->s_symout) {
    t_atom a = sym_atom(gensym(text.c_str()));
    outlet_anything(x->s_out, gensym("symbol"), 1, &a);
    return;
  }
  std::vector<t_atom> atoms;
  std::string why;
  if (!parse_atoms(text, atoms, &why)) {
    t_atom a = sym_atom(gensym(text.c_str()));
    outlet_anything(x->s_out, gensym("symbol"), 1, &a);
    return;
  }
  outlet_atoms(x->s_out, atoms);
}

void sprintf_anything(t_sprintf *x, t_symbol *s, long argc, t_atom *argv) {
  SprintfState &st = *x->s_state;
  long inlet = proxy_getinlet(&x->s_ob);
  std::vector<t_atom> atoms = message_atoms(s, argc, argv);
  for (size_t i = 0; i < atoms.size() && inlet + i < st.values.size(); ++i) st.values[inlet + i] = atoms[i];
  if (inlet == 0) sprintf_output(x);
}

void sprintf_setup(t_class *c) { class_addmethod(c, LOOM_METHOD(sprintf_anything), "anything", A_GIMME, 0); }

}  // namespace

void register_sprintf_class() {
  register_control_class({"sprintf"}, LOOM_METHOD(sprintf_create), LOOM_METHOD(sprintf_free),
                         sizeof(t_sprintf), sprintf_setup,
                         {{"(anything) Fills Conversion {n}"}, {"(anything) Formatted Message"}});
}

}  // namespace loom::rt
