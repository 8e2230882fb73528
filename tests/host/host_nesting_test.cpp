// Hosts inside hosted patches: a patch that hosts its own file, or loads it into its host from a
// loadbang, is refused with the chain of loads named; nesting is bounded; and hosts together
// start no more worker threads than the runtime allows, running on the threads they have.
#include <algorithm>
#include <string>

#include "hostfixture.h"

namespace {

using hostpatch::message;
using hostpatch::object;

class NestingTest : public HostTest {
 protected:
  // The host in slot 1 of `host` (the first box of its patch) holds no patch.
  static bool inner_host_is_empty(t_object *host) {
    t_object *inner = jbox_get_object(jpatcher_get_firstobject(slot(host, 1)->patcher));
    if (!inner) return false;
    for (long k = 1; k <= pool(inner)->slotCount; ++k)
      if (slot(inner, k)->patcher) return false;
    return true;
  }
};

TEST_F(NestingTest, APatchHostingItsOwnFileIsRefusedWithTheChainOfLoads) {
  for (const std::string host : {"patchpool~", "patchchain~"}) {
    SCOPED_TRACE(host);
    const std::string name = "self" + std::to_string(host.size());
    patch(name, {object(host + " " + name + " declareio 0 1 0 0 1")});
    h.clearLog();
    t_object *x = h.make("patchpool~ " + name + " declareio 0 1 0 0 1");
    ASSERT_TRUE(loaded(x, 1));
    EXPECT_TRUE(h.logHas("loom: " + name + ".maxpat: a patch cannot contain itself: " + name + ".maxpat -> " +
                         name + ".maxpat"))
        << h.log().front();
    EXPECT_TRUE(h.logHas(host + ": error loading " + name + ".maxpat"));
    h.free(x);
  }
}

// The loadbang of a patch runs while it is being loaded: "loadpatch" of its own file into its
// host is refused there too, every time, instead of nesting hosts without end.
TEST_F(NestingTest, ALoadbangLoadingItsOwnFileIntoItsHostIsRefused) {
  patch("again",
        {object("patchpool~ declareio 0 1 0 0 1"), object("loadbang"),
         message("loadpatch again, loadpatch again")},
        {{1, 0, 2, 0}, {2, 0, 0, 0}});
  t_object *x = h.make("patchpool~ again declareio 0 1 0 0 1");
  ASSERT_TRUE(loaded(x, 1));
  long refusals = std::count_if(h.log().begin(), h.log().end(), [](const std::string &line) {
    return line.find("again.maxpat: a patch cannot contain itself") != std::string::npos;
  });
  EXPECT_EQ(refusals, 2);
  EXPECT_TRUE(inner_host_is_empty(x));

  // Loaded once into the last slot, the same.
  patch("me", {object("patchpool~ me declareio 0 1 0 0 1")});
  h.clearLog();
  h.send(x, 0, "loadpatch 4096 me");
  ASSERT_TRUE(loaded(x, 4096));
  EXPECT_TRUE(h.logHas("me.maxpat: a patch cannot contain itself"));
}

// Different files each hosting the next: the chain stops at a bound, with the chain named.
TEST_F(NestingTest, NestingOfHostsIsBounded) {
  const int files = 40;
  for (int k = 0; k < files; ++k)
    patch("level" + std::to_string(k),
          {object("patchchain~ level" + std::to_string(k + 1) + " declareio 0 1 0 0")});
  t_object *x = h.make("patchchain~ level0 declareio 0 1 0 0");
  ASSERT_NE(x, nullptr);
  EXPECT_TRUE(
      h.logHas("level32.maxpat: patcher files nested more than 32 deep: level0.maxpat -> level1.maxpat"));
  EXPECT_FALSE(h.logHas("level33.maxpat"));
}

// Past the runtime's thread limit a new host has fewer workers, down to none, and still
// renders every slot; the limit is reported once. Freed hosts give their threads back.
TEST_F(NestingTest, HostsTogetherStayWithinTheThreadLimitAndStillRender) {
  const long threads = std::min(4L, loom_processor_count());
  if (threads < 2) GTEST_SKIP() << "needs two processors";
  const long hostsToFill = (loom_thread_limit() + threads - 2) / (threads - 1);
  std::vector<t_object *> hosts;
  std::vector<const std::vector<float> *> outs;
  for (long k = 0; k < hostsToFill + 2; ++k) {
    t_object *x = h.make("patchpool~ declareio 0 1 0 0 " + std::to_string(threads));
    ASSERT_NE(x, nullptr);
    for (int s = 0; s < 3; ++s) h.send(x, 0, "loadpatch add 0.25");
    outs.push_back(&h.probe(x, 0));
    hosts.push_back(x);
  }
  long workers = 0;
  for (t_object *x : hosts) workers += pool(x)->threadCount - 1;
  EXPECT_EQ(workers, loom_thread_limit());
  EXPECT_EQ(pool(hosts.back())->threadCount, 1);
  long reports = std::count_if(h.log().begin(), h.log().end(), [](const std::string &line) {
    return line.find("threads are running") != std::string::npos;
  });
  EXPECT_EQ(reports, 1);
  h.dsp();
  h.tick(2);
  for (const auto *out : outs) EXPECT_EQ(last(*out), std::vector<float>(64, 0.75f));

  h.free(hosts.front());
  t_object *late = h.make("patchpool~ declareio 0 1 0 0 " + std::to_string(threads));
  EXPECT_EQ(pool(late)->threadCount, threads);
}

}  // namespace
