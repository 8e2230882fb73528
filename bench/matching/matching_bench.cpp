// corpusquery "match" over 10 000 and 100 000 entries with four tests, against a plain loop
// that evaluates the same tests over the same table and sorts the survivors; corpusquery~
// matches per second at signal rate; contourgen points per second.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "harness.h"

namespace {

using loom::test::Harness;

constexpr long kColumns = 4;

// The same random table for both sides: kColumns values in 0..1 per entry.
std::vector<double> table(long entries) {
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> u(0.0f, 1.0f);
  std::vector<double> cells(size_t(entries * kColumns));
  for (double &c : cells) c = u(rng);
  return cells;
}

void send(t_object *x, const char *selector, std::vector<t_atom> atoms) {
  typedmess(x, gensym(selector), short(atoms.size()), atoms.data());
}

t_atom number(double v) {
  t_atom a;
  atom_setfloat(&a, v);
  return a;
}
t_atom integer(long v) {
  t_atom a;
  atom_setlong(&a, t_atom_long(v));
  return a;
}
t_atom word(const char *s) {
  t_atom a;
  atom_setsym(&a, gensym(s));
  return a;
}

// Column 1 above 0.2, column 2 below 0.8, distance of column 3 from 0.5, column 4 within 0.3 of 0.5.
const std::vector<t_atom> &four_tests() {
  static const std::vector<t_atom> tests = {integer(1),     word(">"),   number(0.2), integer(2),  word("<"),
                                            number(0.8),    integer(3),  word("-"),   number(0.5), integer(4),
                                            word("within"), number(0.3), number(0.5)};
  return tests;
}

t_object *filled_query(Harness &h, long entries) {
  t_object *x = h.make("corpusquery " + std::to_string(entries) + " " + std::to_string(kColumns));
  const std::vector<double> cells = table(entries);
  for (long e = 0; e < entries; ++e) {
    std::vector<t_atom> entry = {integer(e)};
    for (long c = 0; c < kColumns; ++c) entry.push_back(number(cells[size_t(e * kColumns + c)]));
    send(x, "entry", entry);
  }
  send(x, "matchers", four_tests());
  return x;
}

void BM_CorpusQueryMatch(benchmark::State &state) {
  const long entries = state.range(0);
  Harness h;
  t_object *x = filled_query(h, entries);
  for (auto _ : state) send(x, "match", {integer(10)});
  state.SetItemsProcessed(state.iterations() * entries);
}
BENCHMARK(BM_CorpusQueryMatch)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

// The same four tests as a loop over the same cells (widened from floats as the entries are),
// then the ten nearest survivors by a sort.
void BM_PlainLoopMatch(benchmark::State &state) {
  const long entries = state.range(0);
  std::vector<double> cells = table(entries);
  for (double &c : cells) c = double(float(c));
  std::vector<std::pair<double, long>> found(static_cast<size_t>(entries));
  const double f = std::fabs(1 / double(0.3f));
  const double t1 = float(0.2), t2 = float(0.8), t3 = float(0.5), t4 = float(0.5);
  for (auto _ : state) {
    long n = 0;
    for (long e = 0; e < entries; ++e) {
      const double *row = &cells[size_t(e * kColumns)];
      if (!(row[0] > t1) || !(row[1] < t2)) continue;
      const double d3 = (t3 - row[2]) * (t3 - row[2]);
      const double d4 = (f * (t4 - row[3])) * (f * (t4 - row[3]));
      if (!(d4 <= 1)) continue;
      found[size_t(n++)] = {std::sqrt(d3 + d4), e};
    }
    const long keep = std::min(n, 10L);
    std::partial_sort(found.begin(), found.begin() + keep, found.begin() + n);
    benchmark::DoNotOptimize(found.data());
  }
  state.SetItemsProcessed(state.iterations() * entries);
}
BENCHMARK(BM_PlainLoopMatch)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

// A match trigger on every sample, against 1000 entries and two tests (column 1 below the
// first target, distance of column 2 from the second), keeping the nearest 8.
void BM_CorpusQuerySignalMatches(benchmark::State &state) {
  Harness h;
  const long entries = 1000, vector = 64;
  t_object *x = h.make("corpusquery~ 1000 2 2");
  const std::vector<double> cells = table(entries);
  for (long e = 0; e < entries; ++e)
    send(x, "entry",
         {integer(e), number(cells[size_t(e * kColumns)]), number(cells[size_t(e * kColumns + 1)])});
  send(x, "matchers", {integer(1), word("<"), integer(2), word("-")});
  send(x, "limit", {integer(8)});
  h.feed(x, 0, {1});
  h.feed(x, 1, {1});
  h.feed(x, 2, {0.7f});
  h.feed(x, 3, {0.3f});
  h.probe(x, 0);
  h.dsp(vector);
  for (auto _ : state) h.tick(1);
  state.SetItemsProcessed(state.iterations() * vector);
  state.counters["entries"] = double(entries);
}
BENCHMARK(BM_CorpusQuerySignalMatches)->Unit(benchmark::kMicrosecond);

// One point per "list" message: the default gestures, then four stored inflections with
// levels over four intervals, so a new interval reparses its description.
void BM_ContourGenPoints(benchmark::State &state) {
  Harness h;
  t_object *x = h.make("contourgen");
  if (state.range(0)) {
    send(x, "timings", {number(0.25), number(0.5), number(0.75)});
    for (int i = 0; i < 4; ++i)
      send(x, "gesture_inflections",
           {word("triangle"), integer(7), word("2-4"), integer(8), number(0.f), integer(1), integer(2),
            integer(7), integer(1), integer(3), integer(2)});
    send(x, "gesture_main",
         {word("plateau"), number(0.2f), number(0.8f), number(0.f), number(1.f), number(0.f)});
    send(x, "scaling_main", {word("amp"), integer(-60), integer(0)});
  }
  std::vector<t_atom> point = {number(0), number(20)};
  long i = 0;
  for (auto _ : state) {
    point[0] = number(double(i++ % 1000) / 1000);
    send(x, "list", point);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ContourGenPoints)->Arg(0)->Arg(1);

}  // namespace

BENCHMARK_MAIN();
