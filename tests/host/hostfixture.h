// The fixture of the host tests: a harness, the test classes, the patch files most tests
// load, and direct looks at a host's records.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "harness.h"
#include "hostpatch.h"
#include "shared/pool_records.h"
#include "testclasses.h"

class HostTest : public ::testing::Test {
 protected:
  HostTest();

  // Writes tempDir()/NAME.maxpat.
  void patch(const std::string &name, const std::vector<nlohmann::json> &boxes,
             const std::vector<hostpatch::Cord> &cords = {});

  static PoolHost *pool(t_object *x) { return reinterpret_cast<PoolHost *>(x); }
  static PatchSlot *slot(t_object *x, long number) { return pool(x)->slots[number - 1]; }
  static bool loaded(t_object *x, long number);  // slot exists, holds a patcher and is ready

  // A host method called as hosted objects call it, through getfn.
  static t_int query(t_object *host, const char *selector);
  static t_int query(t_object *host, const char *selector, t_int a);
  static t_int query(t_object *host, const char *selector, t_int a, t_int b);

  // The last vector of a probe.
  static std::vector<float> last(const std::vector<float> &probe, size_t vectorSize = 64);

  bool logClean() const;  // no error lines

  loom::test::Harness h;
};
