// dac~ and adc~ and the buses behind them: dac~ adds its inlets into numbered output channels
// that the tool writes to a sound file after each tick; adc~ plays what set_adc_input gave.
#include <algorithm>
#include <mutex>
#include <set>
#include <vector>

#include "dsp_internal.h"

namespace loom::rt {
namespace {

constexpr long kMaxChannel = 1024;  // keeps "dac~ 99999999" from asking for a huge bus

struct BusObject {
  t_pxobject ob;
  long count;      // channels, one per dac~ inlet or adc~ outlet
  long *channels;  // 1-based channel numbers
};

// Filled on the main context before each tick, read by the perform routines during it.
std::vector<std::vector<float>> outputBus;
std::vector<std::vector<float>> inputBus;  // held until replaced

std::mutex dacsLock;
std::set<BusObject *> &liveDacs() {
  static auto *dacs = new std::set<BusObject *>;  // outlives objects freed while the process ends
  return *dacs;
}

// "dac~ 1 2", "adc~ 3": the channel numbers; none (or none usable) gives 1 2.
bool parse_channels(BusObject *x, const char *cls, long argc, t_atom *argv) {
  std::vector<long> channels;
  for (long i = 0; i < argc; ++i) {
    if (argv[i].a_type != A_LONG && argv[i].a_type != A_FLOAT) {
      error("%s: channel %s is not a number", cls, atoms_text(1, argv + i).c_str());
      continue;
    }
    long ch = atom_getlong(argv + i);
    if (ch < 1 || ch > kMaxChannel) {
      error("%s: channel %ld out of range (1 to %ld)", cls, ch, kMaxChannel);
      continue;
    }
    channels.push_back(ch);
  }
  if (channels.empty()) channels = {1, 2};
  x->channels = static_cast<long *>(sysmem_newptr(static_cast<long>(channels.size() * sizeof(long))));
  if (!x->channels) return false;
  std::copy(channels.begin(), channels.end(), x->channels);
  x->count = static_cast<long>(channels.size());
  return true;
}

// w: object, n, inlet vectors
t_int *dac_perform(t_int *w) {
  auto *x = reinterpret_cast<BusObject *>(w[1]);
  const long n = static_cast<long>(w[2]);
  for (long i = 0; i < x->count; ++i) {
    const size_t ch = static_cast<size_t>(x->channels[i]);
    if (ch > outputBus.size()) continue;
    std::vector<float> &bus = outputBus[ch - 1];
    const auto *in = reinterpret_cast<const float *>(w[3 + i]);
    const long m = std::min<long>(n, static_cast<long>(bus.size()));
    for (long k = 0; k < m; ++k) bus[k] += in[k];
  }
  return w + 3 + x->count;
}

// w: object, n, outlet vectors
t_int *adc_perform(t_int *w) {
  auto *x = reinterpret_cast<BusObject *>(w[1]);
  const long n = static_cast<long>(w[2]);
  for (long i = 0; i < x->count; ++i) {
    auto *out = reinterpret_cast<float *>(w[3 + i]);
    const size_t ch = static_cast<size_t>(x->channels[i]);
    long m = 0;
    if (ch <= inputBus.size()) {
      const std::vector<float> &in = inputBus[ch - 1];
      m = std::min<long>(n, static_cast<long>(in.size()));
      std::copy(in.begin(), in.begin() + m, out);
    }
    std::fill(out + m, out + n, 0.0f);
  }
  return w + 3 + x->count;
}

void bus_dsp(BusObject *x, t_signal **sp, bool outlets) {
  std::vector<void *> words{x, reinterpret_cast<void *>(static_cast<t_int>(sp[0]->s_n))};
  const long first = outlets ? x->ob.z_in : 0;  // adc~'s outlets follow its (message-only) inlets
  for (long i = 0; i < x->count; ++i) words.push_back(sp[first + i]->s_vec);
  dsp_addv(outlets ? adc_perform : dac_perform, static_cast<int>(words.size()), words.data());
}

// ezdac~ and ezadc~ are dac~ and adc~ on channels 1 and 2; a headless runtime has no button.
void *dac_new(t_symbol *s, long argc, t_atom *argv) {
  auto *x = static_cast<BusObject *>(object_alloc(class_findbyname(CLASS_BOX, s)));
  if (!x) return nullptr;
  if (!parse_channels(x, "dac~", s == gensym("ezdac~") ? 0 : argc, argv)) {
    object_free(x);
    return nullptr;
  }
  z_dsp_setup(&x->ob, x->count);
  std::lock_guard<std::mutex> hold(dacsLock);
  liveDacs().insert(x);
  return x;
}

void *adc_new(t_symbol *s, long argc, t_atom *argv) {
  auto *x = static_cast<BusObject *>(object_alloc(class_findbyname(CLASS_BOX, s)));
  if (!x) return nullptr;
  if (!parse_channels(x, "adc~", s == gensym("ezadc~") ? 0 : argc, argv)) {
    object_free(x);
    return nullptr;
  }
  z_dsp_setup(&x->ob, 0);
  for (long i = 0; i < x->count; ++i) outlet_new(x, "signal");
  return x;
}

void bus_free(BusObject *x) {
  z_dsp_free(&x->ob);
  {
    std::lock_guard<std::mutex> hold(dacsLock);
    liveDacs().erase(x);
  }
  sysmem_freeptr(x->channels);
}

void dac_dsp(BusObject *x, t_signal **sp, short *) { bus_dsp(x, sp, false); }

// Switching audio on and off is the run driver's business in a headless runtime; patches that
// send "start", "stop" or a toggle's number to these objects are accepted as they are.
void bus_switch(BusObject *) {}
void bus_switch_int(BusObject *, t_atom_long) {}
void adc_dsp(BusObject *x, t_signal **sp, short *) { bus_dsp(x, sp, true); }

}  // namespace

void register_bus_classes() {
  for (const char *name : {"dac~", "ezdac~"}) {
    t_class *c =
        class_new(name, LOOM_METHOD(dac_new), LOOM_METHOD(bus_free), sizeof(BusObject), nullptr, A_GIMME, 0);
    class_addmethod(c, LOOM_METHOD(dac_dsp), "dsp", A_CANT, 0);
    class_addmethod(c, LOOM_METHOD(bus_switch_int), "int", A_LONG, 0);
    for (const char *sel : {"start", "stop", "startwindow"})
      class_addmethod(c, LOOM_METHOD(bus_switch), sel, 0);
    class_dspinit(c);
    class_register(CLASS_BOX, c);
  }
  for (const char *name : {"adc~", "ezadc~"}) {
    t_class *c =
        class_new(name, LOOM_METHOD(adc_new), LOOM_METHOD(bus_free), sizeof(BusObject), nullptr, A_GIMME, 0);
    class_addmethod(c, LOOM_METHOD(adc_dsp), "dsp", A_CANT, 0);
    class_addmethod(c, LOOM_METHOD(bus_switch_int), "int", A_LONG, 0);
    for (const char *sel : {"start", "stop", "startwindow"})
      class_addmethod(c, LOOM_METHOD(bus_switch), sel, 0);
    class_dspinit(c);
    class_register(CLASS_BOX, c);
  }
}

long dac_channel_count() {
  std::lock_guard<std::mutex> hold(dacsLock);
  long highest = 0;
  for (const BusObject *x : liveDacs())
    for (long i = 0; i < x->count; ++i) highest = std::max(highest, x->channels[i]);
  return highest;
}

void bus_begin_vector(long vectorSize) {
  outputBus.resize(static_cast<size_t>(dac_channel_count()));
  for (auto &channel : outputBus) channel.assign(static_cast<size_t>(std::max(0L, vectorSize)), 0.0f);
}

const float *dac_bus(long channel) {
  if (channel < 1 || static_cast<size_t>(channel) > outputBus.size()) return nullptr;
  return outputBus[static_cast<size_t>(channel) - 1].data();
}

void set_adc_input(long channel, const float *samples, long n) {
  if (channel < 1 || channel > kMaxChannel) {
    error("adc~: input channel %ld out of range (1 to %ld)", channel, kMaxChannel);
    return;
  }
  if (inputBus.size() < static_cast<size_t>(channel)) inputBus.resize(static_cast<size_t>(channel));
  inputBus[static_cast<size_t>(channel) - 1].assign(samples, samples ? samples + std::max(0L, n) : samples);
}

}  // namespace loom::rt
