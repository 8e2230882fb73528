// dac~ and adc~, the chain's ends: dac~ adds each inlet into its output channel of the buses,
// adc~ plays its input channels out of its outlets.
#include <algorithm>
#include <cstdio>
#include <vector>

#include "dsp/dsp_internal.h"
#include "objects/builtins.h"

namespace loom::rt {
namespace {

struct BusObject {
  t_pxobject ob;
  long count;      // channels, one per dac~ inlet or adc~ outlet
  long *channels;  // 1-based channel numbers
};

// "dac~ 1 2", "adc~ 3": the channel numbers; none (or none usable) gives 1 2.
bool parse_channels(BusObject *x, long argc, t_atom *argv) {
  std::vector<long> channels;
  for (long i = 0; i < argc; ++i) {
    if (argv[i].a_type != A_LONG && argv[i].a_type != A_FLOAT) {
      object_error(&x->ob.z_ob, "channel %s is not a number", atoms_text(1, argv + i).c_str());
      continue;
    }
    long ch = atom_getlong(argv + i);
    if (ch < 1 || ch > kMostBusChannels) {
      object_error(&x->ob.z_ob, "channel %ld out of range (1 to %ld)", ch, kMostBusChannels);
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
    long length = 0;
    float *bus = output_bus(x->channels[i], &length);
    if (!bus) continue;
    const auto *in = reinterpret_cast<const float *>(w[3 + i]);
    const long m = std::min(n, length);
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
    long length = 0;
    const float *in = input_bus(x->channels[i], &length);
    const long m = in ? std::min(n, length) : 0;
    std::copy(in, in + m, out);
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
  if (!parse_channels(x, s == gensym("ezdac~") ? 0 : argc, argv)) {
    object_free(x);
    return nullptr;
  }
  z_dsp_setup(&x->ob, x->count);
  claim_bus_channels(BusSide::Output, x->channels, x->count);
  return x;
}

void *adc_new(t_symbol *s, long argc, t_atom *argv) {
  auto *x = static_cast<BusObject *>(object_alloc(class_findbyname(CLASS_BOX, s)));
  if (!x) return nullptr;
  if (!parse_channels(x, s == gensym("ezadc~") ? 0 : argc, argv)) {
    object_free(x);
    return nullptr;
  }
  z_dsp_setup(&x->ob, 0);
  for (long i = 0; i < x->count; ++i) outlet_new(x, "signal");
  claim_bus_channels(BusSide::Input, x->channels, x->count);
  return x;
}

void bus_free(BusObject *x, BusSide side) {
  if (x->channels) release_bus_channels(side, x->channels, x->count);
  z_dsp_free(&x->ob);
  sysmem_freeptr(x->channels);
}

void dac_free(BusObject *x) { bus_free(x, BusSide::Output); }
void adc_free(BusObject *x) { bus_free(x, BusSide::Input); }

void dac_dsp(BusObject *x, t_signal **sp, short *) { bus_dsp(x, sp, false); }

// Switching audio on and off is the run driver's business in a headless runtime; patches that
// send "start", "stop" or a toggle's number to these objects are accepted as they are.
void bus_switch(BusObject *) {}
void bus_switch_int(BusObject *, t_atom_long) {}
void adc_dsp(BusObject *x, t_signal **sp, short *) { bus_dsp(x, sp, true); }

void bus_assist(BusObject *x, void *, long which, long index, char *text) {
  const bool output = x->ob.z_in > 0;  // dac~ takes its channels at its inlets, adc~ gives them out
  if (index < 0 || index >= x->count || (which == ASSIST_INLET) != output) {
    if (which == ASSIST_INLET && index == 0)
      std::snprintf(text, ASSIST_STRING_MAX, "(start/stop/int) Accepted");
    return;
  }
  std::snprintf(text, ASSIST_STRING_MAX, "(signal) Channel %ld", x->channels[index]);
}

}  // namespace

void register_bus_classes() {
  struct Bus {
    const char *name;
    method mnew, mfree, dsp;
  };
  const Bus buses[] = {{"dac~", LOOM_METHOD(dac_new), LOOM_METHOD(dac_free), LOOM_METHOD(dac_dsp)},
                       {"ezdac~", LOOM_METHOD(dac_new), LOOM_METHOD(dac_free), LOOM_METHOD(dac_dsp)},
                       {"adc~", LOOM_METHOD(adc_new), LOOM_METHOD(adc_free), LOOM_METHOD(adc_dsp)},
                       {"ezadc~", LOOM_METHOD(adc_new), LOOM_METHOD(adc_free), LOOM_METHOD(adc_dsp)}};
  for (const Bus &b : buses) {
    t_class *c = class_new(b.name, b.mnew, b.mfree, sizeof(BusObject), nullptr, A_GIMME, 0);
    class_addmethod(c, b.dsp, "dsp", A_CANT, 0);
    class_addmethod(c, LOOM_METHOD(bus_switch_int), "int", A_LONG, 0);
    class_addmethod(c, LOOM_METHOD(bus_assist), "assist", A_CANT, 0);
    for (const char *sel : {"start", "stop", "startwindow"})
      class_addmethod(c, LOOM_METHOD(bus_switch), sel, 0);
    class_dspinit(c);
    class_register(CLASS_BOX, c);
  }
}

}  // namespace loom::rt
