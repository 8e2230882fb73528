// slide~ UP DOWN: y += (x - y) / s, with s the up slide while the input is above the output and
// the down slide otherwise (values below 1 count as 1, no smoothing).
#include <algorithm>

#include "filter_box.h"
#include "signal_objects_internal.h"

namespace loom::rt::signal {
namespace {

struct Slide {
  FilterBox box;
  double y;
};

t_class *slideClass = nullptr;

void *slide_new(t_symbol *, long argc, t_atom *argv) {
  auto *x = static_cast<Slide *>(object_alloc(slideClass));
  if (!x) return nullptr;
  static const char *const names[] = {"the up slide", "the down slide"};
  static const double defaults[] = {1, 1};
  filter_box_setup(&x->box, argc, argv, 0, 2, 1, names, defaults);
  return x;
}

t_int *slide_perform(t_int *w) {
  auto *x = filter_of<Slide>(w);
  const FilterBox &b = x->box;
  double y = x->y;
  for (long i = 0; i < b.n; ++i) {
    const double in = b.in[i];
    const double s = std::max(1.0, double(param(b, in > y ? 0 : 1, i)));
    y += (in - y) / s;
    b.out[0][i] = flush_output(y);
  }
  x->y = settle(y);
  return w + 2;
}

void slide_dsp(Slide *x, t_signal **sp, short *count) { filter_box_dsp(&x->box, sp, count, slide_perform); }
void slide_reset(Slide *x) { x->y = 0; }

void slide_assist(Slide *, void *, long which, long index, char *text) {
  assist_from(which, index, text,
              {"(signal) Input", "(signal/float) Slide Up (samples)", "(signal/float) Slide Down (samples)"},
              {"(signal) Smoothed Output"});
}

}  // namespace

void register_slide_class() {
  slideClass = make_class("slide~", LOOM_METHOD(slide_new), LOOM_METHOD(z_dsp_free), sizeof(Slide),
                          LOOM_METHOD(slide_dsp), LOOM_METHOD(slide_assist));
  filter_box_methods(slideClass);
  class_addmethod(slideClass, LOOM_METHOD(slide_reset), "reset", 0);
}

}  // namespace loom::rt::signal
