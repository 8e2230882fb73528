// runstats: windows by count and by time against sums computed here, weights, mean histories,
// reset, the creation arguments and their reports, and the faults a literal reading would have
// (empty weighted windows, negative variances, lost pending values, buffers of no entries,
// ages past 24.8 days).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "harness.h"

using loom::test::assistText;
using loom::test::Harness;

namespace {

struct Output {
  long outlet;
  double value;
};

// A runstats named "r" whose outlets are all watched; `take()` gives what left them since the
// last call, in order.
class Stats {
 public:
  explicit Stats(const std::string &args, long windows = 1) {
    x = h.make("runstats " + args, "r");
    for (long k = 0; k < 2 * windows; ++k) h.watch(x, k);
  }
  std::vector<Output> take() {
    std::vector<Output> got;
    const auto &events = h.events();
    for (; seen_ < events.size(); ++seen_) {
      const std::string &e = events[seen_];  // "r[3]: float 0.5"
      got.push_back({std::stol(e.substr(2)), std::stod(e.substr(e.find("float ") + 6))});
    }
    return got;
  }
  std::vector<Output> add(double v) {
    h.send(x, 0, "float " + std::to_string(v));
    return take();
  }
  std::vector<Output> weigh(double w, double v) {
    h.send(x, 1, "float " + std::to_string(w));
    return add(v);
  }

  Harness h;
  t_object *x;

 private:
  size_t seen_ = 0;
};

struct Moments {
  double mean = 0, variance = 0;
};

Moments moments(const std::vector<double> &v) {
  Moments m;
  if (v.empty()) return m;
  for (double a : v) m.mean += a;
  m.mean /= double(v.size());
  for (double a : v) m.variance += (a - m.mean) * (a - m.mean);
  m.variance /= double(v.size());
  return m;
}

void expect_pair(const std::vector<Output> &got, size_t at, long window, double deviation, double mean,
                 const std::string &where) {
  ASSERT_GT(got.size(), at + 1) << where;
  EXPECT_EQ(got[at].outlet, 2 * window + 1) << where;
  EXPECT_NEAR(got[at].value, deviation, 1e-5 * (1 + std::fabs(deviation))) << where << " deviation";
  EXPECT_EQ(got[at + 1].outlet, 2 * window) << where;
  EXPECT_NEAR(got[at + 1].value, mean, 1e-5 * (1 + std::fabs(mean))) << where << " mean";
}

TEST(RunStats, TheLastNValues) {
  Stats s("0 0 5 0");
  s.add(1);
  s.add(2);
  expect_pair(s.add(3), 0, 0, std::sqrt(2.0 / 3.0), 2, "1 2 3");
  for (double v : {4, 5, 6}) s.add(v);
  expect_pair(s.add(7), 0, 0, std::sqrt(2.0), 5, "3 to 7");
}

// Windows by count: each window covers the values from its minimum age up to below its maximum
// age, and a window other than the last outputs once values have reached it.
TEST(RunStats, WindowsByCountFollowTheAgesOfTheValues) {
  struct Case {
    const char *args;
    std::vector<std::pair<int, int>> ages;  // [min, max) per window, window 0 first
    bool stdDev;
  };
  const Case cases[] = {
      {"0 0 100 50 20 5", {{50, 100}, {0, 20}}, false},
      {"0 0 100 50 40 20 10 0", {{50, 100}, {20, 40}, {0, 10}}, true},
      {"0 0 30 25 20 15 10 5 4 2 3 0", {{25, 30}, {15, 20}, {5, 10}, {2, 4}, {0, 3}}, true},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.args);
    const long windows = long(c.ages.size());
    Stats s(c.args, windows);
    std::vector<double> values;
    for (int n = 0; n < 260; ++n) {
      const double v = double((n * 37) % 101) / 7.0;
      values.push_back(v);
      const std::vector<Output> got = s.add(v);
      size_t at = 0;
      for (long k = windows - 1; k >= 0; --k) {
        const auto [minAge, maxAge] = c.ages[size_t(k)];
        if (k < windows - 1 && n < minAge) continue;  // not reached yet: no output
        std::vector<double> inside;
        for (int age = minAge; age < maxAge && age <= n; ++age) inside.push_back(values[size_t(n - age)]);
        const Moments m = moments(inside);
        expect_pair(got, at, k, c.stdDev ? std::sqrt(m.variance) : m.variance, m.mean,
                    "value " + std::to_string(n + 1) + " window " + std::to_string(k));
        at += 2;
      }
      ASSERT_EQ(got.size(), at) << "value " << n + 1;
    }
  }
}

