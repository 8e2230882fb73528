// scope~, spectroscope~, waveform~ and levelmeter~: boxes that only draw in Max. Headless, they
// take their signals and every message a patch sends them, and send nothing; their inlets and
// outlets are Max's, so the patch's cords to and from them connect.
#include "signal_object.h"
#include "signal_objects_internal.h"

namespace loom::rt::signal {
namespace {

struct Display {
  t_pxobject ob;
  long inlet;
};

struct Shape {
  const char *name;
  long signalInlets, messageInlets, outlets;
};

constexpr Shape kShapes[] = {
    {"scope~", 2, 0, 0},
    {"spectroscope~", 2, 0, 0},
    {"waveform~", 0, 5, 6},
    {"levelmeter~", 1, 0, 1},
};

const Shape *shape_of(t_symbol *name) {
  for (const Shape &s : kShapes)
    if (name == gensym(s.name)) return &s;
  return nullptr;
}

void *display_new(t_symbol *name, long, t_atom *) {
  const Shape *shape = shape_of(name);
  auto *x = static_cast<Display *>(object_alloc(class_findbyname(CLASS_BOX, name)));
  if (!x || !shape) return x;
  z_dsp_setup(&x->ob, shape->signalInlets);
  for (long i = shape->messageInlets - 1; i >= 1; --i) proxy_new(x, i, &x->inlet);
  for (long i = 0; i < shape->outlets; ++i) outlet_new(x, nullptr);
  return x;
}

void display_dsp(Display *, t_signal **, short *) {}
void display_anything(Display *, t_symbol *, long, t_atom *) {}

void display_assist(Display *, void *, long which, long index, char *text) {
  assist_from(which, index, text, {"(signal) Input, Display Settings"}, {"Not Sent Without a Display"});
}

}  // namespace

void register_display_classes() {
  for (const Shape &s : kShapes) {
    t_class *c = make_class(s.name, LOOM_METHOD(display_new), LOOM_METHOD(z_dsp_free), sizeof(Display),
                            LOOM_METHOD(display_dsp), LOOM_METHOD(display_assist));
    // Numbers, lists and every other message reach "anything" and change nothing.
    class_addmethod(c, LOOM_METHOD(display_anything), "anything", A_GIMME, 0);
  }
}

}  // namespace loom::rt::signal
