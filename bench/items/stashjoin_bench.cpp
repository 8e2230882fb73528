// stashjoin~ appending a 10-second mono file (read into a buffer~) into a target with room and
// into an empty target that has to grow; stashjoinplay~ nanoseconds per sample with triggers
// now and then and with a trigger at every sample (an item lookup each), vector size 64.
#include <benchmark/benchmark.h>
#include <sndfile.h>

#include <random>
#include <string>
#include <vector>

#include "harness.h"

namespace {

constexpr int kRate = 44100;
constexpr long kFrames = 10L * kRate;
constexpr long kVector = 64;

bool write_noise(const std::string &path) {
  SF_INFO info{};
  info.channels = 1;
  info.samplerate = kRate;
  info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
  SNDFILE *sf = sf_open(path.c_str(), SFM_WRITE, &info);
  if (!sf) return false;
  std::mt19937 rng(5);
  std::uniform_real_distribution<float> u(-0.9f, 0.9f);
  std::vector<float> data(static_cast<size_t>(kFrames));
  for (float &s : data) s = u(rng);
  const bool ok = sf_writef_float(sf, data.data(), kFrames) == kFrames;
  sf_close(sf);
  return ok;
}

// growing: every append goes into a fresh, empty target, which grows to hold it.
void BM_Append(benchmark::State &state, bool growing) {
  loom::test::Harness h;
  const std::string path = h.tempDir() + "/ten-seconds.wav";
  if (!write_noise(path)) return state.SkipWithError("could not write the sound file");
  t_object *source = h.make("buffer~ bench-source");
  h.send(source, 0, "read " + path);
  t_object *target = h.make("buffer~ bench-target " + std::to_string(growing ? 0 : 11000));
  t_object *join = h.make("stashjoin~ bench-target 1");
  if (!source || !target || !join) return state.SkipWithError("could not make the objects");
  for (auto _ : state) {
    if (growing) {
      state.PauseTiming();
      h.send(target, 0, "sizeinsamps 0");
      state.ResumeTiming();
    }
    h.send(join, 0, "clear");
    h.send(join, 0, "append bench-source");
  }
}

// trigger: the reset trigger signal (0 for none, 1 for every sample); without the player, the
// cost of the chain around it.
void BM_Play(benchmark::State &state, float trigger, bool player) {
  loom::test::Harness h;
  h.make("buffer~ bench-items 1000");
  t_object *join = h.make("stashjoin~ bench-items 1");
  for (int k = 0; k < 100; ++k)
    h.send(join, 0, "entry " + std::to_string(k * 10) + " " + std::to_string(k * 10 + 9));
  t_object *speed = h.make("sig~ 1"), *item = h.make("phasor~ 1000"), *reset = h.make("sig~ 5");
  t_object *triggers = h.make("sig~ " + std::to_string(trigger));
  if (player) {
    t_object *p = h.make("stashjoinplay~ bench-items");
    h.connect(speed, 0, p, 0);
    h.connect(item, 0, p, 1);
    h.connect(reset, 0, p, 2);
    h.connect(triggers, 0, p, 3);
  }
  t_dspchain *chain = dspchain_compile(h.top(), kVector, kRate);
  if (!chain) return state.SkipWithError("the chain did not compile");
  for (auto _ : state) dspchain_tick(chain);
  state.counters["ns/sample"] = benchmark::Counter(double(state.iterations()) * kVector,
                                                   benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  object_free(chain);
}

BENCHMARK_CAPTURE(BM_Append, into_room, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Append, growing, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Play, no_triggers, 0.0f, true);
BENCHMARK_CAPTURE(BM_Play, trigger_every_sample, 1.0f, true);
BENCHMARK_CAPTURE(BM_Play, chain_without_player, 0.0f, false);

}  // namespace

BENCHMARK_MAIN();
