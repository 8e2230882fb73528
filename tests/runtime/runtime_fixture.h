// A runtime booted in-process with the log captured, and messages written as box text.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "patcher/box_text.h"
#include "loom/loom.h"
#include "runtime.h"

namespace loom::test {

class RuntimeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    rt::boot();
    rt::set_log_sink([this](rt::LogKind kind, const std::string &text) {
      log.push_back((kind == rt::LogKind::Error   ? "error: "
                     : kind == rt::LogKind::Debug ? "debug: "
                                                  : "post: ") +
                    text);
    });
  }
  void TearDown() override {
    rt::set_debug(false);
    rt::set_log_sink({});
  }

  bool logHas(const std::string &fragment) const {
    for (const std::string &line : log)
      if (line.find(fragment) != std::string::npos) return true;
    return false;
  }

  // Sends "sel args..." into inlet `inlet` of x, as a patch cord would.
  static void send(t_object *x, long inlet, const std::string &message) {
    t_symbol *selector = nullptr;
    std::vector<t_atom> args;
    std::string why;
    ASSERT_TRUE(rt::parse_message(message, &selector, args, &why)) << why;
    rt::deliver(x, inlet, selector, static_cast<long>(args.size()), args.data());
  }

  std::vector<std::string> log;
};

// An object of class "rt.recorder" with three inlets that notes every message reaching it as
// "NAME.INLET: text" in recorded(), in arrival order.
t_object *make_recorder(const char *name);
std::vector<std::string> &recorded();

}  // namespace loom::test
