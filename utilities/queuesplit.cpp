// queuesplit: passes every message on unchanged, out of the right outlet when it arrived on the
// scheduler context and out of the left outlet otherwise.
#include <cstddef>
#include <cstdio>

#include "any_message.h"
#include "loom/loom.h"

namespace {

// Set by the module's main function once the class is registered; queuesplit_new allocates every
// object from it.
t_class *s_class;

struct QueueSplit {
  t_object ob;
  void *lowOutlet;   // left: main context
  void *highOutlet;  // right: scheduler context
};
static_assert(offsetof(QueueSplit, lowOutlet) == sizeof(t_object), "the outlets follow the object header");

void *queuesplit_new() {
  auto *x = static_cast<QueueSplit *>(object_alloc(s_class));
  if (!x) return nullptr;
  // Outlets are added from right to left, so the right one is made first; swapping these two lines
  // would swap the priorities seen in the patch.
  x->highOutlet = outlet_new(x, nullptr);
  x->lowOutlet = outlet_new(x, nullptr);
  return x;
}

// Registered directly for "list" and "anything", and handed to the any_message wrappers as their
// target for "bang", "int" and "float", so one routine chooses the outlet for all five.
void queuesplit_anything(QueueSplit *x, t_symbol *s, long argc, t_atom *argv) {
  // A refused message leaves by neither outlet; the test has to precede the narrowing of argc to
  // short below.
  if (!any_message_fits(&x->ob, argc)) return;
  // The context is asked for per message, so one object can use both outlets. A null argv forces
  // the count to 0, whatever argc says.
  outlet_anything(isr() ? x->highOutlet : x->lowOutlet, s, static_cast<short>(argv ? argc : 0), argv);
}

void queuesplit_assist(QueueSplit *, void *, long which, long index, char *text) {
  const char *what = which == ASSIST_INLET ? "Input (anything)"
                     : index == 0          ? "Low Priority Messages"
                                           : "High Priority Messages";
  std::snprintf(text, ASSIST_STRING_MAX, "%s", what);
}

}  // namespace

LOOM_MODULE_MAIN {
  t_class *c = class_new("queuesplit", LOOM_METHOD(queuesplit_new), nullptr, sizeof(QueueSplit), nullptr, 0);
  class_addmethod(c, LOOM_METHOD((any_message_bang<QueueSplit, queuesplit_anything>)), "bang", 0);
  class_addmethod(c, LOOM_METHOD((any_message_int<QueueSplit, queuesplit_anything>)), "int", A_LONG, 0);
  class_addmethod(c, LOOM_METHOD((any_message_float<QueueSplit, queuesplit_anything>)), "float", A_FLOAT, 0);
  class_addmethod(c, LOOM_METHOD(queuesplit_anything), "list", A_GIMME, 0);
  class_addmethod(c, LOOM_METHOD(queuesplit_anything), "anything", A_GIMME, 0);
  class_addmethod(c, LOOM_METHOD(queuesplit_assist), "assist", A_CANT, 0);
  class_register(CLASS_BOX, c);
  s_class = c;
  return 0;
}
