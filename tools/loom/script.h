// `loom run`: runs a script of lines against a Session and prints what happens.
#pragma once

#include <iosfwd>
#include <string>

#include "options.h"

namespace loom::tool {

// Runs the script read from `in` (named `source` in messages). Events go to `out`; a
// malformed line stops the run with "loom: line N: REASON" on `err` and status 2.
int run_script(std::istream &in, std::ostream &out, std::ostream &err, const CommonOptions &options);

// The lines a script is made of, as `loom run --help` shows them.
const char *script_grammar();

}  // namespace loom::tool
