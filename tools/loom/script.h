// `loom run`: runs a script of lines against a Session and prints what happens.
#pragma once

#include <functional>
#include <iosfwd>
#include <memory>
#include <string>

#include "options.h"

namespace loom::tool {

// Runs script lines against a Session. Offline (`loom run`) `dsp`, `tick` and `wait` move logical
// time; live (`loom play`) the patch runs in real time, so those that drive time are refused
// and a `wait` is left to the driver (takeWait). Watched messages, probed vectors and `now`
// go to `emit`, one line each.
class ScriptRunner {
 public:
  enum class Mode { Offline, Live };
  using Emit = std::function<void(const std::string &event)>;
  ScriptRunner(rt::Session &session, Emit emit, Mode mode);
  ~ScriptRunner();
  // One line as read: blanks and comments do nothing. False (with the reason) when malformed.
  bool run(std::string line, std::string &why);
  double takeWait();  // live: the milliseconds the last `wait` asked for, 0 when none

 private:
  class Commands;
  std::unique_ptr<Commands> commands_;
};

// Runs the script read from `in` (named `source` in messages). Events go to `out`; a
// malformed line stops the run with "loom: line N: REASON" on `err` and status 2.
int run_script(std::istream &in, std::ostream &out, std::ostream &err, const CommonOptions &options);

}  // namespace loom::tool
