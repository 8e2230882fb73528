// Tables of message cases for the control objects: a box is made, every outlet watched, the
// messages sent to its left inlet, and what its outlets sent compared with what was wanted.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "harness.h"

namespace loom::test {

using Lines = std::vector<std::string>;

struct MessageCase {
  const char *what;
  Lines send;                    // to the box's left inlet, in order
  Lines want;                    // what its outlets send, as "c[OUTLET]: text"
  const char *logged = nullptr;  // a fragment the log must hold
};

// Makes `box` as "c" with every outlet watched, sends each message and returns the events.
inline Lines run_messages(Harness &h, const std::string &box, const Lines &send) {
  t_object *x = h.make(box, "c");
  EXPECT_NE(x, nullptr) << box;
  if (!x) return {};
  for (long i = 0; i < outletCount(x); ++i) h.watch(x, i);
  for (const std::string &m : send) h.send(x, 0, m);
  return h.events();
}

// Each case in a fresh harness.
inline void check_message_cases(const std::string &box, const std::vector<MessageCase> &cases) {
  for (const MessageCase &c : cases) {
    Harness h;
    EXPECT_EQ(run_messages(h, box, c.send), c.want) << c.what;
    if (c.logged) {
      EXPECT_TRUE(h.logHas(c.logged)) << c.what << ": the log lacks " << c.logged;
    }
  }
}

}  // namespace loom::test
