// Creating hosts, loading, reloading and deleting slots, the symbol bindings, error texts and
// the questions Max asks a host about its patchers.
#include <fstream>
#include <string>

#include "hostfixture.h"

namespace {

using hostpatch::object;

long processors() { return loom_processor_count(); }

// gensym gives one shared t_symbol per name, so each Binding looks at the same two global s_thing
// pointers. Objects made during a load find their host and slot through them, so a load has to
// leave them as it found them.
struct Binding {
  t_symbol *host = gensym("___PatchPool~___");
  t_symbol *slot = gensym("___PoolSlotIndex___");
};

TEST_F(HostTest, CreationArgumentsSetCountsThreadsAndTheFirstPatch) {
  struct Case {
    const char *text;
    long sigIns, sigOuts, msgIns, msgOuts, threads, slots, patchArgs;
  };
  const long all = processors();
  // After declareio come signal inputs, signal outputs, message inputs, message outputs and
  // threads; a count not given keeps its default, 2 for ports and the processor count for threads.
  // Thread counts are held between 1 and the processor count, so 0 gives 1 and 9999 gives all. Of
  // the 18 patch arguments in the last case 16 are kept.
  const Case cases[] = {
      {"patchpool~", 2, 2, 2, 2, all, 0, 0},
      {"patchpool~ declareio 1 3", 1, 3, 2, 2, all, 0, 0},
      {"patchpool~ 3 0 1", 3, 0, 1, 2, all, 0, 0},
      // 300 takes the place of the signal inputs and leaves their default.
      {"patchpool~ add 300 1", 2, 1, 2, 2, all, 1, 0},
      {"patchpool~ add declareio 4 2 0 1 2 args 0.5 0.25", 4, 2, 0, 1, all < 2 ? all : 2, 1, 2},
      {"patchpool~ declareio 1 1 1 1 0", 1, 1, 1, 1, 1, 0, 0},
      {"patchpool~ declareio 1 1 1 1 9999", 1, 1, 1, 1, all, 0, 0},
      // A float ends the counts, and is no thread count either.
      {"patchpool~ declareio 2 2.5 3", 2, 2, 2, 2, all, 0, 0},
      {"patchpool~ add declareio 1 1 0 0 1 args 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18", 1, 1, 0, 0, 1, 1, 16},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.text);
    t_object *x = h.make(c.text);
    ASSERT_NE(x, nullptr);
    PoolHost *p = pool(x);
    EXPECT_EQ(p->sigInCount, c.sigIns);
    EXPECT_EQ(p->sigOutCount, c.sigOuts);
    EXPECT_EQ(p->msgInCount, c.msgIns);
    EXPECT_EQ(p->msgOutCount, c.msgOuts);
    EXPECT_EQ(p->threadCount, c.threads);
    EXPECT_EQ(p->activeThreads, c.threads);
    EXPECT_EQ(p->slotCount, c.slots);
    EXPECT_EQ(loom::test::outletCount(x), c.sigOuts + c.msgOuts);
    // An inlet serves the signal and the message input of the same number, so the larger count
    // decides: 3 signal and 1 message inputs make 3 inlets. Even a host that declares neither has
    // one. Outlets are not shared, so their counts are added above.
    EXPECT_EQ(loom::test::inletCount(x), std::max(1L, std::max(c.sigIns, c.msgIns)));
    if (c.slots) {
      EXPECT_TRUE(loaded(x, 1));
      EXPECT_EQ(slot(x, 1)->argCount, c.patchArgs);
    }
    EXPECT_EQ(query(x, "get_declared_sigins"), c.sigIns);
    EXPECT_EQ(query(x, "get_declared_sigouts"), c.sigOuts);
    h.free(x);  // its threads go with it: hosts together may not start more than the thread limit
  }
  EXPECT_TRUE(logClean());
}

TEST_F(HostTest, AssistTextsNameSignalAndMessagePorts) {
  t_object *x = h.make("patchpool~ declareio 2 2 1 2");
  char text[ASSIST_STRING_MAX];
  // The buffer is emptied before each question, so a call that writes nothing yields an empty
  // string and not the previous answer. The index counts from 0, the numbers in the texts from 1.
  auto assist = [&](long which, long index) {
    text[0] = 0;
    object_method(x, gensym("assist"), nullptr, reinterpret_cast<void *>(which), reinterpret_cast<void *>(index), text);
    return std::string(text);
  };
  EXPECT_EQ(assist(ASSIST_INLET, 1), "Signal / Message In 2");
  EXPECT_EQ(assist(ASSIST_OUTLET, 1), "Signal Out 2");
  // Message outlets follow the signal outlets and are numbered afresh: index 2, less the two
  // signal outputs, is the first message outlet.
  EXPECT_EQ(assist(ASSIST_OUTLET, 2), "Message Out 1");
  EXPECT_EQ(assist(ASSIST_OUTLET, 3), "Message Out 2");
}

