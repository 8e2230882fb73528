// Loads, deletions, reloads and routing from the main and scheduler contexts while another
// thread runs the chain, with patchpool~ spreading the slots over its workers; and readers of
// a stash~ that comes and goes, beside nested hosts that come and go. Run it under
// ThreadSanitizer (make test-tsan) and AddressSanitizer (make test-asan).
#include <sndfile.h>

#include <atomic>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "hostfixture.h"

namespace {

using hostpatch::object;

// Another thread running a chain over and over, as an audio thread would.
class AudioThread {
 public:
  explicit AudioThread(t_dspchain *chain)
      : thread_([this, chain] {
          while (!stop_.load()) {
            dspchain_tick(chain);
            ++cycles_;
          }
        }) {}
  ~AudioThread() { stop(); }
  // Lets some cycles run over the final state, then ends the thread; the cycles run in all.
  long stop() {
    if (thread_.joinable()) {
      for (long seen = cycles_.load(); cycles_.load() < seen + 50;) std::this_thread::yield();
      stop_ = true;
      thread_.join();
    }
    return cycles_.load();
  }

 private:
  std::atomic<bool> stop_{false};
  std::atomic<long> cycles_{0};
  std::thread thread_;
};

TEST_F(HostTest, SlotsChangeSafelyWhileTheChainRunsOnSeveralThreads) {
  patch("busy",
        {object("in 1"), object("pool.self~ 1 0"), object("sig~ #1"), object("pool.out~ 1"),
         object("pool.in~ 1"), object("pool.out~ 1"), object("out 1")},
        {{0, 0, 1, 0}, {2, 0, 3, 0}, {4, 0, 5, 0}, {0, 0, 6, 0}});
  const long threads = std::min(4L, loom_processor_count());
  t_object *pool = h.make("patchpool~ declareio 1 1 1 1 " + std::to_string(threads));
  t_object *chain = h.make("patchchain~ declareio 1 1 1 1");
  t_object *hosts[] = {pool, chain};
  for (t_object *x : hosts)
    for (int k = 1; k <= 6; ++k) h.send(x, 0, "loadpatch busy " + std::to_string(k));

  h.connect(pool, 0, h.make("capture~ 1"), 0);
  h.connect(chain, 0, h.make("capture~ 2"), 0);
  t_dspchain *top = dspchain_compile(h.top(), 64, 44100);
  ASSERT_NE(top, nullptr);
  AudioThread audio(top);

  std::mt19937 rng(5);
  auto pick = [&](int n) { return std::to_string(static_cast<int>(rng() % static_cast<unsigned>(n)) + 1); };
  for (int i = 0; i < 4000; ++i) {
    t_object *x = hosts[rng() % 2];
    const std::string s = pick(10);
    switch (rng() % 11) {
      case 0:
        h.send(x, 0, "loadpatch " + s + " busy 0.5");
        break;
      case 1:
        h.sched(x, 0, "loadpatch busy 0.25");
        break;
      case 2:
        h.send(x, 0, "deletepatch " + s);
        break;
      case 3:
        h.sched(x, 0, "deletepatch " + s);
        break;
      case 4:
        h.sched(x, 0, "target " + pick(11));
        break;
      case 5:
        h.send(x, 0, "targetfree");
        break;
      case 6:
        h.send(x, 0, "mute " + std::to_string(rng() % 2));
        break;
      case 7:
        h.send(pool, 0, "threadmap " + s + " " + pick(4));
        break;
      case 8:
        h.send(pool, 0, "autoloadbalance " + std::to_string(rng() % 2));
        break;
      case 9:
        h.send(pool, 0, "activethreads " + pick(4));
        break;
      case 10:
        h.sched(x, 0, i % 50 == 0 ? "clear" : "bang");
        break;
    }
    if (i % 8 == 0) h.tick();
  }
  EXPECT_GT(audio.stop(), 100);
  h.tick();

  // Afterwards both hosts still work: three fresh slots of 0.5 each give 1.5 (summed by the
  // pool, accumulated stage by stage by the chain).
  for (t_object *x : hosts) {
    h.send(x, 0, "clear");
    for (int k = 0; k < 3; ++k) h.send(x, 0, "loadpatch busy 0.5");
  }
  h.tick();
  dspchain_tick(top);
  dspchain_tick(top);
  object_free(top);
  for (int n : {1, 2}) EXPECT_EQ(hosttest::captured(n), std::vector<float>(64, 1.5f)) << "host " << n;

  for (const std::string &line : h.log()) {
    if (line.rfind("error:", 0) != 0) continue;
    EXPECT_NE(line.find("patch index out of range"), std::string::npos) << line;
  }
}

// Readers inside hosted patches read a stash~ that is loaded, rebound, freed and made again,
// while hosts nested in the slots come and go (their workers within the thread limit), the
// thread count and threading change, and another thread runs the chain all the time.
TEST_F(HostTest, ReadersAndNestedHostsChangeSafelyWhileTheChainRuns) {
  const std::string sound = h.tempDir() + "/stress.wav";
  {
    SF_INFO info{};
    info.samplerate = 44100;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE *f = sf_open(sound.c_str(), SFM_WRITE, &info);
    ASSERT_NE(f, nullptr);
    std::vector<float> ramp(1000);
    for (size_t k = 0; k < ramp.size(); ++k) ramp[k] = float(k) / 1000.0f;
    sf_writef_float(f, ramp.data(), long(ramp.size()));
    sf_close(f);
  }
  patch("reads", {object("sig~ 0.5"), object("stashlookup~ stress-snd 0 1000"), object("pool.out~ 1")},
        {{0, 0, 1, 0}, {1, 0, 2, 0}});
  patch("nests", {object("patchpool~ add declareio 0 1 0 0 2"), object("pool.out~ 1")}, {{0, 0, 1, 0}});
  const long threads = std::min(4L, loom_processor_count());
  t_object *pool = h.make("patchpool~ declareio 1 1 1 1 " + std::to_string(threads));
  for (int k = 1; k <= 4; ++k) h.send(pool, 0, "loadpatch reads");
  h.connect(pool, 0, h.make("capture~ 3"), 0);
  t_dspchain *top = dspchain_compile(h.top(), 64, 44100);
  ASSERT_NE(top, nullptr);
  AudioThread audio(top);

  t_atom name;
  atom_setsym(&name, gensym("stress-snd"));
  auto make_stash = [&] {
    auto *s = static_cast<t_object *>(object_new_typed(CLASS_BOX, gensym("stash~"), 1, &name));
    h.send(s, 0, "open " + sound);
    return s;
  };
  t_object *stash = make_stash();
  std::mt19937 rng(11);
  for (int i = 0; i < 1500; ++i) {
    const std::string s = std::to_string(int(rng() % 6) + 1);
    switch (rng() % 9) {
      case 0:
        h.send(pool, 0, "loadpatch " + s + " reads");
        break;  // its readers look the name up again
      case 1:
        h.send(pool, 0, "loadpatch " + s + " nests");
        break;
      case 2:
        h.send(pool, 0, "deletepatch " + s);
        break;
      case 3:
        h.send(pool, 0, "activethreads " + std::to_string(int(rng() % 5)));
        break;
      case 4:
        h.send(pool, 0, "multithread " + std::to_string(int(rng() % 2)));
        break;
      case 5:
        h.send(pool, 0, "autoloadbalance " + std::to_string(int(rng() % 2)));
        break;
      case 6:
        object_free(stash);
        stash = make_stash();
        break;
      case 7:
        h.send(stash, 0, rng() % 2 ? "set stress-elsewhere" : "set stress-snd");
        break;
      case 8:
        h.send(stash, 0, "open " + sound);
        break;
    }
    if (i % 8 == 0) h.tick();
  }
  EXPECT_GT(audio.stop(), 100);
  object_free(top);
  object_free(stash);
  h.tick();
}

}  // namespace
