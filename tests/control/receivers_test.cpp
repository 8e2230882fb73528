// Named receivers across threads: sends from a worker (as a patchpool~ voice's thread sends)
// never deliver into a `receive` that the main thread has freed, and crossed sends on two
// threads, each receiver's chain sending on to the other name, finish without deadlock.
#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <thread>
#include <vector>

#include "harness.h"

namespace {

using loom::test::Harness;

void send_words(t_object *sender, const std::vector<t_symbol *> &words) {
  std::vector<t_atom> args(words.size() - 1);
  for (size_t i = 1; i < words.size(); ++i) atom_setsym(&args[i - 1], words[i]);
  typedmess(sender, words[0], static_cast<short>(args.size()), args.data());
}

TEST(Receivers, NoDeliveryIntoAReceiveFreedWhileAnotherThreadSends) {
  Harness h;
  t_object *sender = h.make("s loom.rt.freed");
  std::atomic<bool> done{false};
  std::thread worker([&] {
    while (!done) send_words(sender, {gensym("hello"), gensym("there")});
  });
  for (int i = 0; i < 1000; ++i) {
    t_object *r = h.make("r loom.rt.freed");
    std::this_thread::yield();
    h.free(r);
  }
  done = true;
  worker.join();
  EXPECT_TRUE(h.log().empty());
}

// Each chain strips one "go" and sends the rest to the other name, so a message of n words
// crosses between the two names n times; both threads deliver into both receivers at once.
TEST(Receivers, CrossedSendsOnTwoThreadsDoNotDeadlock) {
  Harness h;
  t_object *ra = h.make("r loom.rt.a"), *rb = h.make("r loom.rt.b");
  t_object *routeA = h.make("route go"), *routeB = h.make("route go");
  t_object *toB = h.make("s loom.rt.b"), *toA = h.make("s loom.rt.a");
  h.connect(ra, 0, routeA, 0);
  h.connect(routeA, 0, toB, 0);
  h.connect(rb, 0, routeB, 0);
  h.connect(routeB, 0, toA, 0);
  std::vector<t_symbol *> message(40, gensym("go"));
  message.push_back(gensym("stop"));
  auto crossing = [&](t_object *sender) {
    return std::thread([&message, sender] {
      for (int i = 0; i < 200; ++i) send_words(sender, message);
    });
  };
  std::thread one = crossing(toA), two = crossing(toB);
  one.join();  // a deadlock is the test's timeout
  two.join();
  EXPECT_TRUE(h.log().empty());
}

// A worker sends to a name while the main thread loads and frees patches with a `receive` of
// it: mid-load, the worker's copy of the receive's cords must never see the main thread
// connecting them, and no delivery may reach a box freed before the receive (the receive made
// first is freed last).
TEST(Receivers, AWorkerSendsToAReceiveWhosePatchIsLoadedAndFreed) {
  Harness h;
  t_object *sender = h.make("s loom.rt.loading");
  std::atomic<bool> done{false};
  std::thread worker([&] {
    t_atom one;
    atom_setlong(&one, 1);
    while (!done) typedmess(sender, gensym("int"), 1, &one);
  });
  // The receive, or a subpatcher holding it (whose deliveries leave through its outlet for the
  // boxes outside), cabled to 40 boxes.
  const std::string receive = R"({"box": {"id": "r", "maxclass": "newobj", "text": "r loom.rt.loading"}})";
  const std::string subpatcher = R"({"box": {"id": "r", "maxclass": "newobj", "text": "p", "patcher": {
      "boxes": [)" + receive + R"(, {"box": {"id": "o", "maxclass": "outlet"}}],
      "lines": [{"patchline": {"source": ["r", 0], "destination": ["o", 0]}}]}}})";
  for (bool receiveFirst : {false, true}) {
    std::string boxes = receiveFirst ? subpatcher : "", lines;
    for (int i = 0; i < 40; ++i) {
      std::string id = "b" + std::to_string(i);
      boxes += std::string(boxes.empty() ? "" : ",") + R"({"box": {"id": ")" + id +
               R"(", "maxclass": "newobj", "text": "+ 1"}})";
      lines += std::string(i ? "," : "") + R"({"patchline": {"source": ["r", 0], "destination": [")" + id +
               R"(", 0]}})";
    }
    if (!receiveFirst) boxes += "," + receive;
    std::string path = h.tempDir() + "/loading.maxpat";
    std::ofstream(path) << R"({"patcher": {"boxes": [)" << boxes << R"(], "lines": [)" << lines << "]}}";
    for (int i = 0; i < 100; ++i) {
      t_object *loaded = h.load(path);
      EXPECT_NE(loaded, nullptr);
      if (loaded) h.free(loaded);
    }
  }
  done = true;
  worker.join();
  EXPECT_TRUE(h.log().empty()) << h.log().front();
}

// A freeing that crosses a worker's delivery: the worker's chain, inside a `receive`, loads a
// patch (and so binds "#P"), while the main thread, making a box and so holding "#P", frees
// that receive and waits for the worker's delivery to end.
std::atomic<int> crossingStep{0};
t_object *crossedReceive = nullptr;
std::string crossedPatch;
t_class *loaderClass = nullptr, *freerClass = nullptr;

void *loader_new() { return object_alloc(loaderClass); }

void loader_bang(t_object *) {
  crossingStep = 1;
  while (crossingStep != 2) std::this_thread::yield();
  char name[MAX_FILENAME_CHARS];
  short path = 0;
  if (path_frompathname(crossedPatch.c_str(), &path, name) != 0) return;
  if (auto *loaded = static_cast<t_object *>(intload(name, path, nullptr, 0, nullptr, 1)))
    object_free(loaded);
}

void *freer_new() {
  while (crossingStep != 1) std::this_thread::yield();
  crossingStep = 2;
  object_free(crossedReceive);  // returns once the worker's delivery has ended
  return object_alloc(freerClass);
}

TEST(Receivers, FreeingAReceiveWhileMakingABoxLetsAWorkerInsideItLoadAPatch) {
  Harness h;
  if (!loaderClass) {
    loaderClass =
        class_new("loomtest.loader", LOOM_METHOD(loader_new), nullptr, sizeof(t_object), nullptr, 0);
    class_addmethod(loaderClass, LOOM_METHOD(loader_bang), "bang", 0);
    class_register(CLASS_BOX, loaderClass);
    freerClass = class_new("loomtest.freer", LOOM_METHOD(freer_new), nullptr, sizeof(t_object), nullptr, 0);
    class_register(CLASS_BOX, freerClass);
  }
  crossedPatch = h.tempDir() + "/made.maxpat";
  std::ofstream(crossedPatch)
      << R"({"patcher": {"boxes": [{"box": {"id": "a", "maxclass": "newobj", "text": "+ 1"}}]}})";
  crossingStep = 0;
  t_atom name;
  atom_setsym(&name, gensym("loom.rt.crossed"));
  crossedReceive = static_cast<t_object *>(object_new_typed(CLASS_BOX, gensym("r"), 1, &name));
  ASSERT_NE(crossedReceive, nullptr);
  h.connect(crossedReceive, 0, h.make("loomtest.loader"), 0);
  t_object *sender = h.make("s loom.rt.crossed");
  std::thread worker([sender] { typedmess(sender, gensym("bang"), 0, nullptr); });
  EXPECT_NE(h.make("loomtest.freer"), nullptr);  // a deadlock is the test's timeout
  worker.join();
  EXPECT_TRUE(h.log().empty()) << h.log().front();
}

}  // namespace