TEST_F(HostTest, LoadpatchChoosesSlotsAndReportsBadRequests) {
  t_object *x = h.make("patchpool~ declareio 0 1 0 0 1");
  h.send(x, 0, "loadpatch 0 add 1");
  h.send(x, 0, "loadpatch add 2");
  EXPECT_TRUE(loaded(x, 1));
  EXPECT_TRUE(loaded(x, 2));
  EXPECT_TRUE(logClean());

  struct Case {
    std::string message, report;
  };
  // 4097 is one past the last slot number. The next four name no patch: integers alone are not a
  // name, and in the last of them the float 1.5 stands where an index or a name must be.
  const Case refused[] = {
      {"loadpatch 4097 add", "patchpool~: patch index out of range"},
      {"loadpatch", "patchpool~: no patch specified"},
      {"loadpatch 3", "patchpool~: no patch specified"},
      {"loadpatch 3 2 7", "patchpool~: no patch specified"},
      {"loadpatch 1.5 add", "patchpool~: no patch specified"},
      {"loadpatch " + std::string(300, 'n'), "patchpool~: patch name too long"},
  };
  for (const Case &c : refused) {
    SCOPED_TRACE(c.message);
    // Several cases expect the same text, so a report left over from an earlier case would hide a
    // missing one.
    h.clearLog();
    h.send(x, 0, c.message);
    EXPECT_TRUE(h.logHas(c.report));
    // A refusal must not grow the slot list: "loadpatch 3" leaves no empty slot 3 behind.
    EXPECT_EQ(pool(x)->slotCount, 2);
  }

  // Slot 10 of a host with two slots makes the empty slots 3 to 9 as well.
  h.clearLog();
  h.send(x, 0, "loadpatch 10 add 3");
  EXPECT_EQ(pool(x)->slotCount, 10);
  EXPECT_TRUE(loaded(x, 10));
  for (long n = 3; n <= 9; ++n) EXPECT_EQ(slot(x, n)->patcher, nullptr);
  h.send(x, 0, "deletepatch 5");
  EXPECT_TRUE(logClean());
  // Without an index the lowest empty slot is taken: 3 here, not 11 after the last one.
  h.send(x, 0, "loadpatch add 4");
  EXPECT_TRUE(loaded(x, 3));
  for (const char *bad : {"deletepatch 11", "deletepatch 0", "deletepatch -2"}) {
    h.clearLog();
    h.send(x, 0, bad);
    EXPECT_TRUE(h.logHas("patchpool~: patch index out of range")) << bad;
  }
}

TEST_F(HostTest, ALoadOfSlot4096WorksAndTheNextEmptyOneIsOutOfRange) {
  t_object *x = h.make("patchpool~ declareio 0 1 0 0 1");
  h.send(x, 0, "loadpatch 4096 empty");
  EXPECT_TRUE(loaded(x, 4096));
  // These 4095 loads without an index fill slots 1 to 4095, since 4096 is already taken. The load
  // after them finds no empty slot and would need number 4097.
  for (long n = 1; n < 4096; ++n) h.send(x, 0, "loadpatch empty");
  EXPECT_TRUE(logClean());
  h.send(x, 0, "loadpatch empty");
  EXPECT_TRUE(h.logHas("patchpool~: slot out of range"));
}

TEST_F(HostTest, DeletingKeepsTheSlotRecordAndItsNumberIsReused) {
  t_object *x = h.make("patchpool~ declareio 0 1 0 0 1");
  for (int i = 0; i < 3; ++i) h.send(x, 0, "loadpatch add 1");
  h.send(x, 0, "deletepatch 3");
  EXPECT_EQ(pool(x)->slotCount, 3);
  EXPECT_EQ(slot(x, 3)->patcher, nullptr);
  // The record of slot 3 is still there, so this load fills it again and does not append a fourth.
  h.send(x, 0, "loadpatch add 1");
  EXPECT_TRUE(loaded(x, 3));
  EXPECT_EQ(pool(x)->slotCount, 3);
  h.send(x, 0, "clear");
  for (long n = 1; n <= 3; ++n) EXPECT_EQ(slot(x, n)->patcher, nullptr);
  EXPECT_EQ(pool(x)->slotCount, 3);
}

