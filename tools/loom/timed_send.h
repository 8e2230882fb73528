// --send "[MS] TARGET MESSAGE": messages the command line gives a patch, delivered on the
// scheduler context at logical time MS (0 when left out). TARGET is a box of the Session
// (a name, NAME.BOX, or a box of the top patch by scripting name or id) or, failing that, a
// receive name, as a message box's "; TARGET MESSAGE" line reaches it, or else an object bound
// to the name (a buffer~).
#pragma once

#include <string>
#include <vector>

#include "loom/loom.h"

namespace loom::rt {
class Session;
}

namespace loom::tool {

struct TimedSend {
  double ms = 0;
  std::string target;
  t_symbol *selector = nullptr;
  std::vector<t_atom> args;
  std::string text;  // as given, for messages
};

// False, with the reason, for a text that is not "[MS] TARGET MESSAGE".
bool parse_timed_send(const std::string &text, TimedSend &out, std::string &why);

// Delivers the sends at their times as logical time moves on. A target that names nothing
// when its time comes is an error in the log, and failed() tells.
class TimedSends {
 public:
  TimedSends(rt::Session &session, std::vector<TimedSend> sends);
  ~TimedSends();  // what has not been delivered yet is dropped
  TimedSends(const TimedSends &) = delete;
  TimedSends &operator=(const TimedSends &) = delete;

  // Sets every send to go at its time, counted from the logical time now.
  void start();
  // Whether the target names something now; "" when it does, else the reason.
  std::string missing(const TimedSend &send) const;
  const std::vector<TimedSend> &sends() const { return sends_; }
  bool failed() const { return failed_; }
  std::vector<const TimedSend *> undelivered() const;  // those whose time has not come

 private:
  static void deliver(void *self, t_symbol *, short, t_atom *);
  struct Entry {
    TimedSends *owner;
    size_t index;
    bool delivered = false;
  };
  rt::Session &session_;
  std::vector<TimedSend> sends_;
  std::vector<Entry> entries_;
  bool failed_ = false;
};

}  // namespace loom::tool
