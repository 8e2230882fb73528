// Signal chains: order, unconnected inlets, fan-in and fan-out, the records and counts that
// "dsp" methods get, self-rewriting perform routines, loops, nested compiles and faults.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "harness.h"

using loom::test::Harness;

namespace {

// Shared by the whole process, so each test starts with it cleared in SetUp; the perform routines
// append to it on every tick.
std::vector<std::string> trace;  // names of the test nodes in the order their routines ran

// "test.node~ NAME INLETS OUTLETS": outlet k gives the sum of all inlets plus (k + 1) × bias,
// where bias is the last number received. It keeps what its "dsp" method was handed.
struct TestNode {
  t_pxobject ob;
  t_symbol *name;
  long inlets, outlets;
  float bias;
  long n;
  float sr;
  // node_new takes the port counts as given, so a test may ask for at most 4 inlets and 4 outlets;
  // counts then has room for both. The pointers are borrowed from the chain and hold what the last
  // "dsp" call handed over.
  float *in[4];
  float *out[4];
  short counts[8];
};

t_class *nodeClass, *rewriteClass, *hostClass, *badClass;

// Missing arguments fall back to the name "node", one inlet and one outlet. Bias is not set here,
// so the tests count on object_alloc giving zeroed memory.
void *node_new(t_symbol *, long argc, t_atom *argv) {
  auto *x = static_cast<TestNode *>(object_alloc(nodeClass));
  x->name = argc > 0 ? atom_getsym(argv) : gensym("node");
  x->inlets = argc > 1 ? atom_getlong(argv + 1) : 1;
  x->outlets = argc > 2 ? atom_getlong(argv + 2) : 1;
  z_dsp_setup(&x->ob, x->inlets);
  for (long k = 0; k < x->outlets; ++k) outlet_new(x, "signal");
  return x;
}

void node_float(TestNode *x, double f) { x->bias = static_cast<float>(f); }

// In a perform routine w[0] holds the routine itself and its arguments start at w[1]. The return
// value is the position of the next routine: one word for the routine plus one argument makes w +
// 2.
t_int *node_perform(t_int *w) {
  auto *x = reinterpret_cast<TestNode *>(w[1]);
  trace.push_back(x->name->s_name);
  // Outlet 0 is written in full before outlet 1 reads the inlets again, so an outlet that shared
  // memory with an inlet would spoil the later sums.
  for (long k = 0; k < x->outlets; ++k)
    for (long i = 0; i < x->n; ++i) {
      float v = x->bias * static_cast<float>(k + 1);
      for (long j = 0; j < x->inlets; ++j) v += x->in[j][i];
      x->out[k][i] = v;
    }
  return w + 2;
}

// Both sp and count list the inlets first and then the outlets: for "x 2 2", sp[0] and sp[1] are
// inlets, sp[2] and sp[3] outlets. Reading sp[0] needs a node with at least one port of either
// kind.
void node_dsp(TestNode *x, t_signal **sp, short *count) {
  x->n = sp[0]->s_n;
  x->sr = sp[0]->s_sr;
  for (long j = 0; j < x->inlets; ++j) x->in[j] = sp[j]->s_vec;
  for (long k = 0; k < x->outlets; ++k) x->out[k] = sp[x->inlets + k]->s_vec;
  for (long i = 0; i < x->inlets + x->outlets; ++i) x->counts[i] = count[i];
  dsp_add(node_perform, 1, x);
}

// "test.rewrite~": its first routine writes 1s and puts the steady routine (2s) in its place.
struct Rewrite {
  t_pxobject ob;
  long entryCalls, steadyCalls;
};

t_int *rewrite_steady(t_int *w) {
  auto *x = reinterpret_cast<Rewrite *>(w[1]);
  ++x->steadyCalls;
  auto *out = reinterpret_cast<float *>(w[2]);
  for (t_int i = 0; i < w[3]; ++i) out[i] = 2.0f;
  return w + 4;
}

// Runs on the first tick, then changes its own word in the chain so that later ticks call
// rewrite_steady directly. Both routines read the same three arguments and return w + 4, so the
// swap leaves the rest of the chain in place.
t_int *rewrite_entry(t_int *w) {
  auto *x = reinterpret_cast<Rewrite *>(w[1]);
  ++x->entryCalls;
  auto *out = reinterpret_cast<float *>(w[2]);
  for (t_int i = 0; i < w[3]; ++i) out[i] = 1.0f;
  w[0] = reinterpret_cast<t_int>(rewrite_steady);
  return w + 4;
}

void *rewrite_new() {
  auto *x = static_cast<Rewrite *>(object_alloc(rewriteClass));
  z_dsp_setup(&x->ob, 0);
  outlet_new(x, "signal");
  return x;
}

void rewrite_dsp(Rewrite *x, t_signal **sp, short *) {
  // The length is cast to t_int because the routines read it back as a whole word from w[3].
  dsp_add(rewrite_entry, 3, x, sp[0]->s_vec, static_cast<t_int>(sp[0]->s_n));
}

// "test.host~": stands in for a patch host. Its "subpatcher" method notes who asked and hides
// its patcher; its "dsp" compiles that patcher's chain separately and ticks it.
struct Host {
  // host_new sets none of the fields after ob, so host_dsp and host_free rely on them starting out
  // null.
  t_pxobject ob;
  t_object *patcher;
  t_dspchain *chain;
  t_symbol *askedBy;
};

void *host_new() {
  auto *x = static_cast<Host *>(object_alloc(hostClass));
  z_dsp_setup(&x->ob, 0);
  return x;
}

// The signal part goes first, then the chain, then the patcher, because the chain was compiled
// from objects that the patcher holds.
void host_free(Host *x) {
  z_dsp_free(&x->ob);
  if (x->chain) object_free(x->chain);
  if (x->patcher) object_free(x->patcher);
}

// When the file is not found, patcher stays as it was, and host_dsp then has nothing to compile on
// a fresh host. A test has to send "load" before it compiles.
void host_load(Host *x, t_symbol *file) {
  char name[MAX_FILENAME_CHARS] = {};
  short path = 0;
  if (path_frompathname(file->s_name, &path, name) == 0)
    x->patcher = static_cast<t_object *>(intload(name, path, nullptr, 0, nullptr, 0));
}

// Returning null keeps the outer compile from taking in the inner boxes, which are to run through
// host_perform instead.
void *host_subpatcher(Host *x, long, void *arg) {
  x->askedBy = object_classname(arg);
  return nullptr;
}

// The inner chain is ticked before "host" is noted, so the names of inner nodes come ahead of it
// in the trace.
t_int *host_perform(t_int *w) {
  dspchain_tick(reinterpret_cast<t_dspchain *>(w[1]));
  trace.push_back("host");
  return w + 2;
}

// Runs while the outer chain is being compiled, so the compile in here is nested in another. The
// dsp_add that follows must land in the outer chain, not the inner one. Without a patcher, or when
// the inner compile fails, no routine is added.
void host_dsp(Host *x, t_signal **, short *) {
  if (x->chain) object_free(x->chain);
  x->chain =
      x->patcher ? dspchain_compile(x->patcher, sys_getblksize(), static_cast<long>(sys_getsr())) : nullptr;
  if (x->chain) dsp_add(host_perform, 1, x->chain);
}

// "test.bad~": a routine that hands back its own position, which would loop for ever.
t_int *bad_perform(t_int *w) {
  trace.push_back("bad");
  // With no arguments, the right position to return would be w + 1.
  return w;
}
void *bad_new() {
  auto *x = static_cast<t_pxobject *>(object_alloc(badClass));
  z_dsp_setup(x, 0);
  return x;
}
void bad_dsp(t_pxobject *, t_signal **, short *) { dsp_add(bad_perform, 0); }

// SetUp calls this before every test, but the classes live as long as the process, so the static
// flag lets the registration happen once.
void register_test_classes() {
  static bool done = false;
  if (done) return;
  done = true;
  nodeClass = class_new("test.node~", LOOM_METHOD(node_new), LOOM_METHOD(z_dsp_free), sizeof(TestNode),
                        nullptr, A_GIMME, 0);
  class_addmethod(nodeClass, LOOM_METHOD(node_float), "float", A_FLOAT, 0);
  // A_CANT marks a method that takes raw C arguments, here the signal and count arrays, and so
  // cannot be called by a message from a patch.
  class_addmethod(nodeClass, LOOM_METHOD(node_dsp), "dsp", A_CANT, 0);
  class_dspinit(nodeClass);
  class_register(CLASS_BOX, nodeClass);

  rewriteClass = class_new("test.rewrite~", LOOM_METHOD(rewrite_new), LOOM_METHOD(z_dsp_free),
                           sizeof(Rewrite), nullptr, 0);
  class_addmethod(rewriteClass, LOOM_METHOD(rewrite_dsp), "dsp", A_CANT, 0);
  class_dspinit(rewriteClass);
  class_register(CLASS_BOX, rewriteClass);

  hostClass =
      class_new("test.host~", LOOM_METHOD(host_new), LOOM_METHOD(host_free), sizeof(Host), nullptr, 0);
  class_addmethod(hostClass, LOOM_METHOD(host_load), "load", A_SYM, 0);
  class_addmethod(hostClass, LOOM_METHOD(host_subpatcher), "subpatcher", A_CANT, 0);
  class_addmethod(hostClass, LOOM_METHOD(host_dsp), "dsp", A_CANT, 0);
  class_dspinit(hostClass);
  class_register(CLASS_BOX, hostClass);

  badClass =
      class_new("test.bad~", LOOM_METHOD(bad_new), LOOM_METHOD(z_dsp_free), sizeof(t_pxobject), nullptr, 0);
  class_addmethod(badClass, LOOM_METHOD(bad_dsp), "dsp", A_CANT, 0);
  class_dspinit(badClass);
  class_register(CLASS_BOX, badClass);
}

// GoogleTest builds a new fixture, and with it a new Harness, for each test; the class pointers
// and the trace outlive it.
class Chain : public ::testing::Test {
 protected:
  void SetUp() override {
    register_test_classes();
    trace.clear();
  }
  TestNode *node(const std::string &args) {
    return reinterpret_cast<TestNode *>(h.make("test.node~ " + args));
  }
  t_object *ob(TestNode *x) { return &x->ob.z_ob; }