TEST_F(HostTest, DeletionFromTheSchedulerHidesAtOnceAndRemovesOnTheMainThread) {
  t_object *x = h.make("patchpool~ declareio 0 1 0 0 1");
  h.send(x, 0, "loadpatch add 1");
  h.send(x, 0, "loadpatch add 1");
  h.sched(x, 0, "deletepatch 2");
  // The scheduler turn clears ready, which hides the slot; the patcher stays until h.tick() gives
  // the main thread its turn to remove it.
  EXPECT_FALSE(slot(x, 2)->ready);
  EXPECT_NE(slot(x, 2)->patcher, nullptr);
  h.tick();
  EXPECT_EQ(slot(x, 2)->patcher, nullptr);

  // A reload between the deletion and its removal keeps the new patch.
  h.sched(x, 0, "deletepatch 1");
  // The removal queued for slot 1 is still pending when this load fills the slot again. Argument 5
  // differs from the 1 of the first load, so the check below tells the new patch from the old one.
  h.send(x, 0, "loadpatch 1 add 5");
  h.tick();
  EXPECT_TRUE(loaded(x, 1));
  EXPECT_EQ(atom_getfloat(&slot(x, 1)->args[0]), 5.0f);
  EXPECT_TRUE(logClean());
}

TEST_F(HostTest, FailedLoadsEmptyTheSlotAndEveryLoadRestoresTheBindings) {
  std::ofstream(h.tempDir() + "/broken.maxpat") << "{ this is not a patcher";
  t_object *x = h.make("patchpool~ declareio 0 1 0 0 1");
  Binding b;
  t_object *outerHost = h.top();
  // 7 is no real address: it is a mark to compare with, and nothing may dereference it. With both
  // bindings set, the loads below run as if inside the load of an outer host.
  auto *outerSlot = reinterpret_cast<t_object *>(static_cast<t_int>(7));
  b.host->s_thing = outerHost;
  b.slot->s_thing = outerSlot;

  struct Case {
    const char *message, *report;
  };
  const Case cases[] = {
      {"loadpatch 1 add 1", nullptr},
      {"loadpatch 1 nosuch", "patchpool~: no patcher nosuch"},
      {"loadpatch 1 broken", "patchpool~: error loading broken.maxpat"},
      {"loadpatch 1 add 1", nullptr},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.message);
    h.clearLog();
    h.send(x, 0, c.message);
    EXPECT_EQ(b.host->s_thing, outerHost);
    EXPECT_EQ(b.slot->s_thing, outerSlot);
    EXPECT_EQ(pool(x)->loadingCount, 0);
    if (c.report) {
      EXPECT_TRUE(h.logHas(c.report));
      EXPECT_EQ(slot(x, 1)->patcher, nullptr);
      EXPECT_EQ(slot(x, 1)->on, 1);
      EXPECT_EQ(slot(x, 1)->chain, nullptr);
    } else {
      EXPECT_TRUE(loaded(x, 1));
    }
  }
  // Symbols outlive the test, so the marks would otherwise still be bound when a later test loads
  // a patch.
  b.host->s_thing = nullptr;
  b.slot->s_thing = nullptr;
}

TEST_F(HostTest, APatchLoadingIntoItsOwnHostIsRefused) {
  patch("pokes", {object("poke")});
  t_object *x = h.make("patchpool~ declareio 0 1 0 0 1");
  h.send(x, 0, "loadpatch pokes");
  EXPECT_TRUE(h.logHas("patchpool~: patch is loading in another thread"));
  EXPECT_TRUE(loaded(x, 1));
  EXPECT_EQ(pool(x)->slotCount, 1);
}

TEST_F(HostTest, WindowTitleCarriesTheSlotNumber) {
  t_object *x = h.make("patchpool~ declareio 0 1 0 0 1");
  h.send(x, 0, "loadpatch 12 add 1");
  h.send(x, 0, "open 12");
  EXPECT_TRUE(h.logHas("front add.maxpat (12)"));
}

TEST_F(HostTest, PupdateReloadsTheSlotsOfAPatcherKeepingArgumentsAndThread) {
  t_object *x = h.make("patchpool~ declareio 0 1 0 0 2");
  h.send(x, 0, "loadpatch 1 2 add 0.5");
  h.send(x, 0, "loadpatch add 1");
  t_object *before = slot(x, 1)->patcher;
  // Freeing an object ends its registration; a fresh patcher may reuse the old one's memory.
  object_register(gensym("test"), gensym("old"), before);
  object_method(x, gensym("pupdate"), before);
  EXPECT_TRUE(loaded(x, 1));
  EXPECT_EQ(object_findregistered(gensym("test"), gensym("old")), nullptr) << "the old patcher is freed";
  EXPECT_EQ(slot(x, 1)->argCount, 1);
  EXPECT_EQ(atom_getfloat(&slot(x, 1)->args[0]), 0.5f);
  // The message asks for thread 2, and threadWanted counts from 0, so the value to keep is 1.
  EXPECT_EQ(slot(x, 1)->threadWanted, 1);
  EXPECT_TRUE(loaded(x, 2));
}

