// Inlets and outlets: placement and numbering, depth-first delivery in cord order,
// outlet-to-outlet forwarding, and what freeing does to cords.
#include "runtime_fixture.h"

namespace loom::test {
namespace {

// Wires small helper objects together, sends a message into one of them and compares the order in
// which things arrive. Recorders at the ends of cords write to recorded(), and the objects with
// special inlets write to got; SetUp empties both. Objects listed in made are freed by TearDown,
// so one that a test frees itself must be kept out of that list or removed from it.
struct Relay {
  t_object ob;
  void *out;
};
struct Two {
  t_object ob;
  void *left, *right;
};
struct Inlets {
  t_object ob;
  long stuff;
};
// An object with signal inlets starts with the larger t_pxobject header, which z_dsp_setup works
// on, in place of t_object.
struct SignalInlets {
  t_pxobject ob;
  long stuff;
};

t_class *relayClass, *twoClass, *inletsClass, *signalInletsClass, *killerClass;
t_object *victim = nullptr;
std::vector<std::string> got;

void *relay_new() {
  auto *x = static_cast<Relay *>(object_alloc(relayClass));
  x->out = outlet_new(x, nullptr);
  return x;
}
// Sends on from within its own delivery, so everything behind this outlet is done before the call
// returns. That is what makes chains depth-first and loops recursive.
void relay_anything(Relay *x, t_symbol *s, long argc, t_atom *argv) {
  outlet_anything(x->out, s, static_cast<short>(argc), argv);
}

void *two_new() {
  auto *x = static_cast<Two *>(object_alloc(twoClass));
  x->right = intout(x);  // made first, so it ends up on the right
  x->left = intout(x);
  return x;
}
// Fires the right outlet first, so the values 1 and 2 show which outlet spoke and when.
void two_bang(Two *x) {
  outlet_int(x->right, 1);
  outlet_int(x->left, 2);
}

// Inlets are made from right to left, like outlets: the proxy ends up as inlet 4, then the list
// inlet 3, the int inlet 2 and the float inlet 1. Inlet 0 belongs to the object itself and is not
// made here, which gives five in all.
void *inlets_new() {
  auto *x = static_cast<Inlets *>(object_alloc(inletsClass));
  proxy_new(x, 4, &x->stuff);
  inlet_new(x, "list");
  intin(x, 2);
  floatin(x, 1);
  return x;
}
// Numbers arriving at the int inlet come in under the selector "in2", made from the number given
// to intin; the float inlet uses "ft1" in the same way.
void inlets_in2(Inlets *, t_atom_long n) { got.push_back("in2 " + std::to_string(n)); }
void inlets_ft1(Inlets *, double f) { got.push_back("ft1 " + rt::format_float(f)); }
// The inlet number has to be asked for during the delivery; once the message is over it reads 0.
void inlets_anything(Inlets *x, t_symbol *s, long argc, t_atom *argv) {
  got.push_back(rt::message_text(s, argc, argv) + " @" + std::to_string(proxy_getinlet(&x->ob)));
}

// Two signal inlets, then a message inlet made after them.
void *signal_inlets_new() {
  auto *x = static_cast<SignalInlets *>(object_alloc(signalInletsClass));
  // The two signal inlets take numbers 0 and 1, so the proxy made next carries the number 2.
  z_dsp_setup(&x->ob, 2);
  proxy_new(x, 2, &x->stuff);
  return x;
}

void *killer_new() { return object_alloc(killerClass); }
// Frees the victim on the first message and clears the pointer, so further messages do nothing and
// the object is not freed twice.
void killer_anything(t_object *, t_symbol *, long, t_atom *) {
  if (victim) object_free(victim);
  victim = nullptr;
}

void define_classes() {
  if (relayClass) return;
  relayClass = class_new("rt.relay", LOOM_METHOD(relay_new), nullptr, sizeof(Relay), nullptr, 0);
  class_addmethod(relayClass, LOOM_METHOD(relay_anything), "anything", A_GIMME, 0);
  class_register(CLASS_BOX, relayClass);
  twoClass = class_new("rt.two", LOOM_METHOD(two_new), nullptr, sizeof(Two), nullptr, 0);
  class_addmethod(twoClass, LOOM_METHOD(two_bang), "bang", 0);
  class_register(CLASS_BOX, twoClass);
  inletsClass = class_new("rt.inlets", LOOM_METHOD(inlets_new), nullptr, sizeof(Inlets), nullptr, 0);
  class_addmethod(inletsClass, LOOM_METHOD(inlets_in2), "in2", A_LONG, 0);
  class_addmethod(inletsClass, LOOM_METHOD(inlets_ft1), "ft1", A_FLOAT, 0);
  class_addmethod(inletsClass, LOOM_METHOD(inlets_anything), "anything", A_GIMME, 0);
  class_register(CLASS_BOX, inletsClass);
  // z_dsp_free is the free function that goes with the z_dsp_setup call in the constructor.
  signalInletsClass = class_new("rt.signalinlets", LOOM_METHOD(signal_inlets_new), LOOM_METHOD(z_dsp_free),
                                sizeof(SignalInlets), nullptr, 0);
  class_addmethod(signalInletsClass, LOOM_METHOD(inlets_anything), "anything", A_GIMME, 0);
  class_dspinit(signalInletsClass);
  class_register(CLASS_BOX, signalInletsClass);
  killerClass = class_new("rt.killer", LOOM_METHOD(killer_new), nullptr, sizeof(t_object), nullptr, 0);
  class_addmethod(killerClass, LOOM_METHOD(killer_anything), "anything", A_GIMME, 0);
  class_register(CLASS_BOX, killerClass);
}

class PortsTest : public RuntimeTest {
 protected:
  void SetUp() override {
    RuntimeTest::SetUp();
    define_classes();
    recorded().clear();
    got.clear();
  }
  // Objects go before the base fixture is taken down.
  void TearDown() override {
    for (t_object *x : made) object_free(x);
    RuntimeTest::TearDown();
  }
  t_object *make(const char *cls) {
    auto *x = static_cast<t_object *>(object_new_typed(CLASS_BOX, gensym(cls), 0, nullptr));
    made.push_back(x);
    return x;
  }
  // Recorders made here are freed by TearDown; calling make_recorder directly leaves the freeing
  // to the test.
  t_object *recorder(const char *name) {
    t_object *x = make_recorder(name);
    made.push_back(x);
    return x;
  }
  void wire(t_object *from, long outlet, t_object *to, long inlet) {
    std::string why;
    ASSERT_TRUE(rt::connect(from, outlet, to, inlet, &why)) << why;
  }
  std::vector<t_object *> made;
};

TEST_F(PortsTest, OutletsAreNumberedRightToLeftInTheOrderMade) {
  t_object *two = make("rt.two");
  ASSERT_EQ(rt::outlet_count(two), 2);
  wire(two, 0, recorder("L"), 0);
  wire(two, 1, recorder("R"), 0);
  send(two, 0, "bang");
  // Outlet 0 is the leftmost one although it was made last, and the right outlet's value arrives
  // first because two_bang sends it first.
  EXPECT_EQ(recorded(), (std::vector<std::string>{"R.0: int 1", "L.0: int 2"}));
}

TEST_F(PortsTest, DeliveryIsDepthFirstInCordOrder) {
  t_object *src = make("rt.relay");
  t_object *mid = make("rt.relay");
  wire(src, 0, recorder("b"), 2);
  wire(src, 0, mid, 0);
  wire(mid, 0, recorder("d"), 1);
  wire(src, 0, recorder("e"), 0);
  send(src, 0, "foo 1 2.5");
  // "d" comes before "e" because mid passes the message on before src goes to its next cord. All
  // cords of one outlet share the order in which they were connected.
  EXPECT_EQ(recorded(), (std::vector<std::string>{"b.2: foo 1 2.5", "d.1: foo 1 2.5", "e.0: foo 1 2.5"}));
  // Only one cord per outlet-inlet pair.
  wire(src, 0, mid, 0);
  // Connecting the same pair again does not fail in wire, but the outlet keeps its three cords.
  EXPECT_EQ(rt::outlet_at(src, 0)->connections.size(), 3u);
  rt::disconnect(src, 0, mid, 0);
  recorded().clear();
  send(src, 0, "bang");
  // "d" is gone too, since it was reached only through mid.
  EXPECT_EQ(recorded(), (std::vector<std::string>{"b.2: bang", "e.0: bang"}));
}

TEST_F(PortsTest, ConnectRefusesBadNumbers) {
  t_object *a = make("rt.relay");
  t_object *b = recorder("x");
  std::string why;
  // Numbers count from 0: the relay has the single outlet 0 and the recorder the inlets 0 to 2.
  // The reason comes back in why and nothing is connected.
  EXPECT_FALSE(rt::connect(a, 1, b, 0, &why));
  EXPECT_EQ(why, "rt.relay has no outlet 1");
  EXPECT_FALSE(rt::connect(a, 0, b, 3, &why));
  EXPECT_EQ(why, "rt.recorder has no inlet 3");
  send(b, 7, "bang");
  EXPECT_TRUE(logHas("error: rt.recorder: no inlet 7"));
}

TEST_F(PortsTest, OutletAddForwardsAfterTheOutletsOwnCords) {
  t_object *inside = make("rt.relay");
  t_object *outside = make("rt.relay");
  wire(inside, 0, recorder("in"), 0);
  wire(outside, 0, recorder("out"), 0);
  // Forwards join outlets directly, so the test needs the relays' outlet pointers; no message
  // passes through the relays themselves.
  void *inOutlet = reinterpret_cast<Relay *>(inside)->out;
  void *outOutlet = reinterpret_cast<Relay *>(outside)->out;
  void *feeder = outlet_new(nullptr, nullptr);  // as a host makes for its message inputs
  ASSERT_EQ(outlet_add(feeder, inOutlet), MAX_ERR_NONE);
  ASSERT_EQ(outlet_add(inOutlet, outOutlet), MAX_ERR_NONE);
  outlet_int(feeder, 3);
  // The message goes from feeder to inOutlet, which serves its own cord first and then forwards to
  // outOutlet.
  EXPECT_EQ(recorded(), (std::vector<std::string>{"in.0: int 3", "out.0: int 3"}));

  // A loop of forwards is refused; it would never end.
  EXPECT_NE(outlet_add(outOutlet, feeder), MAX_ERR_NONE);
  // feeder leads to inOutlet and that to outOutlet, so the refused forward would have closed a
  // ring of three.
  EXPECT_TRUE(logHas("forward to each other in a loop"));

  recorded().clear();
  EXPECT_EQ(outlet_rm(inOutlet, outOutlet), MAX_ERR_NONE);
  outlet_int(feeder, 4);
  EXPECT_EQ(recorded(), std::vector<std::string>{"in.0: int 4"});

  // Freeing the object behind a forward target drops the forward.
  object_free(inside);
  // TearDown would otherwise free this object a second time.
  std::erase(made, inside);
  recorded().clear();
  outlet_int(feeder, 5);
  // The recorder "in" still exists, but its cord started at the freed relay's outlet.
  EXPECT_TRUE(recorded().empty());
  // This outlet was made without an owner, so no object frees it and the test has to.
  freeobject(static_cast<t_object *>(feeder));
  EXPECT_EQ(outlet_add(feeder, outOutlet), MAX_ERR_INVALID_PTR);
}

TEST_F(PortsTest, InletKindsAndNumbers) {
  t_object *x = make("rt.inlets");
  ASSERT_EQ(rt::inlet_count(x), 5);
  struct {
    long inlet;
    const char *message;
    const char *result;  // what arrived, or a log fragment after "!"
  } cases[] = {
      {0, "foo 1", "foo 1 @0"},
      {1, "int 3", "ft1 3"},
      {1, "float 0.5", "ft1 0.5"},
      {2, "float 2.9", "in2 2"},
      {2, "list 4", "in2 4"},
      {2, "bang", "!rt.inlets: inlet 2 takes a number, not \"bang\""},
      {3, "list 1 2", "list 1 2 @3"},
      {3, "int 5", "list 5 @3"},
      {3, "foo", "!rt.inlets: inlet 3 takes \"list\", not \"foo\""},
      {4, "foo 1", "foo 1 @4"},
      {4, "int 6", "int 6 @4"},
  };
  // Rows run on the same object, so got and log are emptied each time. Typed inlets convert what
  // they can: 2.9 reaches the int inlet as 2, and "int 5" reaches the list inlet as "list 5".
  // Anything else is refused with a log line and no call.
  for (const auto &c : cases) {
    SCOPED_TRACE(std::to_string(c.inlet) + " <- " + c.message);
    got.clear();
    log.clear();
    send(x, c.inlet, c.message);
    if (c.result[0] == '!') {
      EXPECT_TRUE(got.empty());
      EXPECT_TRUE(logHas(c.result + 1));
    } else {
      EXPECT_EQ(got, std::vector<std::string>{c.result});
      EXPECT_TRUE(log.empty());
    }
  }
  // The proxy wrote its number into stuff during the last row, which went to inlet 4.
  EXPECT_EQ(reinterpret_cast<Inlets *>(x)->stuff, 4);
  // After the message proxy_getinlet no longer answers its inlet.
  EXPECT_EQ(proxy_getinlet(x), 0);
}

TEST_F(PortsTest, InletsMadeAfterTheSignalInletsGoRightOfThem) {
  t_object *x = make("rt.signalinlets");
  ASSERT_EQ(rt::inlet_count(x), 3);
  EXPECT_TRUE(rt::is_signal_inlet(x, 0));
  EXPECT_TRUE(rt::is_signal_inlet(x, 1));
  EXPECT_FALSE(rt::is_signal_inlet(x, 2));
  send(x, 1, "float 0.5");
  send(x, 2, "foo");
  // A number sent to a signal inlet still arrives as a message, with that inlet's number.
  EXPECT_EQ(got, (std::vector<std::string>{"float 0.5 @1", "foo @2"}));
}

TEST_F(PortsTest, FreeingAnInletRenumbersTheCordsRightOfIt) {
  t_object *src = make("rt.relay");
  t_object *rec = recorder("r");  // inlets: 0, proxy 1, proxy 2
  wire(src, 0, rec, 2);
  // The cord enters to the right of this inlet, so removing it must move the cord's target from 2
  // to 1.
  rt::Inlet *middle = rt::object_data(rec)->inlets[1];
  object_free(middle);
  ASSERT_EQ(rt::inlet_count(rec), 2);
  EXPECT_EQ(rt::outlet_at(src, 0)->connections[0].inlet, 1);
  send(src, 0, "bang");
  // The position is now 1, but the proxy still reports the number 2 it was made with.
  EXPECT_EQ(recorded(), std::vector<std::string>{"r.2: bang"});
}

TEST_F(PortsTest, ObjectsFreedDuringADeliveryAreNotReached) {
  t_object *src = make("rt.relay");
  t_object *killer = make("rt.killer");
  // Not made through recorder(), so TearDown will not free it after the killer has.
  t_object *later = make_recorder("later");  // freed by the killer
  wire(src, 0, killer, 0);
  wire(src, 0, later, 0);
  wire(src, 0, recorder("last"), 0);
  victim = later;
  send(src, 0, "bang");
  // The delivery passes over the freed object and carries on with the cord after it.
  EXPECT_EQ(recorded(), std::vector<std::string>{"last.0: bang"});
  EXPECT_FALSE(object_valid(later));
  // Of the three cords, the one to the freed recorder is gone.
  EXPECT_EQ(rt::outlet_at(src, 0)->connections.size(), 2u);
}

TEST_F(PortsTest, AMessageLoopIsCutAndReported) {
  t_object *a = make("rt.relay");
  t_object *b = make("rt.relay");
  // Each relay sends from inside the other's delivery, so the calls nest ever deeper until the
  // runtime's guard cuts them.
  wire(a, 0, b, 0);
  wire(b, 0, a, 0);
  send(a, 0, "bang");
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0], "error: loom: stack overflow: messages go round a loop through rt.relay");
  // The guard resets: the next message is reported again, once.
  send(a, 0, "bang");
  // One new line for the second message, so the total is two.
  EXPECT_EQ(log.size(), 2u);
}

// A loop that branches (t b b into itself) would take 2^depth steps if only the deepest send
// were cut: the whole message is dropped from the overflow on, so it ends at once.
TEST_F(PortsTest, ABranchingMessageLoopEndsAtTheOverflow) {
  t_object *a = make("rt.relay");
  t_object *left = make("rt.relay");
  t_object *right = make("rt.relay");
  wire(a, 0, left, 0);
  wire(a, 0, right, 0);
  wire(left, 0, a, 0);
  wire(right, 0, a, 0);
  send(a, 0, "bang");
  // Exactly one line for both branches: if the sends not yet made at lower depths went on after
  // the cut, each could overflow and report again.
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0], "error: loom: stack overflow: messages go round a loop through rt.relay");
}

}  // namespace
}  // namespace loom::test
