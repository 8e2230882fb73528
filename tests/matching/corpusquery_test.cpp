// corpusquery: entries, label columns, compiling matchers, matching with its sorted output and
// result forms, lookups, and the faults mended on the way (sizes, adjacent tests, labels under
// denormals-are-zero, exact matches of width-0 tests).
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "comb_sort.h"
#include "harness.h"

using loom::test::assistText;
using loom::test::Harness;

namespace {

using Lines = std::vector<std::string>;

// A corpusquery with its four outlets watched.
struct Query {
  Harness h;
  t_object *x;
  const Lines *indices, *identifiers, *distances, *lookup;

  explicit Query(const std::string &args = "16 2") {
    x = h.make("corpusquery " + args);
    indices = &h.watch(x, 0);
    identifiers = &h.watch(x, 1);
    distances = &h.watch(x, 2);
    lookup = &h.watch(x, 3);
  }
  void send(const std::string &m) { h.send(x, 0, m); }
  std::string last(const Lines *seen) const { return seen->empty() ? "" : seen->back(); }
};

// Seven entries in two numeric columns.
void fill_numbers(Query &q) {
  for (const char *e : {"entry a 10 1", "entry 2 9.5 2", "entry 3 10.6 3", "entry 4 50 4", "entry 5 200 5",
                        "entry 6 100 6", "entry 7 9.4 7"})
    q.send(e);
}

TEST(CorpusQuery, EntriesAreAddedReplacedAndTypeChecked) {
  Query q;
  q.send("entry 5 1.5 2");
  q.send("index 1");
  EXPECT_EQ(q.last(q.lookup), "list 1.5 2");
  q.send("entry 5 3");  // replaces entry 5: the missing column returns to 0
  q.send("index 1");
  EXPECT_EQ(q.last(q.lookup), "list 3 0");
  q.send("entry 5.0 7 8");  // 5.0 is not 5
  q.send("index 2");
  EXPECT_EQ(q.last(q.lookup), "list 7 8");
  q.send("entry 6 foo 4 99");
  EXPECT_TRUE(q.h.logHas("error: corpusquery: incorrect type in entry - column number 1"));
  q.send("lookup 6");
  EXPECT_EQ(q.last(q.lookup), "list 0 4");
  q.send("entry");  // nothing happens
  q.send("index 4");
  EXPECT_TRUE(q.h.logHas("error: corpusquery: entry does not exist 4"));
  q.send("entry -0.0 1");  // the same float identifier as 0.0
  q.send("entry 0.0 2");
  q.send("index 4");
  EXPECT_EQ(q.last(q.lookup), "list 2 0");
  q.send("clear");  // identifiers are forgotten with their entries
  q.send("entry 6 9 9");
  q.send("index 1");
  EXPECT_EQ(q.last(q.lookup), "list 9 9");
  q.send("lookup 5");
  EXPECT_TRUE(q.h.logHas("error: corpusquery: entry does not exist 5"));
}

TEST(CorpusQuery, AFullTableDropsNewEntriesSilentlyAndStillReplaces) {
  Query q("2 1");
  q.send("entry 1 10");
  q.send("entry 2 20");
  q.send("entry 3 30");
  q.send("entry 1 11");
  EXPECT_TRUE(q.h.log().empty());
  q.send("bang");
  EXPECT_EQ(q.last(q.indices), "list 1 2");
  q.send("lookup 1");
  EXPECT_EQ(q.last(q.lookup), "list 11");
  q.send("lookup 3");
  EXPECT_TRUE(q.h.logHas("error: corpusquery: entry does not exist 3"));
}

TEST(CorpusQuery, LookupsSendCellsInTheirStoredTypes) {
  Query q("4 3");
  q.send("labelmodes 0 0 1");
  q.send("names pitch loud");
  q.send("entry x 4 2.5 bell");
  q.send("lookup x");
  EXPECT_EQ(q.last(q.lookup), "list 4 2.5 bell");
  // The identifier, column 2, then a name no column has (column 1); 0 is the identifier too.
  q.send("lookup x identifier 2 nosuch 0 loud -3 9");
  EXPECT_EQ(q.last(q.lookup), "list x 2.5 4 x 2.5 4 4");
  q.send("index 1 pitch 3");
  EXPECT_EQ(q.last(q.lookup), "list 4 bell");
  q.send("entry 1 1 1 one");
  q.send("lookup 1.0");
  EXPECT_TRUE(q.h.logHas("error: corpusquery: entry does not exist 1.0"));
  q.send("lookup y");
  EXPECT_TRUE(q.h.logHas("error: corpusquery: entry does not exist y"));
  q.send("index 0");
  EXPECT_TRUE(q.h.logHas("error: corpusquery: entry does not exist 0"));
}

// One "matchers" message over fill_numbers' table, and what "bang" then sends.
struct MatchCase {
  const char *matchers;
  const char *indices;  // "" when nothing is sent
  const char *distances;
  const char *error;  // "" when nothing is reported
};

const MatchCase kMatchCases[] = {
    {"1 == 10 50", "list 1 4", "list 0 0", ""},
    {"1 match 10 50 2 > 3", "list 4", "list 0", ""},
    {"1 > 9 2 <= 3", "list 1 2 3", "list 0 0 0", ""},
    {"1 less 10 2 greatereq 2", "list 2 7", "list 0 0", ""},
    {"1 lesseq 9.5 1 greater 9.4", "list 2", "list 0", ""},
    {"1 within 0.5 10", "list 1 2", "list 0 1", ""},
    {"1 <-> 0.5 10", "list 1 2", "list 0 1", ""},
    {"1 within_ratio 2 100", "list 6 5 4", "list 0 1 1", ""},
    {"1 </> 0.5 100", "list 6 5 4", "list 0 1 1", ""},
    // Equal distances (0.6 for entries 3 and 7) keep the order the comb sort leaves them in.
    {"1 - 10", "list 1 2 3 7 4 6 5", "list 0 0.5 0.6000004 0.6000004 40 90 190", ""},
    {"1 distance 10 200 2 - 1", "list 1 2 3 5 7 4 6",
     "list 0 1.118034 2.0880613 4 6.0299253 40.112343 90.13878", ""},
    {"1 scale 2 10", "list 1 2 3 7 4 6 5", "list 0 0.25 0.3000002 0.3000002 20 45 95", ""},
    {"1 % -2 10 2 > 5", "list 7 6", "list 0.3000002 45", ""},
    {"1 / 100", "list 6 5 4 3 1 2 7", "list 0 1 1 8.433962 9 9.526316 9.638298", ""},
    {"1 distance_ratio 100", "list 6 5 4 3 1 2 7", "list 0 1 1 8.433962 9 9.526316 9.638298", ""},
    {"1 scale_ratio 3 100", "list 6 5 4 3 1 2 7", "list 0 0.5 0.5 4.216981 4.5 4.763158 4.819149", ""},
    {"1 %% 3 100", "list 6 5 4 3 1 2 7", "list 0 0.5 0.5 4.216981 4.5 4.763158 4.819149", ""},
    // Faults of the message: the segment is skipped, what was compiled stays.
    {"1 within 0.5", "list 1 2 3 4 5 6 7", "list 0 0 0 0 0 0 0",
     "corpusquery: no target values given for specified test in matchers message"},
    {"1 ==", "list 1 2 3 4 5 6 7", "list 0 0 0 0 0 0 0",
     "corpusquery: no target values given for specified test in matchers message"},
    {"identifier == 3 1 == 10", "list 1", "list 0",
     "corpusquery: specified column in matchers message does not exist"},
    {"3 == 1 1 == 10", "list 1", "list 0",
     "corpusquery: specified column in matchers message does not exist"},
    {"nosuch == 1", "list 1 2 3 4 5 6 7", "list 0 0 0 0 0 0 0",
     "corpusquery: specified column in matchers message does not exist"},
    {"1 about 3", "list 1 2 3 4 5 6 7", "list 0 0 0 0 0 0 0",
     "corpusquery: invalid test / no test specified in unparsed segment of matchers message"},
    {"1 MATCH 3", "list 1 2 3 4 5 6 7", "list 0 0 0 0 0 0 0",
     "corpusquery: invalid test / no test specified in unparsed segment of matchers message"},
    // Two tests side by side leave no values for the first; the second's column is the first
    // test's word. Read literally, the first would compile with a count of -1 and reject all.
    {"1 == > 5", "list 1 2 3 4 5 6 7", "list 0 0 0 0 0 0 0",
     "corpusquery: no target values given for specified test in matchers message"},
    {"1 == == 2 1 > 99", "list 5 6", "list 0 0",
     "corpusquery: no target values given for specified test in matchers message"},
    // A width of 0 passes exact matches only; read literally, infinity x 0 would be NaN.
    {"1 within 0 10 50", "list 1 4", "list 0 0", ""},
    {"1 within_ratio 1 100", "list 6", "list 0", ""},
    {"1 scale 0 100", "list 6 2 3 4 5 1 7", "list 0 inf inf inf inf inf inf", ""},
    {"", "list 1 2 3 4 5 6 7", "list 0 0 0 0 0 0 0", ""},
    {"1", "list 1 2 3 4 5 6 7", "list 0 0 0 0 0 0 0", ""},
    {"1 < 0", "", "", ""},
};

TEST(CorpusQuery, MatchersFilterAndSortByDistance) {
  for (const MatchCase &c : kMatchCases) {
    Query q;
    fill_numbers(q);
    q.send("matchers 2 == 7");  // replaced by the message below
    q.h.clearLog();
    q.send(std::string("matchers ") + c.matchers);
    q.send("bang");
    EXPECT_EQ(q.last(q.indices), c.indices) << c.matchers;
    EXPECT_EQ(q.last(q.distances), c.distances) << c.matchers;
    if (*c.error)
      EXPECT_TRUE(q.h.logHas(std::string("error: ") + c.error)) << c.matchers;
    else
      EXPECT_FALSE(q.h.logHas("matchers")) << c.matchers;
  }
}

TEST(CorpusQuery, MatchingSendsDistancesIdentifiersThenPositions) {
  Query q;
  fill_numbers(q);
  q.send("matchers 1 - 10");
  q.send("match 3");
  EXPECT_EQ(q.h.events(), (Lines{"corpusquery[2]: list 0 0.5 0.6000004", "corpusquery[1]: a 2 3",
                                 "corpusquery[0]: list 1 2 3"}));
  // A symbol identifier leads only when it comes first.
  q.send("matchers 1 - 9.5");
  q.send("match 2");
  EXPECT_EQ(q.last(q.identifiers), "list 2 7");
}

// "match" forms over the seven entries of the "1 - 10" ordering: 1 2 3 7 4 6 5.
struct MatchForm {
  const char *message;
  const char *indices;
};

const MatchForm kMatchForms[] = {
    {"match", "list 1 2 3 7 4 6 5"},
    {"match 3", "list 1 2 3"},
    {"match 10 0.5", "list 1 2 3"},  // 7 x 0.5 truncated
    {"match 0.5 10", "list 1 2 3"},
    {"match 0.5 2", "list 1 2"},
    {"match 0.1", "list 1"},                 // 0.7 truncates to 0, raised to 1
    {"match 0 1", ""},                       // a limit of 0 sends nothing ...
    {"match 0 0.1", "list 1"},               // ... unless the ratio product is below 1
    {"match 2000 1", "list 1 2 3 7 4 6 5"},  // limits out of range become 1024
    {"match -1 1", "list 1 2 3 7 4 6 5"},
    {"match 5 2.5", "list 1 2 3 7 4"},  // the ratio is clamped to 1
    {"match 5 1 0.61", "list 1 2 3 7"},
    {"match 1.0 1024 0.55", "list 1 2"},
    {"match 5 1 -1", ""},  // a threshold below the nearest distance sends nothing
    {"bang", "list 1 2 3 7 4 6 5"},
};

// Whatever the limit, the nearest entries come out in the order that the comb sort of the
// whole matched list gives, ties included (integer cells make many).
TEST(CorpusQuery, TheNearestFollowTheCombSortOfAllMatches) {
  std::mt19937 rng(11);
  std::uniform_int_distribution<int> cell(0, 30);
  for (int round = 0; round < 20; ++round) {
    Query q("300 2");
    std::vector<std::pair<double, long>> model;
    for (long e = 0; e < 300; ++e) {
      const int a = cell(rng), b = cell(rng);
      q.send("entry " + std::to_string(e) + " " + std::to_string(a) + " " + std::to_string(b));
      if (b < 20) model.push_back({std::sqrt(double((a - 10) * (a - 10))), e + 1});
    }
    comb_sort(
        long(model.size()), [&](long i, long j) { return model[size_t(i)].first < model[size_t(j)].first; },
        [&](long i, long j) { std::swap(model[size_t(i)], model[size_t(j)]); });
    q.send("matchers 1 - 10 2 < 20");
    for (long limit : {1L, 3L, 40L, 1000L}) {
      q.send("match " + std::to_string(limit));
      std::string expected = "list";
      for (long i = 0; i < limit && i < long(model.size()); ++i)
        expected += " " + std::to_string(model[size_t(i)].second);
      EXPECT_EQ(q.last(q.indices), expected) << round << " " << limit;
    }
  }
}

TEST(CorpusQuery, MatchTakesALimitARatioAndAThreshold) {
  for (const MatchForm &f : kMatchForms) {
    Query q;
    fill_numbers(q);
    q.send("matchers 1 - 10");
    q.send(f.message);
    EXPECT_EQ(q.last(q.indices), f.indices) << f.message;
    if (!*f.indices) {
      EXPECT_TRUE(q.h.events().empty()) << f.message;
    }
  }
}

TEST(CorpusQuery, WithoutMatchersEveryEntryIsSentInTableOrder) {
  Query q("2000 1");
  for (int i = 0; i < 1100; ++i) q.send("entry " + std::to_string(i) + " " + std::to_string(1100 - i));
  q.send("match 3 0.1 5");  // limit and ratio play no part; at most 1024 go out
  const std::string &sent = q.last(q.indices);
  EXPECT_EQ(sent.substr(0, 12), "list 1 2 3 4");
  EXPECT_EQ(std::count(sent.begin(), sent.end(), ' '), 1024);
  EXPECT_EQ(sent.substr(sent.rfind(' ')), " 1024");
  q.send("clear");
  q.h.clearLog();
  q.send("bang");
  EXPECT_TRUE(q.h.events().size() == 3);  // nothing more after the clear
}

TEST(CorpusQuery, LabelColumnsMatchSymbolsOnly) {
  Query q("8 2");
  q.send("entry 1 0 0");
  q.send("labelmodes 1");  // empties the table and the matchers
  q.send("bang");
  EXPECT_TRUE(q.h.events().empty());
  q.send("entry 1 bell 3");
  q.send("entry 2 drum 4");
  q.send("entry 3 5 5");  // a number in a label column: the empty symbol
  EXPECT_TRUE(q.h.logHas("error: corpusquery: incorrect type in entry - column number 1"));
  q.send("entry 4 bell x");
  EXPECT_TRUE(q.h.logHas("error: corpusquery: incorrect type in entry - column number 2"));
  q.send("matchers 1 == drum bell 2 < 4");
  q.send("bang");
  EXPECT_EQ(q.last(q.indices), "list 1 4");
  q.send("matchers 1 > drum");
  EXPECT_TRUE(
      q.h.logHas("error: corpusquery: incorrect matcher for label type column (should be equals or ==)  "
                 "column number 1"));
  q.send("lookup 3");  // the empty symbol, then 5
  EXPECT_EQ(q.last(q.lookup), "list  5");
}

// Symbols held in a double read as subnormals; once a vector chain entry has set
// denormals-are-zero on the thread, comparing them as doubles would make every label equal.
TEST(CorpusQuery, LabelsStayDistinctAfterAVectorChainHasRun) {
  const t_uint32 modes = loom_getcsr();
  Query q("8 1");
  t_object *op = q.h.make("qadd~ 1");
  q.h.feed(op, 0, {1, 2, 3, 4});
  q.h.probe(op, 0);
  q.h.dsp(4);
  q.h.tick(2);
  EXPECT_NE(loom_getcsr() & LOOM_CSR_DAZ, 0u);
  q.send("labelmodes 1");
  q.send("entry 1 bell");
  q.send("entry 2 drum");
  q.send("entry 3 gong");
  q.send("matchers 1 == drum");
  q.send("bang");
  EXPECT_EQ(q.last(q.indices), "list 2");
  loom_setcsr(modes);
}

// Capacity x columns x cell bytes beyond 64 bits: read in 32 bits it would wrap to a tiny
// block that every entry then overruns.
TEST(CorpusQuery, SizesThatDoNotFitRefuseCreation) {
  Harness h;
  EXPECT_EQ(h.make("corpusquery 2147483647 2147483647"), nullptr);
  EXPECT_TRUE(
      h.logHas("error: corpusquery: no memory for 2147483647 entries of 2147483647 columns - object "
               "not created"));
  h.clearLog();
  t_object *x = h.make("corpusquery 0 -4");  // below 1 gives 1
  ASSERT_NE(x, nullptr);
  const Lines &seen = h.watch(x, 3);
  h.send(x, 0, "entry 1 5 6");
  h.send(x, 0, "entry 2 7");
  h.send(x, 0, "index 1");
  EXPECT_EQ(seen.back(), "list 5");
  EXPECT_TRUE(h.log().empty());
}

TEST(CorpusQuery, AssistTexts) {
  Harness h;
  t_object *x = h.make("corpusquery");
  EXPECT_EQ(assistText(x, ASSIST_INLET, 0), "Entries / Names / Matching Instructions / Lookup Instructions");
  const char *outlets[] = {"Matched Indices", "Matched Identifiers", "Matched Distances", "Data from Lookup"};
  for (long i = 0; i < 4; ++i) EXPECT_EQ(assistText(x, ASSIST_OUTLET, i), outlets[i]);
}

}  // namespace