TEST(RunStats, WeightsAndEmptyOrNegativeWeightSums) {
  Stats s("2 0 4 0");
  // Before any weight, values weigh 0: no meaningful mean, and 0 rather than 0/0 comes out.
  expect_pair(s.add(5), 0, 0, 0, 0, "weight 0");
  expect_pair(s.weigh(3, 1), 0, 0, 0, 1, "weights 0 3");
  expect_pair(s.weigh(1, 9), 0, 0, std::sqrt((3 * 2.0 * 2.0 + 6.0 * 6.0) / 4), 3, "weights 0 3 1");

  // Weights 2 and -1 on 0 and 1: mean -1 and a variance of -2, which is taken as 0.
  Stats n("2 0 4 0");
  n.weigh(2, 0);
  expect_pair(n.weigh(-1, 1), 0, 0, 0, -1, "negative variance");
  expect_pair(n.weigh(-1, 1), 0, 0, 0, 0, "weight sum 0");
}

TEST(RunStats, MeanHistoriesDescribeHowAWindowsMeanMoves) {
  for (int mode : {1, 2}) {
    SCOPED_TRACE(mode);
    Stats s("0 " + std::to_string(mode) + " 10 4 3 0", 2);  // window 0: ages 4 to 9, history of 6 means
    std::vector<double> values, means;
    for (int n = 0; n < 40; ++n) {
      const double v = double((n * n) % 17);
      values.push_back(v);
      const std::vector<Output> got = s.add(v);
      if (n < 4) continue;
      std::vector<double> inside;
      for (int age = 4; age < 10 && age <= n; ++age) inside.push_back(values[size_t(n - age)]);
      means.push_back(float(moments(inside).mean));
      if (means.size() > 6) means.erase(means.begin());
      const Moments h = moments(means);
      expect_pair(got, 2, 0, std::sqrt(h.variance), mode == 2 ? h.mean : moments(inside).mean,
                  "value " + std::to_string(n + 1));
    }
  }
}

TEST(RunStats, ResetOutputsZerosFromTheRightmostOutletAndStartsOver) {
  Stats s("0 0 10 4 3 0", 2);
  for (int v = 0; v < 12; ++v) s.add(v);
  s.h.send(s.x, 1, "bang");
  const std::vector<Output> got = s.take();
  ASSERT_EQ(got.size(), 4u);
  for (long k = 0; k < 4; ++k) {
    EXPECT_EQ(got[size_t(k)].outlet, 3 - k);
    EXPECT_EQ(got[size_t(k)].value, 0.0);
  }
  s.h.send(s.x, 0, "bang");  // the left inlet ignores bang
  EXPECT_TRUE(s.take().empty());
  const std::vector<Output> after = s.add(8);
  ASSERT_EQ(after.size(), 2u);  // window 0 is empty again and waits for its values
  expect_pair(after, 0, 1, 0, 8, "after reset");
}

// Windows by time: values enter and leave at the ages given in milliseconds.
TEST(RunStats, WindowsByTimeMoveValuesOnTheirClocks) {
  Stats s("1 0 1000 500 200 0", 2);
  expect_pair(s.add(7), 0, 1, 0, 7, "the value arrives");
  s.h.wait(100);
  expect_pair(s.add(3), 0, 1, 2, 5, "a second one");
  s.h.wait(102);  // the first is 201 ms old: out of the last window
  expect_pair(s.take(), 0, 1, 0, 3, "first expires");
  s.h.wait(100);
  expect_pair(s.take(), 0, 1, 0, 0, "second expires");
  s.h.wait(200);  // 502 ms: the first enters window 0
  expect_pair(s.take(), 0, 0, 0, 7, "first enters window 0");
  s.h.wait(100);
  expect_pair(s.take(), 0, 0, 2, 5, "second enters window 0");
  s.h.wait(400);  // 1002 ms
  expect_pair(s.take(), 0, 0, 0, 3, "first leaves window 0");
  s.h.wait(1000);
  expect_pair(s.take(), 0, 0, 0, 0, "second leaves window 0");
  EXPECT_TRUE(s.take().empty());
}

