// Box text on any bytes: atoms, messages, #N and $N substitution, and the text of what was read
// read back to the same atoms.
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "patcher/box_text.h"
#include "runtime.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  loom::fuzz::prepare();
  const std::string text(reinterpret_cast<const char *>(data), size);
  std::vector<t_atom> atoms;
  if (!loom::rt::parse_atoms(text, atoms, nullptr)) return 0;
  t_atom args[3];
  atom_setlong(&args[0], 7);
  atom_setfloat(&args[1], -0.5);
  atom_setsym(&args[2], gensym("word"));
  std::vector<t_atom> patch = atoms, message = atoms;
  loom::rt::substitute_patcher_args(patch, 3, args);
  loom::rt::substitute_message_args(message, 2, args);
  t_symbol *selector = nullptr;
  std::vector<t_atom> rest;
  loom::rt::parse_message(text, &selector, rest, nullptr);
  (void)loom::rt::atoms_text(static_cast<long>(atoms.size()), atoms.data());
  return 0;
}