  Harness h;
};

bool aligned64(const void *p) { return reinterpret_cast<uintptr_t>(p) % 64 == 0; }

// The boxes are made in the order c, b, a, d, against the direction of the cords. At first a and d
// are both ready, and a is the earlier box. Once a has run, b is ready and precedes d, and the
// same then holds for c, so d comes last.
TEST_F(Chain, RunsInSignalOrderWithTiesInBoxOrder) {
  TestNode *c = node("c 1 1");
  TestNode *b = node("b 1 1");
  TestNode *a = node("a 0 1");
  node("d 0 1");
  h.connect(ob(a), 0, ob(b), 0);
  h.connect(ob(b), 0, ob(c), 0);
  h.dsp();
  h.tick();
  EXPECT_EQ(trace, (std::vector<std::string>{"a", "b", "c", "d"}));
}

TEST_F(Chain, UnconnectedInletsReadTheirOwnZeroVectors) {
  TestNode *x = node("x 2 2");
  h.send(ob(x), 1, "float 0.5");  // numbers reach "float" through any signal inlet
  const auto &out = h.probe(ob(x), 1);
  h.dsp(64, 48000);
  h.tick();
  ASSERT_EQ(x->n, 64);
  EXPECT_FLOAT_EQ(x->sr, 48000.0f);
  // A set drops equal pointers, so a size of 4 proves that the four vectors are distinct.
  std::set<float *> vectors{x->in[0], x->in[1], x->out[0], x->out[1]};
  EXPECT_EQ(vectors.size(), 4u) << "inlets and outlets must not share memory";
  for (float *v : vectors) EXPECT_TRUE(aligned64(v));
  // Checked after the tick, so this also shows that running the node left the zero vectors
  // untouched.
  for (long i = 0; i < 64; ++i) EXPECT_EQ(x->in[0][i] + x->in[1][i], 0.0f);
  ASSERT_EQ(out.size(), 64u);
  EXPECT_EQ(out.front(), 1.0f);  // nothing but 2 × bias
  EXPECT_EQ(x->counts[0], 0);
  EXPECT_EQ(x->counts[1], 0);
}

// The sources give 1 and 2, the inlet of "sum" adds them to 3, and the copies pass 3 on because
// their bias was never set.
TEST_F(Chain, FanInIsSummedAndFanOutSharesTheSource) {
  TestNode *one = node("one 0 1");
  TestNode *two = node("two 0 1");
  TestNode *sum = node("sum 1 1");
  TestNode *copyA = node("copyA 1 1");
  TestNode *copyB = node("copyB 1 1");
  h.send(ob(one), 0, "float 1");
  h.send(ob(two), 0, "float 2");
  h.connect(ob(one), 0, ob(sum), 0);
  h.connect(ob(two), 0, ob(sum), 0);
  h.connect(ob(sum), 0, ob(copyA), 0);
  h.connect(ob(sum), 0, ob(copyB), 0);
  const auto &a = h.probe(ob(copyA), 0);
  const auto &b = h.probe(ob(copyB), 0);
  h.dsp(16);
  h.tick(2);
  // The probe gathers samples across ticks: 2 ticks of 16 make 32.
  ASSERT_EQ(a.size(), 32u);
  ASSERT_EQ(b.size(), 32u);
  EXPECT_EQ(a.back(), 3.0f);
  EXPECT_EQ(b.back(), 3.0f);
  EXPECT_EQ(sum->counts[0], 2);  // inlet fed twice
  EXPECT_EQ(sum->counts[1], 2);  // outlet feeding two inlets (the probe is not one of them)
  EXPECT_NE(sum->in[0], one->out[0]) << "a summed inlet gets a vector of its own";
  EXPECT_EQ(copyA->in[0], sum->out[0]);
  EXPECT_EQ(copyB->in[0], sum->out[0]);
}

// Three ticks of 8 samples: 0 to 7 come from the entry routine as 1s, 8 to 23 from the steady one
// as 2s. The call counts of 1 and 2 show that the rewritten word lasts from one tick to the next.
TEST_F(Chain, PerformRoutineMayRewriteItsOwnWord) {
  auto *x = reinterpret_cast<Rewrite *>(h.make("test.rewrite~"));
  const auto &out = h.probe(&x->ob.z_ob, 0);
  h.dsp(8);
  h.tick(3);
  ASSERT_EQ(out.size(), 24u);
  EXPECT_EQ(out[0], 1.0f);
  EXPECT_EQ(out[8], 2.0f);
  EXPECT_EQ(out[23], 2.0f);
  EXPECT_EQ(x->entryCalls, 1);
  EXPECT_EQ(x->steadyCalls, 2);
}

// Node c lies outside the loop, yet the result is null for the whole patcher, not a chain of what
// could still be ordered. The log shows class names, which is why the same name appears three
// times.
TEST_F(Chain, LoopIsReportedAndNothingCompiled) {
  TestNode *a = node("a 1 1");
  TestNode *b = node("b 1 1");
  node("c 0 1");
  h.connect(ob(a), 0, ob(b), 0);
  h.connect(ob(b), 0, ob(a), 0);
  EXPECT_EQ(dspchain_compile(h.top(), 64, 44100), nullptr);
  EXPECT_TRUE(h.logHas("dspchain: signal loop: test.node~ -> test.node~ -> test.node~; nothing compiled"));
  EXPECT_TRUE(trace.empty());
}

// The loaded patch relays its inlet into a `p` box, whose own inlet and outlet boxes carry
// the signal through "mid" and back out: two levels of pass-through on each side.
TEST_F(Chain, SignalsPassThroughSubpatchers) {
  const std::string file = h.tempDir() + "/relay.maxpat";
  std::ofstream(file) << R"({"patcher":{"boxes":[
    {"box":{"id":"in","maxclass":"inlet","patching_rect":[10,10,20,20]}},
    {"box":{"id":"p","maxclass":"newobj","text":"p inner","patching_rect":[10,50,50,20],"patcher":{
      "boxes":[
        {"box":{"id":"in","maxclass":"inlet","patching_rect":[10,10,20,20]}},
        {"box":{"id":"mid","maxclass":"newobj","text":"test.node~ mid 1 1","patching_rect":[10,50,100,20]}},
        {"box":{"id":"out","maxclass":"outlet","patching_rect":[10,90,20,20]}}],
      "lines":[{"patchline":{"source":["in",0],"destination":["mid",0]}},
               {"patchline":{"source":["mid",0],"destination":["out",0]}}]}}},
    {"box":{"id":"out","maxclass":"outlet","patching_rect":[10,90,20,20]}}],
  "lines":[{"patchline":{"source":["in",0],"destination":["p",0]}},
           {"patchline":{"source":["p",0],"destination":["out",0]}}]}})";
  // Made before the other two boxes, so that running last can only come from the cords and not
  // from box order.
  TestNode *dst = node("dst 1 1");
  t_object *box = h.load(file);
  ASSERT_NE(box, nullptr);
  TestNode *src = node("src 0 1");
  h.connect(ob(src), 0, box, 0);
  h.connect(box, 0, ob(dst), 0);
  h.send(ob(src), 0, "float 1");
  h.send(ob(dst), 0, "float 10");
  const auto &out = h.probe(ob(dst), 0);
  h.dsp(16);
  h.tick();
  EXPECT_EQ(trace, (std::vector<std::string>{"src", "mid", "dst"}));
  ASSERT_EQ(out.size(), 16u);
  // 1 from src, plus 0 from mid, whose bias is unset, plus the bias of 10 in dst.
  EXPECT_EQ(out[0], 11.0f);
  // The counts see through the inlet and outlet boxes: dst has one source and src one destination.
  // As src has no inlets, its entry 0 is its outlet.
  EXPECT_EQ(dst->counts[0], 1);
  EXPECT_EQ(src->counts[0], 1);
}