TEST_F(HostTest, SubpatcherAnswersAnybodyButTheChainCompiler) {
  t_object *x = h.make("patchpool~ declareio 0 1 0 0 1");
  h.send(x, 0, "loadpatch add 1");
  long index = 0;
  // index is the cursor of a walk over the patchers: the first call gives the one in slot 1 and
  // moves index on, the second finds no more and gives null.
  EXPECT_EQ(object_subpatcher(x, &index, nullptr), slot(x, 1)->patcher);
  EXPECT_EQ(object_subpatcher(x, &index, nullptr), nullptr);
  t_dspchain *compiler = dspchain_compile(h.top(), 64, 44100);
  ASSERT_NE(compiler, nullptr);
  // Back to the start, so that the null below comes from who is asking and not from a cursor
  // already at its end.
  index = 0;
  EXPECT_EQ(object_subpatcher(x, &index, compiler), nullptr);
  object_free(compiler);

  t_object *parent = nullptr;
  object_method(x, gensym("parentpatcher"), &parent);
  EXPECT_EQ(parent, h.top());

  // Every patcher of the slot belongs to the host and cannot be edited.
  void *assoc = nullptr;
  object_method(slot(x, 1)->patcher, gensym("getassoc"), &assoc);
  EXPECT_EQ(assoc, x);
}

TEST_F(HostTest, ANestedHostKeepsItsOwnPatchesAndHandsTheBindingsBack) {
  patch("leaf", {object("sig~ 0.25"), object("pool.out~ 1")}, {{0, 0, 1, 0}});
  // pool.out~ 2 is made after the inner host, so it must find the outer one (the inner host
  // has one output and would leave a second one silent).
  patch("nest", {object("patchpool~ leaf declareio 0 1 0 0 1"), object("pool.out~ 1"), object("sig~ 0.5"),
                 object("pool.out~ 2")},
        {{0, 0, 1, 0}, {2, 0, 3, 0}});
  t_object *x = h.make("patchpool~ nest declareio 0 2 0 0 1");
  const auto &out1 = h.probe(x, 0);
  const auto &out2 = h.probe(x, 1);
  h.dsp();
  h.tick(2);
  EXPECT_EQ(last(out1), std::vector<float>(64, 0.25f));
  EXPECT_EQ(last(out2), std::vector<float>(64, 0.5f));

  t_object *inner = jbox_get_object(jpatcher_get_firstobject(slot(x, 1)->patcher));
  ASSERT_EQ(object_classname(inner), gensym("patchpool~"));
  // Both hosts ask for one thread, so the difference comes from the nesting and not from the
  // thread count.
  EXPECT_EQ(pool(inner)->multithread, 0);
  EXPECT_EQ(pool(x)->multithread, 1);
  void *assoc = nullptr;
  object_method(slot(inner, 1)->patcher, gensym("getassoc"), &assoc);
  EXPECT_EQ(assoc, inner);
  // A new Binding reads the same symbols: once both loads are over, the host binding is null
  // again.
  EXPECT_EQ(Binding().host->s_thing, nullptr);
  EXPECT_TRUE(logClean());
}

}  // namespace

namespace {

// Slots loaded before a host's first "dsp" are compiled at that "dsp" only (once each, not at
// load and again); a slot loaded while processing runs is compiled at load and sounds in the
// next cycle; every later "dsp" compiles every slot once more.
TEST_F(HostTest, EachSlotIsCompiledOncePerDsp) {
  patch("counted", {object("whoami~ 1"), object("sig~ #1"), object("pool.out~ 1")}, {{1, 0, 2, 0}});
  for (const char *host : {"patchpool~ declareio 0 1 0 0 2", "patchchain~ declareio 0 1 0 0"}) {
    SCOPED_TRACE(host);
    // The counters live outside the hosts, so the second host would otherwise start with the calls
    // of the first.
    hosttest::reset_threads();
    t_object *x = h.make(host);
    for (int k = 0; k < 64; ++k) h.send(x, 0, "loadpatch counted 0");
    EXPECT_EQ(hosttest::dsp_calls(1), 0);
    const auto &out = h.probe(x, 0);
    h.dsp();
    EXPECT_EQ(hosttest::dsp_calls(1), 64);
    h.tick();
    EXPECT_EQ(last(out), std::vector<float>(64, 0.0f));
    h.send(x, 0, "loadpatch counted 0.5");
    EXPECT_EQ(hosttest::dsp_calls(1), 65);
    h.tick();
    EXPECT_EQ(last(out), std::vector<float>(64, 0.5f));
    h.dsp();
    // 64 slots at the first "dsp" and one at its load make 65 calls; this "dsp" compiles all 65
    // slots again, which makes 130.
    EXPECT_EQ(hosttest::dsp_calls(1), 65 + 65);
    h.free(x);
  }
}

}  // namespace
