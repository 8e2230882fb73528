// Logical time and contexts: clock order, defer and defer_low, isr(), schedule_fdelay's copy
// of the atoms, cancelled deliveries, and pending work dropped with its object.
#include <thread>

#include "runtime_fixture.h"

namespace loom::test {
namespace {

// Each instance owns the clock that calls it back; `name` is kept as a bare pointer, so it must
// outlive the ticker, as the string literals passed here do.
struct Ticker {
  t_object ob;
  t_clock *clock;
  const char *name;
};

// Shared by all the callbacks below and compared whole by most tests, so SetUp empties it.
std::vector<std::string> events;
t_class *tickerClass;

// Records the logical time of the firing and the context it ran in, for example "b@5 isr" for a
// tick at 5 ms on the scheduler.
void ticker_tick(Ticker *x) {
  events.push_back(std::string(x->name) + "@" + rt::format_float(rt::now_ms()) + (isr() ? " isr" : " main"));
}
// Runs as part of object_free on the ticker, so a test frees only the ticker and never its clock.
void ticker_free(Ticker *x) { object_free(x->clock); }

// The class is made on the first call and reused by later tests.
Ticker *make_ticker(const char *name) {
  if (!tickerClass) {
    tickerClass = class_new("rt.ticker", nullptr, LOOM_METHOD(ticker_free), sizeof(Ticker), nullptr, 0);
  }
  auto *x = static_cast<Ticker *>(object_alloc(tickerClass));
  x->clock = clock_new(x, LOOM_METHOD(ticker_tick));
  x->name = name;
  return x;
}

// Reads `obj` as a C string, so work that is meant to run must be posted with a char array as its
// object. Tests that post it with a Ticker expect the call to be dropped.
void note(void *obj, t_symbol *s, short argc, t_atom *argv) {
  events.push_back(std::string(static_cast<const char *>(obj)) + " " + rt::message_text(s, argc, argv) +
                   (isr() ? " isr" : " main"));
}

class TimeTest : public RuntimeTest {
 protected:
  void SetUp() override {
    RuntimeTest::SetUp();
    events.clear();
    // Taken after the boot; expected times are offsets from it, so no test depends on the clock
    // starting at zero.
    start = rt::now_ms();
  }
  void TearDown() override {
    rt::advance_to(rt::now_ms() + 100000);  // nothing may stay pending for the next test
    rt::settle_main_queue(4096);
    RuntimeTest::TearDown();
  }
  // Counts from the start of the test, not from the last call: advance(9) then advance(20) ends at
  // 20 ms, not 29.
  void advance(double ms) { rt::advance_to(start + ms); }
  double start = 0;
};

TEST_F(TimeTest, ClocksFireInTimeOrderTiesInTheOrderSet) {
  Ticker *a = make_ticker("a"), *b = make_ticker("b"), *c = make_ticker("c"), *d = make_ticker("d");
  double t0 = rt::now_ms();
  clock_fdelay(a->clock, 10);
  clock_fdelay(b->clock, 5);
  clock_fdelay(c->clock, 10);
  clock_fdelay(d->clock, 7.5);
  clock_fdelay(d->clock, 2.5);  // setting again moves it
  // Passes d at 2.5 and b at 5 but stops short of a and c at 10; the time still ends on the 9
  // asked for, not on the last event.
  advance(9);
  EXPECT_EQ(rt::now_ms(), start + 9);
  advance(20);
  auto at = [&](const char *n, double ms) {
    return std::string(n) + "@" + rt::format_float(t0 + ms) + " isr";
  };
  EXPECT_EQ(events, (std::vector<std::string>{at("d", 2.5), at("b", 5), at("a", 10), at("c", 10)}));
  for (Ticker *t : {a, b, c, d}) object_free(t);
}

TEST_F(TimeTest, UnsetAndAbsoluteClocks) {
  Ticker *a = make_ticker("a"), *b = make_ticker("b");
  clock_fdelay(a->clock, 1);
  clock_unset(a->clock);
  clock_set(b->clock, 0);  // in the past: fires at the next scheduler pass, at the current time
  advance(5);
  // The tick carries the time at which the pass began, neither the 0 that was set nor the 5
  // advanced to.
  EXPECT_EQ(events, std::vector<std::string>{"b@" + rt::format_float(start) + " isr"});
  EXPECT_EQ(gettime(), static_cast<long>(start + 5));
  object_free(a);
  object_free(b);
}

TEST_F(TimeTest, FreeingTheOwnerDropsItsPendingWork) {
  Ticker *a = make_ticker("a");
  clock_fdelay(a->clock, 1);
  schedule_fdelay(a, LOOM_METHOD(note), 1, gensym("bang"), 0, nullptr);
  defer_low(a, LOOM_METHOD(note), gensym("bang"), 0, nullptr);
  object_free(a);  // frees its clock too
  // Goes past the 1 ms of both the clock and the scheduled message; the queue pass after it would
  // run the deferred one.
  advance(5);
  rt::run_main_queue();
  EXPECT_TRUE(events.empty());
}

TEST_F(TimeTest, ScheduleCancelDropsOnlyThatObjectsDeliveries) {
  Ticker *a = make_ticker("a");
  static char other[] = "o";
  clock_fdelay(a->clock, 1);
  schedule_fdelay(a, LOOM_METHOD(note), 1, gensym("dropped"), 0, nullptr);
  schedule_fdelay(other, LOOM_METHOD(note), 1, gensym("kept"), 0, nullptr);
  // Both messages have the same function and time, so only the object pointer tells them apart.
  schedule_cancel(a);
  advance(5);
  EXPECT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].rfind("a@", 0), 0u);  // its clock still fires
  EXPECT_EQ(events[1], "o kept isr");
  object_free(a);
}