// A value still on its way into window 0 when every window is empty must not be overwritten by
// the next value: it enters window 0 when it is 500 ms old.
TEST(RunStats, AValueWaitingToEnterAWindowIsKept) {
  Stats s("1 0 1000 500 100 0", 2);
  s.add(7);
  s.h.wait(200);
  s.take();  // 7 has left the last window; no window holds anything
  s.add(3);
  s.h.wait(302);
  const std::vector<Output> got = s.take();
  ASSERT_EQ(got.size(), 4u);
  expect_pair(got, 0, 1, 0, 0, "3 leaves the last window");
  expect_pair(got, 2, 0, 0, 7, "7 enters window 0");
}

TEST(RunStats, OverwritesOfUnexpiredDataAreReportedOnceAfterEachQuietSecond) {
  Stats s("1 0 100 0");  // ten entries
  auto reports = [&] {
    return std::count(
        s.h.log().begin(), s.h.log().end(),
        std::string("post: runstats: data overwrite - data does not stretch back full duration"));
  };
  for (int v = 0; v < 30; ++v) s.add(v);
  EXPECT_EQ(reports(), 1);
  std::vector<Output> got = s.take();
  s.h.wait(500);
  for (int v = 0; v < 11; ++v) s.add(v);
  EXPECT_EQ(reports(), 1);
  s.h.wait(1001);
  for (int v = 0; v < 11; ++v) got = s.add(100 + v);
  EXPECT_EQ(reports(), 2);
  expect_pair(got, 0, 0, std::sqrt(moments({101, 102, 103, 104, 105, 106, 107, 108, 109, 110}).variance),
              105.5, "the last ten");
}

// A full buffer whose every value has entered window 0: the overwrite takes the oldest out of
// window 0, and the new value waits its 50 ms like any other instead of being counted at once.
TEST(RunStats, AnOverwriteLeavesAWindowThatHoldsEverythingWhole) {
  Stats s("1 0 100 50 20 0", 2);  // ten entries
  for (int v = 1; v <= 10; ++v) s.add(v);
  s.h.wait(60);
  s.take();
  const std::vector<Output> got = s.add(100);
  ASSERT_EQ(got.size(), 4u);
  expect_pair(got, 0, 1, 0, 100, "the new value in the last window");
  const std::vector<double> rest{2, 3, 4, 5, 6, 7, 8, 9, 10};
  expect_pair(got, 2, 0, std::sqrt(moments(rest).variance), 6, "window 0 without the overwritten value");
  s.h.wait(30);
  const std::vector<Output> meanwhile = s.take();
  ASSERT_EQ(meanwhile.size(), 2u) << "no value enters window 0 twice";
  expect_pair(meanwhile, 0, 1, 0, 0, "the new value leaves the last window");
  s.h.wait(12);  // 102 ms: the values of time 0 leave window 0, one by one
  std::vector<Output> left = s.take();
  ASSERT_EQ(left.size(), 2 * rest.size());
  expect_pair(left, left.size() - 2, 0, 0, 0, "window 0 empty");
  s.h.wait(10);  // 112 ms: the new value is 52 ms old
  expect_pair(s.take(), 0, 0, 0, 100, "the new value enters window 0");
}

// A burst into an empty window 0 overwrites the first value before it could enter; every later
// one still enters, oldest first.
TEST(RunStats, AnOverwriteWhileAWindowWaitsLosesOnlyTheOverwrittenValue) {
  Stats s("1 0 100 50 20 0", 2);  // ten entries
  for (int v = 1; v <= 11; ++v) s.add(v);
  s.h.wait(40);
  s.take();
  s.h.wait(12);  // 52 ms: the burst is old enough for window 0
  const std::vector<Output> got = s.take();
  ASSERT_EQ(got.size(), 20u);
  std::vector<double> entered;
  for (size_t k = 0; k < got.size(); k += 2) {
    entered.push_back(double(k / 2 + 2));
    expect_pair(got, k, 0, std::sqrt(moments(entered).variance), moments(entered).mean,
                "value " + std::to_string(k / 2 + 2) + " enters");
  }
}

// A value that has left window 0 no longer takes a slot: a buffer of ten live values after it
// is full, not overwritten.
TEST(RunStats, AnExpiredValueIsNoOverwrite) {
  Stats s("1 0 100 50 20 0", 2);  // ten entries
  s.add(1);
  s.h.wait(60);
  for (int v = 2; v <= 10; ++v) s.add(v);
  s.h.wait(45);  // 105 ms: 1 has left window 0, 2 to 10 wait to enter it
  s.take();
  const std::vector<Output> got = s.add(11);
  ASSERT_EQ(got.size(), 2u) << "only the last window outputs";
  expect_pair(got, 0, 1, 0, 11, "11 in the last window");
  EXPECT_TRUE(s.h.log().empty()) << s.h.log().front();
}

