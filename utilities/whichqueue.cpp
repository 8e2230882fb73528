// whichqueue: answers every message with the context it arrived on, 1 for the scheduler
// context and 0 for any other.
#include <cstddef>
#include <cstdio>

#include "loom/loom.h"

namespace {

t_class *s_class;

struct WhichQueue {
  t_object ob;
  void *outlet;
};
static_assert(offsetof(WhichQueue, outlet) == sizeof(t_object), "the outlet follows the object header");

// The creation argument is accepted, as patches may carry one, and has no use.
void *whichqueue_new(t_atom_long) {
  auto *x = static_cast<WhichQueue *>(object_alloc(s_class));
  if (!x) return nullptr;
  x->outlet = intout(x);
  return x;
}

void whichqueue_report(WhichQueue *x) { outlet_int(x->outlet, isr() ? 1 : 0); }
void whichqueue_int(WhichQueue *x, t_atom_long) { whichqueue_report(x); }
void whichqueue_float(WhichQueue *x, double) { whichqueue_report(x); }
void whichqueue_anything(WhichQueue *x, t_symbol *, long, t_atom *) { whichqueue_report(x); }

void whichqueue_assist(WhichQueue *, void *, long which, long, char *text) {
  std::snprintf(text, ASSIST_STRING_MAX, "%s", which == ASSIST_OUTLET ? "Thread ID Out" : "Input (anything)");
}

}  // namespace

LOOM_MODULE_MAIN {
  t_class *c = class_new("whichqueue", LOOM_METHOD(whichqueue_new), nullptr, sizeof(WhichQueue), nullptr,
                         A_DEFLONG, 0);
  class_addmethod(c, LOOM_METHOD(whichqueue_report), "bang", 0);
  class_addmethod(c, LOOM_METHOD(whichqueue_int), "int", A_LONG, 0);
  class_addmethod(c, LOOM_METHOD(whichqueue_float), "float", A_FLOAT, 0);
  class_addmethod(c, LOOM_METHOD(whichqueue_anything), "list", A_GIMME, 0);
  class_addmethod(c, LOOM_METHOD(whichqueue_anything), "anything", A_GIMME, 0);
  class_addmethod(c, LOOM_METHOD(whichqueue_assist), "assist", A_CANT, 0);
  class_register(CLASS_BOX, c);
  s_class = c;
  return 0;
}
