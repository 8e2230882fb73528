// Box text: reading typed text into atoms, and argument substitution.
#include "patcher/box_text.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "runtime.h"

namespace loom::rt {
namespace {

// Reads typed text into atoms and messages, and fills numbered placeholders in atoms. parse_atoms
// cuts the text into tokens and hands unquoted ones to number_atom; what that refuses becomes a
// symbol, and parse_message then splits the atoms into selector and arguments. Both public
// substitutions run through substitute, differing in the marker and in whether digit 0 counts.
// Substitution works on atoms already parsed, so an argument holding spaces or commas stays inside
// one atom and is not split again.
bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// A token that reads completely as a number becomes that number: an integer when it has
// no point or exponent and fits 32 bits, otherwise a float.
bool number_atom(const std::string &token, t_atom &a) {
  if (token.empty()) return false;
  size_t i = (token[0] == '-' || token[0] == '+') ? 1 : 0;
  if (i >= token.size()) return false;
  bool leadingDigit = token[i] >= '0' && token[i] <= '9';
  bool pointDigit = token[i] == '.' && i + 1 < token.size() && token[i + 1] >= '0' && token[i + 1] <= '9';
  if (!leadingDigit && !pointDigit) return false;  // keeps "inf", "nan", "-" and "." symbols
  bool integral = token.find_first_of(".eE") == std::string::npos;
  const char *begin = token.c_str();
  char *end = nullptr;
  if (integral) {
    // strtoll sets errno only when it fails, so an ERANGE left by an earlier call would otherwise
    // reject a good integer. A value outside 32 bits, such as 3000000000, falls through to strtod
    // and becomes a float.
    errno = 0;
    long long v = std::strtoll(begin, &end, 10);
    if (*end == '\0' && errno == 0 && v >= INT32_MIN && v <= INT32_MAX) {
      atom_setlong(&a, static_cast<t_atom_long>(v));
      return true;
    }
  }
  double f = std::strtod(begin, &end);
  // Unread text means the token is no number: "1.2.3" stops before ".3" and "12abc" before "a", so
  // both stay symbols.
  if (*end != '\0') return false;
  atom_setfloat(&a, f);
  return true;
}

std::string atom_text(const t_atom &a) { return atoms_text(1, &a); }

// Finds marker followed by a digit `lowest`..9 at or after `from`.
size_t find_argument(const std::string &s, char marker, char lowest, size_t from) {
  // Resuming one character after a failed match lets "##1" match at its second marker; a marker
  // that ends the string has no digit and does not match.
  for (size_t i = s.find(marker, from); i != std::string::npos; i = s.find(marker, i + 1))
    if (i + 1 < s.size() && s[i + 1] >= lowest && s[i + 1] <= '9') return i;
  return std::string::npos;
}

// `zero`, when given, is what marker-0 stands for.
void substitute(std::vector<t_atom> &atoms, char marker, long argc, const t_atom *argv, const t_atom *zero) {
  // Without `zero`, "0" falls below the lowest digit, so marker-0 stays in the text and the lambda
  // does not dereference the null pointer.
  char lowest = zero ? '0' : '1';
  auto argument = [&](char digit) {
    if (digit == '0') return *zero;
    // Digits count from 1: '3' gives index 2, which with two arguments is out of range and yields
    // the integer 0.
    long index = digit - '1';
    t_atom a;
    if (index < argc) return argv[index];
    atom_setlong(&a, 0);
    return a;
  };
  for (t_atom &a : atoms) {
    if (a.a_type != A_SYM || !a.a_w.w_sym) continue;
    std::string s = a.a_w.w_sym->s_name;
    size_t at = find_argument(s, marker, lowest, 0);
    if (at == std::string::npos) continue;
    // A match in a two-character symbol is the whole symbol, so the atom takes the argument with
    // its type: "#1" with 440 becomes the integer 440, not a symbol.
    if (s.size() == 2) {
      a = argument(s[1]);
      continue;
    }
    std::string out;
    size_t from = 0;
    // The search goes on in `s`, not in `out`, so placeholders inside an inserted argument are not
    // expanded again. "a#1b#2" with 5 and x gives "a5bx"; "#12" is "#1" followed by a plain 2.
    for (; at != std::string::npos; at = find_argument(s, marker, lowest, from)) {
      out += s.substr(from, at - from);
      out += atom_text(argument(s[at + 1]));
      from = at + 2;
    }
    out += s.substr(from);
    atom_setsym(&a, gensym(out.c_str()));
  }
}

}  // namespace

t_symbol *comma_symbol() { return gensym(","); }
t_symbol *semicolon_symbol() { return gensym(";"); }

bool parse_atoms(const std::string &text, std::vector<t_atom> &out, std::string *why) {
  out.clear();
  size_t i = 0, n = text.size();
  while (i < n) {
    if (is_space(text[i])) {
      ++i;
      continue;
    }
    t_atom a;
    if (text[i] == ',' || text[i] == ';') {
      atom_setsym(&a, text[i] == ',' ? comma_symbol() : semicolon_symbol());
      out.push_back(a);
      ++i;
      continue;
    }
    std::string token;
    bool quoted = false;
    // A token runs to whitespace or a bare comma or semicolon; quotes may open and close
    // inside it.
    while (i < n && !is_space(text[i]) && text[i] != ',' && text[i] != ';') {
      char c = text[i];
      if (c == '\\') {
        if (i + 1 >= n) {
          if (why) *why = "backslash at the end of the text";
          out.clear();
          return false;
        }
        token += text[i + 1];
        // An escape counts as quoting, so \5 makes the symbol "5" rather than a number.
        quoted = true;
        i += 2;
      } else if (c == '"') {
        size_t close = i + 1;
        std::string inner;
        while (close < n && text[close] != '"') {
          // Stepping over the backslash here keeps an escaped quote from closing the string.
          if (text[close] == '\\' && close + 1 < n) ++close;
          inner += text[close++];
        }
        if (close >= n) {
          if (why) *why = "unterminated quote";
          out.clear();
          return false;
        }
        token += inner;
        quoted = true;
        i = close + 1;
      } else {
        token += c;
        ++i;
      }
    }
    if (quoted || !number_atom(token, a)) atom_setsym(&a, gensym(token.c_str()));
    out.push_back(a);
  }
  return true;
}

void substitute_patcher_args(std::vector<t_atom> &atoms, long argc, const t_atom *argv, t_symbol *instance) {
  t_atom zero;
  if (instance) atom_setsym(&zero, instance);
  substitute(atoms, '#', argc, argv, instance ? &zero : nullptr);
  // The dashes are replaced after the "#" pass, so a symbol that begins with "---" only once its
  // argument is filled in is covered too. With instance "u7", "---buf" becomes "u7buf".
  if (!instance) return;
  for (t_atom &a : atoms)
    if (a.a_type == A_SYM && a.a_w.w_sym && std::string(a.a_w.w_sym->s_name).rfind("---", 0) == 0)
      atom_setsym(&a, gensym((std::string(instance->s_name) + (a.a_w.w_sym->s_name + 3)).c_str()));
}

void substitute_message_args(std::vector<t_atom> &atoms, long argc, const t_atom *argv) {
  substitute(atoms, '$', argc, argv, nullptr);
}

bool parse_message(const std::string &text, t_symbol **selector, std::vector<t_atom> &args,
                   std::string *why) {
  std::vector<t_atom> atoms;
  if (!parse_atoms(text, atoms, why)) return false;
  // Text of nothing but whitespace parses without error into no atoms, so it has to be refused
  // here.
  if (atoms.empty()) {
    if (why) *why = "no message";
    return false;
  }
  // A leading symbol is taken out of the arguments, while leading numbers stay in them: "foo 1"
  // gives foo with [1], "5" gives int with [5], "1 2" gives list with [1 2].
  if (atoms[0].a_type == A_SYM) {
    *selector = atoms[0].a_w.w_sym;
    args.assign(atoms.begin() + 1, atoms.end());
  } else {
    *selector = atoms.size() > 1 ? gensym("list") : gensym(atoms[0].a_type == A_LONG ? "int" : "float");
    args = atoms;
  }
  return true;
}

std::string message_text(t_symbol *selector, long argc, const t_atom *argv) {
  std::string text = selector ? selector->s_name : "";
  if (argc > 0) text += " " + atoms_text(argc, argv);
  return text;
}

}  // namespace loom::rt
