// corpusquery~: triggers and choices within one vector, every test against its inlet's target,
// the limit, "matchers" parsing and its reports, and the mended faults (NaN terms, exact matches
// of width-0 tests, sizes, a matcher list replaced while the chain runs).
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "harness.h"

using loom::test::assistText;
using loom::test::Harness;

namespace {

using Samples = std::vector<float>;

// A corpusquery~ with its inlets fed: choose triggers, match triggers, then one target signal
// per matcher.
struct SignalQuery {
  Harness h;
  t_object *x;
  const Samples *out = nullptr;

  explicit SignalQuery(const std::string &args) : x(h.make("corpusquery~ " + args)) {}
  void send(const std::string &m) { h.send(x, 0, m); }
  // Feeds the inlets, runs `samples` samples in vectors of 8 and returns the output.
  Samples run(const Samples &choose, const Samples &match, const std::vector<Samples> &targets,
              long samples) {
    h.feed(x, 0, choose);
    h.feed(x, 1, match);
    for (size_t k = 0; k < targets.size(); ++k) h.feed(x, long(k) + 2, targets[k]);
    out = &h.probe(x, 0);
    h.dsp(8);
    h.tick((samples + 7) / 8);
    return Samples(out->begin(), out->begin() + samples);
  }
};

Samples repeat(float v, long n) { return Samples(size_t(n), v); }

// Five entries, column 1 holding 10 20 30 40 50 and column 2 5 4 3 2 1.
void fill(SignalQuery &q) {
  for (int i = 1; i <= 5; ++i)
    q.send("entry e" + std::to_string(i) + " " + std::to_string(10 * i) + " " + std::to_string(6 - i));
}

// The positions a long run of choose triggers gives after one match at sample 0.
std::set<float> chosen(SignalQuery &q, const std::vector<Samples> &targets, long samples = 800) {
  Samples match(size_t(samples), 0.f);
  match[0] = 1;
  const Samples out = q.run(repeat(1, samples), match, targets, samples);
  return std::set<float>(out.begin(), out.end());
}

TEST(CorpusQuerySignal, WithoutTestsEveryEntryIsReachable) {
  SignalQuery q("8 2 1");
  fill(q);
  EXPECT_EQ(chosen(q, {{0}}), (std::set<float>{1, 2, 3, 4, 5}));
}

TEST(CorpusQuerySignal, ChooseBeforeAnyMatchGivesZeroAndBothTriggersMatchFirst) {
  SignalQuery q("8 2 1");
  fill(q);
  q.send("matchers 1 ==");
  // Choose at 0 (no match yet); match for 30 at 2 with a choose on the same sample; match for 50
  // at 5, choose at 6; a choose trigger of 0 outputs 0.
  const Samples out =
      q.run({1, 0, 1, 1, 0, 1, 1, 0}, {0, 0, 1, 0, 0, 1, 0, 0}, {{0, 0, 30, 30, 30, 50, 50, 50}}, 8);
  EXPECT_EQ(out, (Samples{0, 0, 3, 3, 0, 5, 5, 0}));
}

// One test on column 1 (10 20 30 40 50) with the target 30, and the positions it can choose.
struct SignalCase {
  const char *matchers;
  float target;
  std::set<float> positions;
};

const SignalCase kSignalCases[] = {
    {"1 == ", 30, {3}},
    {"1 match", 31, {}},
    {"1 <", 30, {1, 2}},
    {"1 greater", 30, {4, 5}},
    {"1 <=", 30, {1, 2, 3}},
    {"1 greatereq", 30, {3, 4, 5}},
    // Distance terms alone change nothing without a limit.
    {"1 -", 30, {1, 2, 3, 4, 5}},
    {"1 % 2", 30, {1, 2, 3, 4, 5}},
    {"1 / ", 30, {1, 2, 3, 4, 5}},
    {"1 %% 2", 30, {1, 2, 3, 4, 5}},
    // Within keeps terms strictly below 1: 20 and 40 lie exactly at the width.
    {"1 <-> 10", 30, {3}},
    {"1 within 10.5", 30, {2, 3, 4}},
    {"1 within_ratio 1.5", 30, {3, 4}},  // 20 and 45 would lie exactly at the ratio
    {"1 </> 2", 20, {2, 3}},
    // A width of 0 keeps exact matches; read literally, infinity x 0 is NaN and fails them.
    {"1 within 0", 30, {3}},
    {"1 within_ratio 1", 40, {4}},
};

TEST(CorpusQuerySignal, EachTestFiltersByItsInletTarget) {
  for (const SignalCase &c : kSignalCases) {
    SignalQuery q("8 2 1");
    fill(q);
    q.send(std::string("matchers ") + c.matchers);
    std::set<float> expected = c.positions;
    if (expected.empty()) expected = {0};
    EXPECT_EQ(chosen(q, {{c.target}}), expected) << c.matchers;
    EXPECT_TRUE(q.h.log().empty()) << c.matchers;
  }
}

TEST(CorpusQuerySignal, TwoTestsTakeOneInletEach) {
  SignalQuery q("8 2 2");
  fill(q);
  q.send("matchers 2 <= 1 >");  // column 2 at most 3 (entries 3 4 5), column 1 above 35
  EXPECT_EQ(chosen(q, {{3}, {35}}), (std::set<float>{4, 5}));
  EXPECT_TRUE(q.h.log().empty());
}

TEST(CorpusQuerySignal, ALimitKeepsTheNearest) {
  SignalQuery q("8 2 1");
  fill(q);
  q.send("limit 3");
  q.send("matchers 1 -");
  EXPECT_EQ(chosen(q, {{42}}), (std::set<float>{3, 4, 5}));
  SignalQuery one("8 2 1");
  fill(one);
  one.send("limit 1 0.5");
  one.send("matchers 1 distance");
  EXPECT_EQ(chosen(one, {{26}}), (std::set<float>{3}));
  // Equal sums: the earliest wins.
  SignalQuery tie("8 2 1");
  fill(tie);
  tie.send("limit 1");
  tie.send("matchers 1 -");
  EXPECT_EQ(chosen(tie, {{25}}), (std::set<float>{2}));
  // No tests: the limit plays no part.
  SignalQuery none("8 2 1");
  fill(none);
  none.send("limit 2");
  EXPECT_EQ(chosen(none, {{0}}), (std::set<float>{1, 2, 3, 4, 5}));
  // "limit" with nothing lifts it.
  SignalQuery lifted("8 2 1");
  fill(lifted);
  lifted.send("limit 1");
  lifted.send("limit");
  lifted.send("matchers 1 -");
  EXPECT_EQ(chosen(lifted, {{25}}), (std::set<float>{1, 2, 3, 4, 5}));
}

// A NaN term sorts as infinitely far. Read literally, a NaN sum at the front is never replaced
// by a smaller one, so the limit would keep the NaN entry.
TEST(CorpusQuerySignal, NaNDistancesCountAsFarthest) {
  SignalQuery q("8 1 1");
  t_atom entry[2];
  atom_setsym(&entry[0], gensym("bad"));
  atom_setfloat(&entry[1], NAN);
  typedmess(q.x, gensym("entry"), 2, entry);
  q.send("entry good 12");
  q.send("entry far 90");
  q.send("limit 1");
  q.send("matchers 1 -");
  EXPECT_EQ(chosen(q, {{10}}), (std::set<float>{2}));
}

TEST(CorpusQuerySignal, MatchesWithinOneVectorUseTheirOwnSample) {
  SignalQuery q("8 2 1");
  fill(q);
  q.send("matchers 1 ==");
  Samples match(16, 0.f), target(16, 0.f), choose(16, 1.f);
  for (int s = 0; s < 16; ++s) {
    match[s] = s % 4 == 0;
    target[s] = float(10 * (1 + s / 4));
  }
  EXPECT_EQ(q.run(choose, match, {target}, 16), (Samples{1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4}));
}

TEST(CorpusQuerySignal, KeptEntriesOutliveClearAndEntryTypesAreChecked) {
  SignalQuery q("8 2 1");
  fill(q);
  q.send("matchers 1 ==");
  q.send("entry e9 foo 3");
  EXPECT_TRUE(q.h.logHas("error: corpusquery~: incorrect type in entry - column number 1"));
  Samples match(8, 0.f);
  match[0] = 1;
  const Samples first = q.run(repeat(1, 8), match, {{0}}, 8);  // e9 (position 6) has 0 in column 1
  EXPECT_EQ(first, repeat(6, 8));
  q.send("clear");
  q.h.tick(1);  // the held choose trigger keeps drawing from the last match
  EXPECT_EQ(Samples(q.out->end() - 8, q.out->end()), repeat(6, 8));
  q.send("entry e1 5 5");  // the first entry again, after the clear
  q.h.tick(1);
  EXPECT_EQ(Samples(q.out->end() - 8, q.out->end()), repeat(6, 8));
}

struct MatchersReport {
  const char *args;  // for a two-matcher object
  const char *error;
  std::set<float> positions;  // with targets 30 and 3
};

const MatchersReport kReports[] = {
    {"1 == 2 <=", "", {3}},
    {"1 ==", "", {3}},
    {"1 == 2 <= 1 <",
     "corpusquery~: too many arguments to matchers message for number of specified tests",
     {3}},
    {"1",
     "corpusquery~: not enough arguments to matchers message to correctly specify final matcher",
     {1, 2, 3, 4, 5}},
    {"1 == 2",
     "corpusquery~: not enough arguments to matchers message to correctly specify final matcher",
     {3}},
    // A width test without its width: nothing stored, and it is said.
    {"1 == 2 within",
     "corpusquery~: not enough arguments to matchers message to correctly specify final matcher",
     {3}},
    {"1 nearly 2 >", "corpusquery~: incorrect test type", {1, 2, 3, 4, 5}},
    // The bad column's test is not stored; the next pair is read as the same test number.
    {"7 == 1 ==", "corpusquery~: specified column in matchers message does not exist (test number 1)", {3}},
    {"1 == identifier <",
     "corpusquery~: specified column in matchers message does not exist (test number 2)",
     {3}},
    {"", "", {1, 2, 3, 4, 5}},
};

TEST(CorpusQuerySignal, MatchersReportWhatTheyCannotStore) {
  for (const MatchersReport &r : kReports) {
    SignalQuery q("8 2 2");
    fill(q);
    q.send("matchers 1 > 2 <");
    q.send(std::string("matchers ") + r.args);
    if (*r.error)
      EXPECT_TRUE(q.h.logHas(std::string("error: ") + r.error)) << r.args;
    else
      EXPECT_TRUE(q.h.log().empty()) << r.args;
    EXPECT_EQ(chosen(q, {{30}, {3}}), r.positions) << r.args;
  }
}

TEST(CorpusQuerySignal, NamedColumns) {
  SignalQuery q("8 2 1");
  fill(q);
  q.send("names pitch loud");
  q.send("matchers loud ==");
  EXPECT_EQ(chosen(q, {{2}}), (std::set<float>{4}));
}

// Runs 400 vectors with a match and a choice at every sample (target 1) while `write(i)`, for
// i = 0, 1, 2 ..., sends messages from another thread; returns every sample put out.
template <class Write>
Samples run_while_writing(SignalQuery &q, Write write) {
  q.h.feed(q.x, 0, {1});
  q.h.feed(q.x, 1, {1});
  q.h.feed(q.x, 2, {1});
  const Samples &out = q.h.probe(q.x, 0);
  q.h.dsp(8);
  std::atomic<bool> done{false};
  std::thread writer([&] {
    for (long i = 0; !done.load(); ++i) write(i);
  });
  for (int i = 0; i < 400; ++i) q.h.tick(1);
  done = true;
  writer.join();
  return out;
}

// "matchers" from another thread while the chain runs: the perform routine only ever walks a
// whole list, so every choice is the one entry that one of the two lists keeps.
TEST(CorpusQuerySignal, MatchersReplacedWhileTheChainRuns) {
  SignalQuery q("4 2 1");
  q.send("entry a 1 0");
  q.send("entry b 0 1");
  t_atom args[2];
  atom_setsym(&args[1], gensym("=="));
  for (float v : run_while_writing(q, [&](long i) {
         atom_setlong(&args[0], 1 + i % 2);
         typedmess(q.x, gensym("matchers"), 2, args);
       }))
    ASSERT_TRUE(v == 1 || v == 2) << v;
}

// "entry" and "clear" from another thread while the chain matches: an entry replaced in place
// may be seen with old and new columns by one match, but every read and write of a cell is
// whole, so the choice is always the one entry or none.
TEST(CorpusQuerySignal, EntriesReplacedWhileTheChainRuns) {
  SignalQuery q("4 2 1");
  q.send("entry a 1 0");
  q.send("matchers 1 ==");
  t_atom args[3];
  atom_setsym(&args[0], gensym("a"));
  for (float v : run_while_writing(q, [&](long i) {
         atom_setlong(&args[1], i % 2);
         atom_setlong(&args[2], 1 - i % 2);
         typedmess(q.x, gensym("entry"), 3, args);
         if (i % 64 == 63) typedmess(q.x, gensym("clear"), 0, nullptr);
       }))
    ASSERT_TRUE(v == 0 || v == 1) << v;
}

TEST(CorpusQuerySignal, CreationLimits) {
  Harness h;
  EXPECT_EQ(h.make("corpusquery~ 2147483647 2147483647 1"), nullptr);
  EXPECT_TRUE(
      h.logHas("error: corpusquery~: no memory for 2147483647 entries of 2147483647 columns - object "
               "not created"));
  h.clearLog();
  t_object *x = h.make("corpusquery~ 1 1 300");
  ASSERT_NE(x, nullptr);
  EXPECT_TRUE(h.logHas("error: corpusquery~: at most 256 matchers - using 256"));
  EXPECT_EQ(assistText(x, ASSIST_INLET, 257), "(signal) Matcher Value 256");
  t_object *y = h.make("corpusquery~ 0 0 0");
  EXPECT_EQ(assistText(y, ASSIST_INLET, 0), "(signal) Choose Triggers / Matching Parameters");
  EXPECT_EQ(assistText(y, ASSIST_INLET, 1), "(signal) Match Triggers");
  EXPECT_EQ(assistText(y, ASSIST_INLET, 2), "(signal) Matcher Value 1");
  EXPECT_EQ(assistText(y, ASSIST_OUTLET, 0), "Matched Indices");
}

}  // namespace
