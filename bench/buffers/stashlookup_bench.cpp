// Samples per second of stashlookup~ for each interpolation and sample format, reading a
// 10-second stereo stash~ at random positions, vector size 64. Built twice: as is (the widest
// routine the processor has; stash_read_bench compares the routines one by one) and with SSE2
// reported absent (LOOM_BENCH_SCALAR, the per-sample routine).
#include <benchmark/benchmark.h>
#include <sndfile.h>

#include <random>
#include <string>
#include <vector>

#include "harness.h"

namespace {

// Times whole ticks of a small signal chain: a position source feeds stashlookup~, whose output
// goes to a sink. Each run builds its own harness, writes a noise file, opens it in stash~,
// connects the objects and only then compiles the chain, so none of that setup is timed. The two
// helper classes are registered once per process and the position table is shared. One extra
// benchmark connects the source straight to the sink as a baseline.
constexpr long kVector = 64;
constexpr int kRate = 44100;
constexpr long kFrames = 10L * kRate;
constexpr size_t kPositions = 1 << 16;

#ifdef LOOM_BENCH_SCALAR
// Runs during static initialisation, before any chain is compiled. Nothing here undoes it, so it
// holds for every benchmark in this build.
const bool scalarPath = [] {
  loom_sse2_set_disabled(1);
  return true;
}();
constexpr const char *kPath = "scalar";
#else
constexpr const char *kPath = "vector";
#endif

// A source of random positions in 0..1, read round a fixed table, and a sink that only
// makes the reader's outlet count as connected.
struct Positions {
  // Has to stay the first member: the object's pointer is also used as a t_pxobject pointer.
  t_pxobject header;
  // Table index of the next vector's first sample; positions_perform keeps it below kPositions.
  size_t next;
};
t_class *positionsClass = nullptr, *sinkClass = nullptr;

const std::vector<float> &position_table() {
  static const std::vector<float> table = [] {
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> u(0.0f, 1.0f);
    std::vector<float> t(kPositions);
    for (float &p : t) p = u(rng);
    return t;
  }();
  return table;
}

t_int *positions_perform(t_int *w) {
  auto *x = reinterpret_cast<Positions *>(w[1]);
  auto *out = reinterpret_cast<float *>(w[2]);
  const float *table = position_table().data();
  // Uses kVector instead of a size passed in, so the chain must be compiled with that vector size.
  // The positions repeat after 65536 / 64 = 1024 ticks.
  for (long k = 0; k < kVector; ++k) out[k] = table[(x->next + size_t(k)) % kPositions];
  x->next = (x->next + kVector) % kPositions;
  // Steps over the routine's own slot and its two arguments; this must change along with the
  // argument count in positions_dsp.
  return w + 3;
}
void positions_dsp(Positions *x, t_signal **sp, short *) { dsp_add(positions_perform, 2, x, sp[0]->s_vec); }
void *positions_new() {
  auto *x = static_cast<Positions *>(object_alloc(positionsClass));
  z_dsp_setup(&x->header, 0);
  outlet_new(x, "signal");
  return x;
}
// Adds no perform routine, so the sink itself costs nothing in a tick.
void sink_dsp(t_pxobject *, t_signal **, short *) {}
void *sink_new() {
  auto *x = static_cast<t_pxobject *>(object_alloc(sinkClass));
  z_dsp_setup(x, 1);
  return x;
}

void register_classes() {
  // The benchmark function can be entered many times in one process, but the classes may be
  // registered only once.
  if (positionsClass) return;
  positionsClass = class_new("bench.positions~", LOOM_METHOD(positions_new), LOOM_METHOD(z_dsp_free),
                             sizeof(Positions), nullptr, 0);
  class_addmethod(positionsClass, LOOM_METHOD(positions_dsp), "dsp", A_CANT, 0);
  class_dspinit(positionsClass);
  class_register(CLASS_BOX, positionsClass);
  sinkClass = class_new("bench.sink~", LOOM_METHOD(sink_new), LOOM_METHOD(z_dsp_free), sizeof(t_pxobject),
                        nullptr, 0);
  class_addmethod(sinkClass, LOOM_METHOD(sink_dsp), "dsp", A_CANT, 0);
  class_dspinit(sinkClass);
  class_register(CLASS_BOX, sinkClass);
}

bool write_noise(const std::string &path, int format) {
  SF_INFO info{};
  info.channels = 2;
  info.samplerate = kRate;
  // The requested format takes effect only here, as the file's sample encoding; libsndfile
  // converts the float noise to it. Staying within 0.9 keeps the integer encodings from clipping.
  info.format = SF_FORMAT_WAV | format;
  SNDFILE *sf = sf_open(path.c_str(), SFM_WRITE, &info);
  if (!sf) return false;
  std::mt19937 rng(5);
  std::uniform_real_distribution<float> u(-0.9f, 0.9f);
  std::vector<float> data(size_t(kFrames) * 2);
  for (float &s : data) s = u(rng);
  // Counts frames, not samples: 441000 frames take 882000 interleaved floats. A short write counts
  // as failure.
  const bool ok = sf_writef_float(sf, data.data(), kFrames) == kFrames;
  sf_close(sf);
  return ok;
}

// interp: a kind's name, or "" for the chain without a reader (the cost around it).
void BM_StashLookup(benchmark::State &state, int format, const char *interp) {
  loom::test::Harness h;
  register_classes();
  t_object *source = h.make("bench.positions~");
  t_object *sink = h.make("bench.sink~");
  if (*interp) {
    const std::string path = h.tempDir() + "/noise.wav";
    if (!write_noise(path, format)) return state.SkipWithError("could not write the sound file");
    t_object *stash = h.make("stash~ bench-noise");
    h.send(stash, 0, "open " + path);
    t_object *reader = h.make("stashlookup~ bench-noise 0 " + std::to_string(kFrames) + " 2");
    if (!stash || !reader) return state.SkipWithError("could not make stash~ and stashlookup~");
    h.send(reader, 0, std::string("interp ") + interp);
    h.connect(source, 0, reader, 0);
    h.connect(reader, 0, sink, 0);
  } else {
    h.connect(source, 0, sink, 0);
  }
  // Compiled after the interp message and the connections, so that the chain is built from the
  // finished patch.
  t_dspchain *chain = dspchain_compile(h.top(), kVector, kRate);
  if (!chain) return state.SkipWithError("the chain did not compile");
  for (auto _ : state) dspchain_tick(chain);
  // Each tick yields 64 samples: a million ticks in 0.5 s are reported as 128 million items per
  // second.
  state.SetItemsProcessed(int64_t(state.iterations()) * kVector);
  // Freed while the harness and its objects still exist; h is destroyed only when the function
  // returns.
  object_free(chain);
}

struct Format {
  const char *name;
  int code;
};
constexpr Format kFormats[] = {{"float32", SF_FORMAT_FLOAT},
                               {"int16", SF_FORMAT_PCM_16},
                               {"int24", SF_FORMAT_PCM_24},
                               {"int32", SF_FORMAT_PCM_32}};
constexpr const char *kKinds[] = {"linear", "bspline", "hermite", "lagrange"};

const bool registered = [] {
  for (const Format &f : kFormats)
    for (const char *kind : kKinds)
      benchmark::RegisterBenchmark((std::string("stashlookup/") + kPath + "/" + f.name + "/" + kind).c_str(),
                                   BM_StashLookup, f.code, kind);
  // The format code 0 is never used, as this case writes no file. To isolate the reader, subtract
  // times, not rates: 100 M/s is 10 ns a sample and 500 M/s is 2 ns, which leaves 8 ns.
  benchmark::RegisterBenchmark((std::string("stashlookup/") + kPath + "/chain-without-reader").c_str(),
                               BM_StashLookup, 0, "");
  return true;
}();

}  // namespace

BENCHMARK_MAIN();