// No patcher is loaded, so the host adds no routine; the compile alone is enough to make the
// "subpatcher" call.
TEST_F(Chain, CompilerAsksForSubpatchersAsItself) {
  auto *x = reinterpret_cast<Host *>(h.make("test.host~"));
  h.dsp();
  ASSERT_NE(x->askedBy, nullptr);
  EXPECT_STREQ(x->askedBy->s_name, "dspchain");
}

// The host sits between two plain nodes, so the trace shows the inner chain running at the host's
// place. That "after" is still compiled, and with 64 samples, shows that the outer compile carries
// on properly after the nested one.
TEST_F(Chain, HostCompilesItsPatcherInsideItsOwnDsp) {
  const std::string file = h.tempDir() + "/inner.maxpat";
  std::ofstream(file)
      << R"({"patcher":{"boxes":[{"box":{"id":"obj-1","maxclass":"newobj","text":"test.node~ inner 0 1","numinlets":1,"numoutlets":1,"patching_rect":[10,10,100,20]}}],"lines":[]}})";
  TestNode *before = node("before 0 1");
  auto *host = reinterpret_cast<Host *>(h.make("test.host~"));
  TestNode *after = node("after 0 1");
  h.send(&host->ob.z_ob, 0, "load " + file);
  ASSERT_NE(host->patcher, nullptr);
  h.dsp(64);
  h.tick();
  EXPECT_EQ(trace, (std::vector<std::string>{"before", "inner", "host", "after"}));
  EXPECT_EQ(before->n, 64);
  EXPECT_EQ(after->n, 64);
}

