// Messages per second into runstats with five windows (ages up to 100 values), unweighted and
// weighted; every message outputs the statistics of each window it changes.
#include <benchmark/benchmark.h>

#include "harness.h"

namespace {

void BM_RunStats(benchmark::State &state, const char *box) {
  loom::test::Harness h;
  t_object *x = h.make(box);
  if (!x) return state.SkipWithError("could not make runstats");
  h.send(x, 1, "float 0.5");  // the weight of every value in the weighted mode
  t_symbol *floatSymbol = gensym("float");
  t_atom a;
  double v = 0;
  for (auto _ : state) {
    v = v > 100 ? 0 : v + 1.25;
    atom_setfloat(&a, v);
    typedmess(x, floatSymbol, 1, &a);
  }
  state.SetItemsProcessed(int64_t(state.iterations()));
}

const bool registered = [] {
  benchmark::RegisterBenchmark("runstats/5-windows", BM_RunStats, "runstats 0 0 100 80 60 40 30 20 10 5 4 0");
  benchmark::RegisterBenchmark("runstats/5-windows/weighted", BM_RunStats,
                               "runstats 2 0 100 80 60 40 30 20 10 5 4 0");
  benchmark::RegisterBenchmark("runstats/5-windows/mean-history", BM_RunStats,
                               "runstats 0 2 100 80 60 40 30 20 10 5 4 0");
  return true;
}();

}  // namespace

BENCHMARK_MAIN();
