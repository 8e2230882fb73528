// Box text: the one reader of typed text (object boxes, message boxes, script lines) into
// atoms, and the #1..#9 / $1..$9 argument substitutions.
#pragma once

#include <string>
#include <vector>

#include "loom/loom.h"

namespace loom::rt {

// Reads `text` as Max does: whitespace separates atoms; integers and floats become numbers,
// everything else a symbol; "double quotes" make one symbol of text with spaces, and a
// backslash takes the next character as it is. A bare comma is its own atom, the symbol ",",
// and so is a bare semicolon, ";", so message boxes can split on them. False (with the reason
// in *why) for an unterminated quote or a trailing backslash; *out is then left empty.
bool parse_atoms(const std::string &text, std::vector<t_atom> &out, std::string *why);

// The symbol that a bare comma becomes.
t_symbol *comma_symbol();
t_symbol *semicolon_symbol();  // the symbol that a bare semicolon becomes

// Replaces "#1".."#9" with args[0..8] ("#N" without an argument becomes 0). A symbol that is
// exactly "#N" takes the argument atom as it is; one that contains "#N" among other text gets
// the argument's text in its place and stays a symbol. With `instance`, "#0" is replaced by it
// the same way, and so are three dashes starting a symbol ("---name"): the name unique to one
// loaded patch file, for its private send and buffer names.
void substitute_patcher_args(std::vector<t_atom> &atoms, long argc, const t_atom *argv,
                             t_symbol *instance = nullptr);

// The same for message boxes with "$1".."$9".
void substitute_message_args(std::vector<t_atom> &atoms, long argc, const t_atom *argv);

// A message given as box text ("float 0.5", "list 1 2", "foo 1", "5", "1 2"): a leading
// symbol is the selector; a leading number makes an "int", "float" or "list" message.
// False for empty or unreadable text.
bool parse_message(const std::string &text, t_symbol **selector, std::vector<t_atom> &args, std::string *why);

// The text of one message as outlets are watched: "bang", "int 5", "list 1 2.5 foo", "foo 1 2".
std::string message_text(t_symbol *selector, long argc, const t_atom *argv);

}  // namespace loom::rt
