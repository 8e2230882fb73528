// timedsend, whichqueue and queuesplit: delays on both contexts and the context of each
// delivery, the delay inlet, freed senders with deliveries pending, and routing by context.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "harness.h"

using loom::test::assistText;
using loom::test::Harness;

namespace {

using Events = std::vector<std::string>;

// A timedsend with a whichqueue behind it, both watched: each delivery shows, then its context
// (an outlet's cords fire in the order they were made).
struct Sender {
  Harness h;
  t_object *t, *w;
  // The first watch has to precede the connect. Made the other way round, the context from
  // whichqueue would be recorded before the message it belongs to, and the expected pairs would be
  // reversed.
  explicit Sender(const std::string &box) {
    t = h.make(box, "t");
    w = h.make("whichqueue", "w");
    h.watch(t, 0);
    h.connect(t, 0, w, 0);
    h.watch(w, 0);
  }
};

// A delay of -5 acts like 0 or no argument. In the expected events "int 1" is whichqueue's report
// for the scheduler, so the two messages sent from main must also show it, since they are
// delivered by the tick and not by the sending call.
TEST(TimedSend, NoDelayIsAtOnceOnTheSchedulerAndAtTheNextTickFromMain) {
  for (const char *box : {"timedsend", "timedsend 0", "timedsend -5"}) {
    Sender s(box);
    s.h.sched(s.t, 0, "bang");
    EXPECT_EQ(s.h.events(), (Events{"t[0]: bang", "w[0]: int 1"})) << box;
    s.h.send(s.t, 0, "bang");
    s.h.send(s.t, 0, "foo 1");
    // The recorded events accumulate: these two come from the earlier scheduler bang, and the
    // later comparison lists them again ahead of the four that the tick adds.
    EXPECT_EQ(s.h.events().size(), 2u) << box << ": nothing before the scheduler runs";
    s.h.tick();
    EXPECT_EQ(s.h.events(), (Events{"t[0]: bang", "w[0]: int 1", "t[0]: bang", "w[0]: int 1", "t[0]: foo 1",
                                    "w[0]: int 1"}))
        << box;
  }
}

// Messages given the same delay must come out in the order they were sent, with their type and
// arguments kept, whichever context they came from.
TEST(TimedSend, ResendsEveryKindOfMessageAfterTheDelayOnTheScheduler) {
  for (bool onScheduler : {false, true}) {
    Sender s("timedsend 500");
    for (const char *m : {"foo 1 2", "int 3", "float 0.5", "list 1 bar", "bang"}) {
      if (onScheduler)
        s.h.sched(s.t, 0, m);
      else
        s.h.send(s.t, 0, m);
    }
    s.h.wait(499);
    EXPECT_TRUE(s.h.events().empty()) << onScheduler;
    // The waits add up to 501 ms, just past the 500 ms delay, while the first stopped at 499.
    // Together they pin the delivery to that gap.
    s.h.wait(2);
    EXPECT_EQ(s.h.events(),
              (Events{"t[0]: foo 1 2", "w[0]: int 1", "t[0]: int 3", "w[0]: int 1", "t[0]: float 0.5",
                      "w[0]: int 1", "t[0]: list 1 bar", "w[0]: int 1", "t[0]: bang", "w[0]: int 1"}))
        << onScheduler;
  }
}

// The delay is taken when a message arrives. "int 1" keeps its 10 ms and shows after 11, although
// the inlet has since been set to 100. "int 2" is due at 100 and shows once the waits reach 101.
// Each delivery records two events, hence 4, with the second message at index 2.
TEST(TimedSend, RightInletSetsTheDelayForLaterMessages) {
  for (const char *delay : {"float 100", "int 100"}) {
    Sender s("timedsend 10");
    s.h.send(s.t, 0, "int 1");
    s.h.send(s.t, 1, delay);
    s.h.send(s.t, 0, "int 2");
    s.h.wait(11);
    EXPECT_EQ(s.h.events(), (Events{"t[0]: int 1", "w[0]: int 1"})) << delay;
    s.h.wait(90);
    EXPECT_EQ(s.h.events().size(), 4u) << delay;
    EXPECT_EQ(s.h.events()[2], "t[0]: int 2") << delay;
  }
}

// Both senders feed one whichqueue, so the number of reports is the number of deliveries from
// either.
TEST(TimedSend, FreedSenderDeliversNothingAndOthersKeepTheirs) {
  Harness h;
  t_object *gone = h.make("timedsend 500", "gone");
  t_object *kept = h.make("timedsend 500", "kept");
  t_object *w = h.make("whichqueue", "w");
  h.connect(gone, 0, w, 0);
  h.connect(kept, 0, w, 0);
  // A reference to the growing record, so it can be taken before anything is sent and read after
  // the wait.
  const Events &seen = h.watch(w, 0);
  h.send(gone, 0, "foo 1 2");
  h.sched(gone, 0, "bang");
  h.send(kept, 0, "bang");
  h.send(gone, 1, "float 0");
  h.send(gone, 0, "bar");  // from main with no delay: still pending until the next tick
  // Three messages are pending here for this sender, two at 500 ms and "bar" for the next tick.
  // The wait passes all of these times, so the single "int 1" can only be the bang of the other
  // sender, and the empty log shows that the dropped messages raise no error.
  object_free(gone);
  h.wait(1000);
  EXPECT_EQ(seen, (Events{"int 1"}));
  EXPECT_TRUE(h.log().empty());
}

// The object is still made when given an argument. Five messages from main report 0, then the same
// five from the scheduler report 1, so the number depends on the calling context and not on the
// type of message.
TEST(WhichQueue, ReportsTheContextOfEveryMessage) {
  Harness h;
  t_object *w = h.make("whichqueue 3");
  ASSERT_NE(w, nullptr);
  const Events &seen = h.watch(w, 0);
  const char *messages[] = {"bang", "int 5", "float 1.5", "list 1 2", "foo bar"};
  for (const char *m : messages) h.send(w, 0, m);
  for (const char *m : messages) h.sched(w, 0, m);
  EXPECT_EQ(seen, (Events{"int 0", "int 0", "int 0", "int 0", "int 0", "int 1", "int 1", "int 1", "int 1",
                          "int 1"}));
}

// Both outlets record into one list, so the order of events shows which call caused each. After
// the "int 5" pair, each message goes first from the scheduler and then from main, giving q[1]
// before q[0] every time.
TEST(QueueSplit, SendsSchedulerMessagesRightAndOthersLeftUnchanged) {
  Harness h;
  t_object *q = h.make("queuesplit", "q");
  h.watch(q, 0);
  h.watch(q, 1);
  h.send(q, 0, "int 5");
  h.sched(q, 0, "int 5");
  for (const char *m : {"bang", "float 0.25", "list 1 foo", "foo 1 2"}) {
    h.sched(q, 0, m);
    h.send(q, 0, m);
  }
  EXPECT_EQ(h.events(), (Events{"q[0]: int 5", "q[1]: int 5", "q[1]: bang", "q[0]: bang", "q[1]: float 0.25",
                                "q[0]: float 0.25", "q[1]: list 1 foo", "q[0]: list 1 foo", "q[1]: foo 1 2",
                                "q[0]: foo 1 2"}));
}

TEST(ThreadUtilities, MessagesLongerThanAnOutletTakesAreRefused) {
  Harness h;
  t_object *t = h.make("timedsend", "t");
  t_object *q = h.make("queuesplit", "q");
  h.watch(t, 0);
  h.watch(q, 0);
  std::string tooLong = "list";
  // Adds 32768 atoms after the selector, one more than the 32767 that the error text gives as the
  // limit.
  for (int i = 0; i < 32768; ++i) tooLong += " 1";
  h.send(t, 0, tooLong);
  h.send(q, 0, tooLong);
  // timedsend holds a message from main until the next tick, so without this step the empty event
  // list would prove nothing about it.
  h.tick();
  EXPECT_TRUE(h.events().empty());
  EXPECT_EQ(
      h.log(),
      (Events{"error: timedsend: a message of 32768 atoms is longer than the 32767 that can be sent",
              "error: queuesplit: a message of 32768 atoms is longer than the 32767 that can be sent"}));
}

TEST(ThreadUtilities, AssistTexts) {
  Harness h;
  t_object *t = h.make("timedsend");
  EXPECT_EQ(assistText(t, ASSIST_INLET, 0), "Input (anything)");
  EXPECT_EQ(assistText(t, ASSIST_INLET, 1), "Set Delay Time In Milliseconds");
  EXPECT_EQ(assistText(t, ASSIST_OUTLET, 0), "Scheduled Message");
  t_object *w = h.make("whichqueue");
  EXPECT_EQ(assistText(w, ASSIST_INLET, 0), "Input (anything)");
  EXPECT_EQ(assistText(w, ASSIST_OUTLET, 0), "Thread ID Out");
  t_object *q = h.make("queuesplit");
  EXPECT_EQ(assistText(q, ASSIST_INLET, 0), "Input (anything)");
  // Outlet 0 is the left one, which the routing test above shows receiving the messages sent from
  // main.
  EXPECT_EQ(assistText(q, ASSIST_OUTLET, 0), "Low Priority Messages");
  EXPECT_EQ(assistText(q, ASSIST_OUTLET, 1), "High Priority Messages");
}

}  // namespace