TEST_F(TimeTest, DeferRunsAtOnceOnTheMainContextDeferLowAlwaysQueues) {
  // Static, so the captureless lambda below can name it.
  static char tag[] = "t";
  defer(tag, LOOM_METHOD(note), gensym("now"), 0, nullptr);
  defer_low(tag, LOOM_METHOD(note), gensym("later"), 0, nullptr);
  EXPECT_EQ(events, std::vector<std::string>{"t now main"});
  rt::run_on_scheduler([] {
    EXPECT_EQ(isr(), 1);
    defer(tag, LOOM_METHOD(note), gensym("fromsched"), 0, nullptr);
    defer_low(tag, LOOM_METHOD(note), gensym("lowfromsched"), 0, nullptr);
  });
  EXPECT_EQ(isr(), 0);
  // Neither call made on the scheduler has run yet: there, defer queues too.
  EXPECT_EQ(events.size(), 1u);
  rt::run_main_queue();
  // From the scheduler, defer goes to the front of the queue and defer_low to the back.
  EXPECT_EQ(events, (std::vector<std::string>{"t now main", "t fromsched main", "t later main",
                                              "t lowfromsched main"}));
}

// Queues itself again from the main context each time it runs, as a deferlow loop does.
bool looping;
void requeue(void *obj, t_symbol *s, short argc, t_atom *argv) {
  note(obj, s, argc, argv);
  if (looping) defer_low(obj, LOOM_METHOD(requeue), s, argc, argv);
}

TEST_F(TimeTest, APassRunsOnlyWhatWasQueuedBeforeItBegan) {
  static char tag[] = "r";
  looping = true;
  defer_low(tag, LOOM_METHOD(requeue), gensym("step"), 0, nullptr);
  rt::run_main_queue();
  rt::run_main_queue();
  EXPECT_EQ(events, (std::vector<std::string>{"r step main", "r step main"}));
  EXPECT_TRUE(rt::main_queue_pending());
  // Two passes have run already and ten more add one event each, which makes 12.
  EXPECT_FALSE(rt::settle_main_queue(10));  // a loop never settles; the passes are bounded
  EXPECT_EQ(events.size(), 12u);
  // The call still queued runs once more without queuing itself again, giving the 13th event and
  // an empty queue.
  looping = false;
  EXPECT_TRUE(rt::settle_main_queue(10));
  EXPECT_EQ(events.size(), 13u);
}

Ticker *doomed;
// The target comes from the global because the object argument is only the tag it was queued
// under.
void free_doomed(void *, t_symbol *, short, t_atom *) { object_free(doomed); }
void name_deferred(Ticker *x, t_symbol *s, short, t_atom *) {
  events.push_back(std::string(x->name) + " " + s->s_name);
}

TEST_F(TimeTest, WorkOfAnObjectFreedDuringItsPassNeverRuns) {
  static char tag[] = "f";
  doomed = make_ticker("d");
  defer_low(tag, LOOM_METHOD(free_doomed), nullptr, 0, nullptr);
  // Already queued when the pass begins, so the free just ahead of it has to remove it from the
  // running pass; otherwise name_deferred would read a freed ticker.
  defer_low(doomed, LOOM_METHOD(name_deferred), gensym("late"), 0, nullptr);
  rt::run_main_queue();
  EXPECT_TRUE(events.empty());
  EXPECT_FALSE(rt::main_queue_pending());
}

TEST_F(TimeTest, ScheduleFdelayKeepsItsOwnCopyOfTheAtoms) {
  static char tag[] = "s";
  t_atom atoms[2];
  atom_setlong(&atoms[0], 1);
  atom_setsym(&atoms[1], gensym("two"));
  schedule_fdelay(tag, LOOM_METHOD(note), 500, gensym("foo"), 2, atoms);
  // Changed after scheduling but before delivery: a kept pointer would show up as "99 changed".
  atom_setlong(&atoms[0], 99);
  atom_setsym(&atoms[1], gensym("changed"));
  advance(499);
  EXPECT_TRUE(events.empty());
  // A delivery due exactly at the time advanced to is included.
  advance(500);
  EXPECT_EQ(events, std::vector<std::string>{"s foo 1 two isr"});
}

TEST_F(TimeTest, WorkPostedFromOtherThreadsArrivesInOrder) {
  static char tag[] = "w";
  std::thread worker([] {
    EXPECT_EQ(isr(), 0);
    for (int i = 0; i < 3; ++i) {
      // Gone at the end of each iteration, long before delivery, so both calls must copy it.
      t_atom a;
      atom_setlong(&a, i);
      defer(tag, LOOM_METHOD(note), gensym("n"), 1, &a);  // not the main context: queued
      schedule_fdelay(tag, LOOM_METHOD(note), 0, gensym("s"), 1, &a);
    }
  });
  worker.join();
  EXPECT_TRUE(events.empty());
  // Runs the zero-delay messages without moving time. The two kinds were posted alternately but
  // wait in separate queues, so all of "s" comes before all of "n", each in posting order.
  rt::advance_to(rt::now_ms());
  rt::run_main_queue();
  EXPECT_EQ(events, (std::vector<std::string>{"w s 0 isr", "w s 1 isr", "w s 2 isr", "w n 0 main",
                                              "w n 1 main", "w n 2 main"}));
}

}  // namespace
}  // namespace loom::test
