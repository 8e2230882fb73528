/*
 * Times ticks of a compiled chain that holds the object under test, if there is one, and its
 * sources. kernel_chain_bench makes and connects them, then compiles the chain; that calls
 * fill_dsp, which writes each source's vector through kernel_chain_fill before timing starts. The
 * class pointer is shared by the process, so register_fill has to run before a source is made.
 */
#include "kernel_chain.h"

#include <map>
#include <random>
#include <sstream>

#include "harness.h"

namespace {

struct Fill {
  t_pxobject header;
  t_symbol *kind;
  double value;
};
t_class *fillClass = nullptr;

void *fill_new(t_symbol *kind, double value) {
  auto *x = static_cast<Fill *>(object_alloc(fillClass));
  z_dsp_setup(&x->header, 0);
  outlet_new(x, "signal");
  x->kind = kind;
  x->value = value;
  return x;
}

t_int *fill_perform(t_int *w) { return w + 1; }

// Puts the text together again for the shared parser. std::to_string keeps six decimals, so a
// value below 0.0000005 arrives as 0.
void fill_dsp(Fill *x, t_signal **sp, short *) {
  kernel_chain_fill(std::string(x->kind->s_name) + " " + std::to_string(x->value), sp[0]->s_vec, sp[0]->s_n);
  dsp_add(fill_perform, 0);
}

void register_fill() {
  if (fillClass) return;
  fillClass = class_new("bench.fill~", LOOM_METHOD(fill_new), LOOM_METHOD(z_dsp_free), sizeof(Fill), nullptr,
                        A_SYM, A_FLOAT, 0);
  class_addmethod(fillClass, LOOM_METHOD(fill_dsp), "dsp", A_CANT, 0);
  class_dspinit(fillClass);
  class_register(CLASS_BOX, fillClass);
}

}  // namespace

void kernel_chain_fill(const std::string &text, float *out, long n) {
  std::istringstream in(text);
  std::string kind;
  double value = 0;
  in >> kind >> value;
  // Seeded afresh on each call, so noise sources of different scale carry the same sequence, only
  // scaled.
  std::mt19937 rng(9);
  std::uniform_real_distribution<float> u(-1.0f, 1.0f);
  for (long i = 0; i < n; ++i) {
    // A pulse value is cut to a whole number and must be at least 1; 16 sets samples 0, 16, 32 and
    // 48 of 64. An unknown kind is filled as a constant.
    if (kind == "noise")
      out[i] = float(value) * u(rng);
    else if (kind == "pulse")
      out[i] = i % long(value) == 0 ? 1.0f : 0.0f;
    else
      out[i] = float(value);
  }
}

void kernel_chain_bench(benchmark::State &state, const std::string &box,
                        const std::vector<std::string> &feeds, long vectorSize) {
  loom::test::Harness h;
  register_fill();
  t_object *x = box.empty() ? nullptr : h.make(box);
  if (!box.empty() && !x) return state.SkipWithError("could not make the object");
  std::map<std::string, t_object *> sources;
  for (size_t k = 0; k < feeds.size(); ++k) {
    if (feeds[k].empty()) continue;
    // A new text gets a null entry, filled through the reference. Feeds "const 1", "", "const 1"
    // make one source, connected to inlets 0 and 2.
    t_object *&source = sources[feeds[k]];
    if (!source) source = h.make("bench.fill~ " + feeds[k]);
    if (x) h.connect(source, 0, x, long(k));
  }
  t_dspchain *chain = dspchain_compile(h.top(), vectorSize, 44100);
  if (!chain) return state.SkipWithError("the chain did not compile");
  for (auto _ : state) dspchain_tick(chain);
  state.counters["per_sample"] =
      benchmark::Counter(double(state.iterations()) * double(vectorSize),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  object_free(chain);
}