// Ages too short for one value per 10 ms (or one mean per 5 ms) still get one entry.
TEST(RunStats, ShortTimeWindowsGetOneEntry) {
  Stats s("1 0 5 0");
  s.add(2);
  expect_pair(s.add(4), 0, 0, 0, 4, "one entry");
  s.h.wait(10);
  expect_pair(s.take(), 0, 0, 0, 0, "expired");

  Stats h("1 1 30 27 4 0", 2);  // window 0 spans 3 ms: one mean
  h.add(1);
  h.h.wait(29);
  h.add(5);
  h.h.wait(50);
  EXPECT_FALSE(h.take().empty());
}

// Ages are 64-bit: a time-mode object keeps working once logical time is past 2^31 ms.
TEST(RunStats, TimeModeWorksPastTwentyFiveDays) {
  Stats s("1 0 1000 0");
  s.h.jumpTimeTo(2147483648.0 + 5000);
  s.add(2);
  s.h.wait(500);
  expect_pair(s.add(4), 0, 0, 1, 3, "both");
  s.h.wait(502);
  expect_pair(s.take(), 0, 0, 0, 4, "the first expired");
}

TEST(RunStats, CreationArgumentsAreCheckedAndReported) {
  struct Case {
    const char *args;
    const char *report;  // a post expected, or null for none
    long windows;
    const char *deviation;  // assist text of outlet 1
  };
  const Case cases[] = {
      {"7 0 5 0", "post: runstats: mode not given / out of range - set to 0 (Last n values)", 1,
       "Stardard Deviation Out 1"},
      {"4 0 5 0", nullptr, 1, "Stardard Deviation Out 1"},
      {"0 0 1 0", "post: runstats: max age not given / out of range - set to 10", 1,
       "Stardard Deviation Out 1"},
      {"", "post: runstats: max age not given / out of range - set to 10", 1, "Stardard Deviation Out 1"},
      {"0 0 foo 0", "post: runstats: max age not given / out of range - set to 10", 1,
       "Stardard Deviation Out 1"},
      // The number in the last window's minimum-age place, as given, chooses the deviation.
      {"0 0 100 1", "post: runstats: min age not given / out of range - set to 0", 1, "Variance Out 1"},
      {"0 0 100 50", nullptr, 1, "Variance Out 1"},
      {"0 0 100 50 200 5", nullptr, 1, "Variance Out 1"},
      {"0 0 100 50 20 0", nullptr, 2, "Stardard Deviation Out 1"},
      {"0 0 100 50 20 60", nullptr, 2, "Variance Out 1"},
      {"0 0 100 120", "post: runstats: min age not given / out of range - set to 0", 1, "Variance Out 1"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.args);
    Harness h;
    t_object *x = h.make(std::string("runstats ") + c.args);
    ASSERT_NE(x, nullptr);
    if (c.report)
      EXPECT_TRUE(h.logHas(c.report));
    else
      EXPECT_TRUE(h.log().empty());
    EXPECT_EQ(
        assistText(x, ASSIST_OUTLET, 2 * c.windows - 1),
        std::string(c.deviation).replace(std::string(c.deviation).size() - 1, 1, std::to_string(c.windows)));
    EXPECT_EQ(assistText(x, ASSIST_OUTLET, 0), "Mean Out 1");
  }
}

TEST(RunStats, InletsAndTheRightInletOfUnweightedModes) {
  Harness h;
  t_object *plain = h.make("runstats 0 0 5 0");
  t_object *weighted = h.make("runstats 2 0 5 0");
  EXPECT_EQ(assistText(plain, ASSIST_INLET, 0), "Data In");
  EXPECT_EQ(assistText(plain, ASSIST_INLET, 1), "Reset: bang To Reset");
  EXPECT_EQ(assistText(weighted, ASSIST_INLET, 1), "Weights In / Reset");
  const auto &mean = h.watch(plain, 0);
  h.send(plain, 1, "float 9");  // no weights here: ignored
  h.send(plain, 0, "int 4");
  EXPECT_EQ(mean, (std::vector<std::string>{"float 4"}));
}

}  // namespace
