// Nanoseconds per sample of every vector operator: its four-lane kernel (aligned), its eight- and
// sixteen-lane kernels where the processor has AVX2 and AVX-512, its per-sample kernel and the
// plain -O2 loop of the same operation, at vector sizes 64 and 4096. Kernels are called
// directly, as the chain calls them after the entry has set the denormal modes.
#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "plain_loops.h"
#include "vector_kernels.h"
#include "vector_members.h"

namespace {

using namespace vector_ops;

// Inputs every member accepts (positive, away from domain edges) and an output, 64-byte
// aligned in one block, 256 bytes apart modulo 4 KiB so that stores never falsely alias loads.
class Buffers {
 public:
  explicit Buffers(long n)
      : block_(static_cast<float *>(std::aligned_alloc(64, 3 * kStride * sizeof(float))), &std::free) {
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> first(0.1f, 100.0f), second(0.5f, 50.0f);
    for (long i = 0; i < n; ++i) a()[i] = first(rng), b()[i] = second(rng);
  }
  float *a() { return block_.get(); }
  float *b() { return block_.get() + kStride; }
  float *out() { return block_.get() + 2 * kStride; }

 private:
  static constexpr long kStride = 4096 + 64;
  std::unique_ptr<float[], decltype(&std::free)> block_;
};

void per_sample_rate(benchmark::State &state, long n) {
  state.counters["ns/sample"] = benchmark::Counter(double(state.iterations()) * double(n),
                                                   benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Which kernel a row runs: the four-lane kernels of a path (lanes 4), or a wide kernel (8 or 16).
struct Kernel {
  Path path;
  int lanes;
};

template <class Op>
void run_kernel(benchmark::State &state, Kernel which) {
  const Path path = which.path;
  const long n = state.range(0);
  Buffers buf(n);
  LnObject object{};  // every record's prefix; qln~ reads its multiplier, the two-operand kernels the operand
  object.multiplier = 1.0f;
  t_perfroutine kernel;
  t_int w[7];
  const bool wide = which.lanes > 4;
  const t_int count = path == Path::PerSample ? n : n / which.lanes;
  if constexpr (Op::operands == 2) {
    kernel = wide ? wide_binary_kernel_for<Op>(Pattern::SignalSignal, which.lanes)
                  : binary_kernel_for<Op>(Pattern::SignalSignal, path);
    w[2] = t_int(buf.a()), w[3] = t_int(buf.b()), w[4] = t_int(buf.out()), w[5] = count;
    w[6] = t_int(&object);
  } else {
    kernel = wide ? wide_unary_kernel_for<Op>(which.lanes) : unary_kernel_for<Op>(path);
    w[2] = t_int(buf.a()), w[3] = t_int(buf.out()), w[4] = count, w[5] = t_int(&object);
  }
  w[0] = w[1] = t_int(kernel);
  for (auto _ : state) {
    benchmark::DoNotOptimize(kernel(w));
    benchmark::ClobberMemory();
  }
  per_sample_rate(state, n);
}

void run_plain(benchmark::State &state, PlainLoop loop) {
  const long n = state.range(0);
  Buffers buf(n);
  for (auto _ : state) {
    loop(buf.a(), buf.b(), buf.out(), n);
    benchmark::ClobberMemory();
  }
  per_sample_rate(state, n);
}

template <class Op>
void register_member(const std::string &name) {
  benchmark::RegisterBenchmark((name + "/vector").c_str(),
                               [](benchmark::State &s) {
                                 run_kernel<Op>(s, {Path::Aligned, 4});
                               })
      ->Arg(64)
      ->Arg(4096);
  for (int lanes : {8, 16})
    if ((Op::operands == 2 ? widest_binary_lanes() : widest_lanes()) >= lanes)
      benchmark::RegisterBenchmark((name + "/lanes" + std::to_string(lanes)).c_str(),
                                   [lanes](benchmark::State &s) {
                                     run_kernel<Op>(s, {Path::Unaligned, lanes});
                                   })
          ->Arg(64)
          ->Arg(4096);
  benchmark::RegisterBenchmark((name + "/per_sample").c_str(),
                               [](benchmark::State &s) {
                                 run_kernel<Op>(s, {Path::PerSample, 4});
                               })
      ->Arg(64)
      ->Arg(4096);
  if (PlainLoop loop = plain_loop(name))
    benchmark::RegisterBenchmark((name + "/plain_O2").c_str(),
                                 [loop](benchmark::State &s) { run_plain(s, loop); })
        ->Arg(64)
        ->Arg(4096);
}

}  // namespace

int main(int argc, char **argv) {
  loom_setcsr(loom_getcsr() | LOOM_CSR_FTZ | LOOM_CSR_DAZ);  // what the chain entry does
  std::apply([](auto... member) { (register_member<typename decltype(member)::Record>(member.name), ...); },
             members);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
