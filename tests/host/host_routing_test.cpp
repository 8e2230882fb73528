// Messages into hosted patches: to every slot or one target, "targetfree", the `in` objects
// of subpatchers, and the window requests.
#include <string>

#include "hostfixture.h"

namespace {

using hostpatch::message;
using hostpatch::object;

class RoutingTest : public HostTest {
 protected:
  RoutingTest() {
    patch("io", {object("in 1"), object("out 1")}, {{0, 0, 1, 0}});
    // A patch whose `in 1` sits inside a subpatcher.
    patch("deep", {hostpatch::subpatcher("p inner", hostpatch::patcher({object("in 1"), message("deep $1"), object("out 1")},
                                                                        {{0, 0, 1, 0}, {1, 0, 2, 0}}))});
  }
  // A host with one message input and output and `slots` echo patches tagged 1, 2, ...
  t_object *echoes(int slots) {
    t_object *x = h.make("patchpool~ declareio 0 0 1 1 1");
    // Each echo patch puts its tag before the value, so "list 2 7" says that slot 2 got the 7.
    for (int k = 1; k <= slots; ++k) h.send(x, 0, "loadpatch echo " + std::to_string(k));
    h.watch(x, 0);
    return x;
  }
};

TEST_F(RoutingTest, MessagesGoToEverySlotOrToTheTarget) {
  t_object *x = echoes(3);
  const auto &seen = h.watch(x, 0);
  struct Case {
    const char *setting;
    std::vector<std::string> expected;
  };
  // 0 means every slot, in slot order. A value that is not the number of a slot reaches none: 5 is
  // past the three slots and -1 is below them. The last case shows that the host recovers from
  // such a target.
  const Case cases[] = {
      {"target 0", {"list 1 7", "list 2 7", "list 3 7"}},
      {"target 2", {"list 2 7"}},
      {"target 5", {}},
      {"target -1", {}},
      {"target 3", {"list 3 7"}},
  };
  for (const Case &c : cases) {
    h.send(x, 0, c.setting);
    size_t before = seen.size();
    h.send(x, 0, "int 7");
    EXPECT_EQ(std::vector<std::string>(seen.begin() + static_cast<long>(before), seen.end()), c.expected) << c.setting;
  }
}

TEST_F(RoutingTest, EverySelectorArrivesAsSentBroadcastOrTargeted) {
  t_object *x = h.make("patchpool~ io declareio 0 0 1 1 1");
  const auto &seen = h.watch(x, 0);
  const std::vector<std::string> messages = {"bang", "int 3", "float 0.5", "list 1 2.5 foo", "hello 4 you"};
  // With one slot loaded, broadcast and target must give the same results. The form is compared
  // too: "int 3" must not come back as a list.
  for (const char *setting : {"target 0", "target 1"}) {
    h.send(x, 0, setting);
    size_t before = seen.size();
    for (const std::string &m : messages) h.send(x, 0, m);
    EXPECT_EQ(std::vector<std::string>(seen.begin() + static_cast<long>(before), seen.end()), messages) << setting;
  }
}

TEST_F(RoutingTest, TheTargetReachesInObjectsInSubpatchers) {
  t_object *x = h.make("patchpool~ declareio 0 0 1 1 1");
  h.send(x, 0, "loadpatch echo 1");
  h.send(x, 0, "loadpatch deep");
  const auto &seen = h.watch(x, 0);
  h.send(x, 0, "target 2");
  h.send(x, 0, "int 4");
  EXPECT_EQ(seen, std::vector<std::string>{"deep 4"});
  h.send(x, 0, "target 0");
  h.send(x, 0, "int 5");
  EXPECT_EQ(seen, (std::vector<std::string>{"deep 4", "list 1 5", "deep 5"}));
}

// The parent patch turns a slot's reply into "deletepatch" or "loadpatch" for that same slot:
// the delivery ends with the first reply, since the slot's other `in` objects went with its
// patcher, and the slot ends up deleted or reloaded.
TEST_F(RoutingTest, AReplyThatEmptiesItsOwnSlotEndsTheDelivery) {
  // Both `in 1` objects feed the same message box, so one int would bring two replies if the slot
  // were left alone. A single reply shows that the delivery stopped.
  patch("twice", {object("in 1"), message("#1 $1"), object("out 1"), object("in 1")},
        {{0, 0, 1, 0}, {1, 0, 2, 0}, {3, 0, 1, 0}});
  for (const char *reply : {"deletepatch $1", "loadpatch $1 echo 9"}) {
    SCOPED_TRACE(reply);
    t_object *x = h.make("patchpool~ declareio 0 0 1 1 1");
    h.send(x, 0, "loadpatch twice 1");
    h.send(x, 0, "loadpatch twice 2");
    const auto &seen = h.watch(x, 0);
    t_object *loop = h.make(std::string("message ") + reply);
    h.connect(x, 0, loop, 0);
    // This closes the loop: the reply "list 2 5" puts 2 in $1, so the host gets "deletepatch 2" or
    // "loadpatch 2 echo 9" while it is still delivering the 5 to slot 2.
    h.connect(loop, 0, x, 0);
    h.send(x, 0, "target 2");
    h.send(x, 0, "int 5");
    EXPECT_EQ(seen, std::vector<std::string>{"list 2 5"});
    EXPECT_TRUE(loaded(x, 1));
    if (reply[0] == 'd')
      EXPECT_EQ(slot(x, 2)->patcher, nullptr);
    else
      EXPECT_EQ(atom_getlong(&slot(x, 2)->args[0]), 9);
  }
  EXPECT_TRUE(logClean());
}

TEST_F(RoutingTest, AnInletWithoutMessageInputIsIgnored) {
  t_object *x = h.make("patchpool~ echo declareio 2 0 1 1 1 args 1");
  const auto &seen = h.watch(x, 0);
  // Inlet index 1 belongs to the second signal input alone; the host has a single message input,
  // so the int is dropped.
  h.send(x, 1, "int 3");
  EXPECT_TRUE(seen.empty());
  h.send(x, 0, "int 3");
  EXPECT_EQ(seen, std::vector<std::string>{"list 1 3"});
}

TEST_F(RoutingTest, TargetfreeFindsTheFirstFreeSlotInItsRange) {
  t_object *x = echoes(5);
  query(x, "set_patch_busy", 1, 1);
  query(x, "set_patch_busy", 4, 1);
  struct Case {
    const char *message;
    long target;
  };
  // Slots 1 and 4 are busy, so 2, 3 and 5 are free. A single number is the upper end of a range
  // from 1: "targetfree 3" searches 1 to 3 and finds 2. A lower end of 0 counts as 1, and a
  // reversed range such as 5 3 gives -1.
  const Case cases[] = {
      {"targetfree", 2},     {"targetfree 3", 2},   {"targetfree 1", -1}, {"targetfree 3 5", 3},
      {"targetfree 4 5", 5}, {"targetfree 5 3", -1}, {"targetfree 0 1", -1}, {"targetfree 0 2", 2},
      {"targetfree 9 9", 5},  // both cut to the five slots there are: 5 ... 5
  };
  for (const Case &c : cases) {
    h.send(x, 0, "target 0");
    h.send(x, 0, c.message);
    EXPECT_EQ(pool(x)->target, c.target) << c.message;
  }
  for (t_int n = 1; n <= 5; ++n) query(x, "set_patch_busy", n, 1);
  h.send(x, 0, "targetfree");
  EXPECT_EQ(pool(x)->target, -1);
  const auto &seen = h.watch(x, 0);
  size_t before = seen.size();
  // A target of -1 must keep the bang from every slot, where 0 would send it to all five.
  h.send(x, 0, "bang");
  EXPECT_EQ(seen.size(), before);
}

TEST_F(RoutingTest, WindowsOpenAndCloseOnRequest) {
  t_object *x = h.make("patchpool~ declareio 0 0 1 1 1");
  h.send(x, 0, "loadpatch 3 echo 3");
  h.clearLog();
  // Slot 1 is empty and the second message gives no number: neither opens a window or logs an
  // error. The dblclick below finds the first occupied slot, 3, by itself.
  h.send(x, 0, "open 1");
  h.send(x, 0, "open");
  EXPECT_TRUE(h.log().empty());
  object_method(x, gensym("dblclick"));
  EXPECT_TRUE(h.logHas("front echo.maxpat (3)"));
  h.clearLog();
  h.send(x, 0, "wclose 3");
  EXPECT_TRUE(h.logHas("close echo.maxpat (3)"));
  h.clearLog();
  h.send(x, 0, "open 3");
  EXPECT_TRUE(h.logHas("front echo.maxpat (3)"));
}

TEST_F(RoutingTest, DblclickStopsAtAnOccupiedSlotThatIsNotReady) {
  t_object *x = h.make("patchpool~ declareio 0 0 1 1 1");
  h.send(x, 0, "loadpatch echo 1");
  h.send(x, 0, "loadpatch echo 2");
  h.sched(x, 0, "deletepatch 1");  // hidden at once, removed at the next main-thread turn
  h.clearLog();
  // Slot 1 still has its patcher but is no longer ready. The search ends there and does not go on
  // to slot 2, so no window comes to the front.
  object_method(x, gensym("dblclick"));
  h.tick();
  EXPECT_FALSE(h.logHas("front"));
}

}  // namespace
