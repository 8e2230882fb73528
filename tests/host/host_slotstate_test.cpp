// pool.self~ and pool.slot~ driving their own slot, and the hosted-patch objects outside any
// host.
#include <string>

#include "hostfixture.h"

namespace {

using hostpatch::object;

// Adds two patch files to those HostTest writes. The base constructor runs first, so h and its
// temporary directory already exist when patch() is called here.
class SlotStateTest : public HostTest {
 protected:
  SlotStateTest() {
    // pool.self~ 1 0 with its outlets on message outputs 1 (index), 2 (mute), 3 (busy).
    patch("selfed", {object("in 1"), object("pool.self~ 1 0"), object("out 1"), object("out 2"), object("out 3"),
                     object("sig~ 1"), object("pool.out~ 1")},
          {{0, 0, 1, 0}, {1, 0, 2, 0}, {1, 1, 3, 0}, {1, 2, 4, 0}, {5, 0, 6, 0}});
    // In both patches the constant 1 reaches pool.out~ without passing the slot object, so the
    // host's signal output shows directly whether the slot ran: 1 when on, 0 when off.
    patch("slotted", {object("in 1"), object("pool.slot~"), object("out 1"), object("sig~ 1"), object("pool.out~ 1")},
          {{0, 0, 1, 0}, {1, 0, 2, 0}, {3, 0, 4, 0}});
  }
};

TEST_F(SlotStateTest, PoolSlotStartsOffAndOneNumberSetsBothFlags) {
  t_object *x = h.make("patchpool~ slotted declareio 0 1 1 1 1");
  const auto &out = h.probe(x, 0);
  // Outlet 0 of the host carries the signal, so message output 1 is outlet 1.
  const auto &index = h.watch(x, 1);
  h.dsp();
  h.tick();
  EXPECT_EQ(slot(x, 1)->on, 0);
  EXPECT_EQ(last(out), std::vector<float>(64, 0.0f));
  h.send(x, 0, "int 1");
  h.tick();
  EXPECT_EQ(slot(x, 1)->busy, 1);
  EXPECT_EQ(last(out), std::vector<float>(64, 1.0f));
  // The only loaded slot is busy, so the search finds none and target becomes -1. Sending target 0
  // first lets the next int reach the slot again.
  h.send(x, 0, "targetfree");
  EXPECT_EQ(pool(x)->target, -1);
  h.send(x, 0, "target 0");
  h.send(x, 0, "int 0");  // free for targetfree, and switched off
  h.send(x, 0, "targetfree");
  EXPECT_EQ(pool(x)->target, 1);
  EXPECT_EQ(slot(x, 1)->on, 0);
  // A slot that is switched off still answers messages. The watch has been recording since before
  // int 1 and int 0, so the single entry also shows that neither of them reported anything.
  h.send(x, 0, "bang");
  EXPECT_EQ(index, std::vector<std::string>{"int 1"});
}

TEST_F(SlotStateTest, PoolSelfReportsInOrderAndMutes) {
  t_object *x = h.make("patchpool~ declareio 0 1 1 3 1");
  h.send(x, 0, "loadpatch 7 selfed");
  EXPECT_EQ(slot(x, 7)->on, 1);
  EXPECT_EQ(slot(x, 7)->busy, 0);
  // events() keeps one list across all watched outlets, which is what lets the test check the
  // order between outlets: right to left, with the index last.
  for (long o = 1; o <= 3; ++o) h.watch(x, o);
  h.send(x, 0, "target 7");
  h.send(x, 0, "bang");
  // Outlets of the host: 1 index, 2 mute, 3 busy.
  EXPECT_EQ(h.events(), (std::vector<std::string>{"patchpool~[3]: int 0", "patchpool~[2]: int 0", "patchpool~[1]: int 7"}));

  const auto &out = h.probe(x, 0);
  h.dsp();
  h.tick();
  EXPECT_EQ(last(out), std::vector<float>(64, 1.0f));
  h.send(x, 0, "mute 1");
  EXPECT_EQ(h.events().back(), "patchpool~[2]: int 1");
  h.tick();
  EXPECT_EQ(last(out), std::vector<float>(64, 0.0f));
  // One number sets both flags: the slot muted above is on again and now busy. Mute is the inverse
  // of on, so it reports 0 while busy reports 1.
  h.send(x, 0, "flags 1");
  EXPECT_EQ(slot(x, 7)->on, 1);
  EXPECT_EQ(slot(x, 7)->busy, 1);
  auto &ev = h.events();
  // Two reports come from one message, so the last two events are compared, busy before mute.
  EXPECT_EQ(std::vector<std::string>(ev.end() - 2, ev.end()),
            (std::vector<std::string>{"patchpool~[3]: int 1", "patchpool~[2]: int 0"}));
  h.send(x, 0, "busy 0");
  EXPECT_EQ(h.events().back(), "patchpool~[3]: int 0");
}

TEST_F(SlotStateTest, DeleteGoesThroughTheClock) {
  t_object *x = h.make("patchpool~ declareio 0 1 1 3 1");
  // Without a number each load takes the next free slot, here 1 and then 2.
  h.send(x, 0, "loadpatch selfed");
  h.send(x, 0, "loadpatch selfed");
  h.send(x, 0, "target 2");
  h.send(x, 0, "delete");
  EXPECT_TRUE(loaded(x, 2));  // still handling the message: nothing deleted yet
  h.tick();
  // The slot record outlives its patch, so it can still be read here; just its patcher is gone.
  EXPECT_EQ(slot(x, 2)->patcher, nullptr);
  EXPECT_TRUE(loaded(x, 1));
  EXPECT_TRUE(logClean());
}

TEST_F(SlotStateTest, OutsideAHostTheObjectsAreQuietAndHarmless) {
  t_object *self = h.make("pool.self~ 1 1");
  t_object *compact = h.make("pool.slot~ 1");
  h.watch(self, 0);
  h.watch(self, 1);
  h.watch(self, 2);
  h.watch(compact, 0);
  h.send(self, 0, "bang");
  h.send(compact, 0, "bang");
  h.send(self, 0, "delete");
  h.send(compact, 0, "delete");
  h.tick();
  // The arguments 1 1 have no slot to act on: the bang reports busy 0 and mute 1, no index leaves
  // outlet 0, and pool.slot~ sends nothing.
  EXPECT_EQ(h.events(), (std::vector<std::string>{"pool.self~[2]: int 0", "pool.self~[1]: int 1"}));

  t_object *sig = h.make("sig~ 0.5");
  t_object *out = h.make("pool.out~ 1");
  t_object *in = h.make("pool.in~ 1");
  h.connect(sig, 0, out, 0);
  const auto &silence = h.probe(in, 0);
  h.dsp();
  h.tick();
  EXPECT_EQ(last(silence), std::vector<float>(64, 0.0f));
  EXPECT_TRUE(logClean());
}

TEST_F(SlotStateTest, AssistTexts) {
  struct Case {
    const char *box;
    long which, index;
    const char *text;
  };
  const Case cases[] = {
      {"pool.in~ 2", ASSIST_INLET, 0, "(int) Inlet Number"},
      {"pool.in~ 2", ASSIST_OUTLET, 0, "(signal) Signal Input 2 of Patcher"},
      {"pool.out~ 3", ASSIST_INLET, 0, "(signal) Signal Output 3 of Patcher / (int) Outlet Number"},
      {"pool.self~", ASSIST_INLET, 0, "Set Mute / Busy / Flags, Bang for Report"},
      {"pool.self~", ASSIST_OUTLET, 0, "Patch Index"},
      {"pool.self~", ASSIST_OUTLET, 1, "Mute Status"},
      {"pool.self~", ASSIST_OUTLET, 2, "Busy Status"},
      {"pool.slot~", ASSIST_INLET, 0, "Busy / On (0 or 1), Bang for Index"},
      {"pool.slot~", ASSIST_OUTLET, 0, "Patch Index"},
  };
  for (const Case &c : cases) {
    t_object *x = h.make(c.box);
    // The box text is added to a failure because all rows share this one line.
    EXPECT_EQ(loom::test::assistText(x, c.which, c.index), c.text) << c.box;
  }
}

}  // namespace