TEST_F(Chain, FreedMemberStopsTheChain) {
  TestNode *x = node("x 0 1");
  t_dspchain *chain = dspchain_compile(h.top(), 64, 44100);
  ASSERT_NE(chain, nullptr);
  dspchain_tick(chain);
  EXPECT_EQ(trace.size(), 1u);
  // The box itself stays in the patcher and x remains valid memory; just its signal part is
  // released, which must be enough to make the next tick run nothing.
  z_dsp_free(&x->ob);  // what the object's free function does first
  dspchain_tick(chain);
  EXPECT_EQ(trace.size(), 1u);
  object_free(chain);
}

TEST_F(Chain, RoutineThatLosesItsPlaceStopsTheChain) {
  h.make("test.bad~");
  t_dspchain *chain = dspchain_compile(h.top(), 64, 44100);
  ASSERT_NE(chain, nullptr);
  dspchain_tick(chain);
  dspchain_tick(chain);
  // A single entry after two ticks: the first tick stops after one call instead of looping, and
  // the second does not start the routine again.
  EXPECT_EQ(trace, std::vector<std::string>{"bad"});
  EXPECT_TRUE(h.logHas("left the chain in disorder; the chain stops"));
  object_free(chain);
}

// Covers an object that is not a patcher, a vector size of 0, and a dsp_add while no compile is
// under way. The final tick of a null chain has no result to check; it passes by returning.
TEST_F(Chain, RefusesBadRequests) {
  TestNode *x = node("x 0 1");
  EXPECT_EQ(dspchain_compile(ob(x), 64, 44100), nullptr);
  EXPECT_EQ(dspchain_compile(h.top(), 0, 44100), nullptr);
  dsp_add(bad_perform, 0);
  EXPECT_TRUE(h.logHas("dspchain: can only compile a patcher"));
  EXPECT_TRUE(h.logHas("vector size 0 and sample rate 44100 must both be at least 1"));
  EXPECT_TRUE(h.logHas("dsp_add: called outside a \"dsp\" method"));
  dspchain_tick(nullptr);
}

TEST_F(Chain, SettingsFollowTheLastCompile) {
  node("x 0 1");
  h.dsp(128, 96000);
  EXPECT_EQ(sys_getblksize(), 128);
  EXPECT_EQ(sys_getsr(), 96000.0);
  // The call returns the previous setting. Getting 0 back from the second call proves that the
  // first one took effect, and the same call restores the old value for later tests.
  short before = z_dsp_setloadupdate(0);
  EXPECT_EQ(z_dsp_setloadupdate(before), 0);
}

}  // namespace
