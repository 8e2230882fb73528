// timedsend: sends any message again after a delay, always on the scheduler context. A message
// that arrives on the scheduler context with no delay goes out at once; anything else waits
// for the scheduler, so a message from the main context moves over at the next tick.
#include <cstddef>
#include <cstdio>

#include "any_message.h"
#include "loom/loom.h"

namespace {

t_class *s_class;

struct TimedSend {
  t_object ob;
  double delay;  // milliseconds
  void *outlet;
};
static_assert(offsetof(TimedSend, delay) == sizeof(t_object), "the delay follows the object header");

void *timedsend_new(double delay) {
  auto *x = static_cast<TimedSend *>(object_alloc(s_class));
  if (!x) return nullptr;
  x->delay = delay;
  floatin(x, 1);
  x->outlet = outlet_new(x, nullptr);
  return x;
}

// Pending deliveries go with the object; the live-object check in the delivery is the second
// guard.
void timedsend_free(TimedSend *x) { schedule_cancel(x); }

void timedsend_deliver(TimedSend *x, t_symbol *s, short argc, t_atom *argv) {
  if (!object_valid(x)) return;
  outlet_anything(x->outlet, s, argc, argv);
}

void timedsend_send(TimedSend *x, t_symbol *s, long argc, t_atom *argv) {
  if (!any_message_fits(&x->ob, argc)) return;
  short n = static_cast<short>(argv ? argc : 0);
  if (!isr() || x->delay > 0)
    schedule_fdelay(x, LOOM_METHOD(timedsend_deliver), x->delay, s, n, argv);
  else
    timedsend_deliver(x, s, n, argv);
}

void timedsend_ft1(TimedSend *x, double ms) { x->delay = ms; }

void timedsend_assist(TimedSend *, void *, long which, long index, char *text) {
  const char *what = which == ASSIST_OUTLET ? "Scheduled Message"
                     : index == 0           ? "Input (anything)"
                                            : "Set Delay Time In Milliseconds";
  std::snprintf(text, ASSIST_STRING_MAX, "%s", what);
}

}  // namespace

LOOM_MODULE_MAIN {
  t_class *c = class_new("timedsend", LOOM_METHOD(timedsend_new), LOOM_METHOD(timedsend_free),
                         sizeof(TimedSend), nullptr, A_DEFFLOAT, 0);
  class_addmethod(c, LOOM_METHOD((any_message_int<TimedSend, timedsend_send>)), "int", A_LONG, 0);
  class_addmethod(c, LOOM_METHOD((any_message_float<TimedSend, timedsend_send>)), "float", A_FLOAT, 0);
  class_addmethod(c, LOOM_METHOD((any_message_bang<TimedSend, timedsend_send>)), "bang", 0);
  class_addmethod(c, LOOM_METHOD(timedsend_send), "list", A_GIMME, 0);
  class_addmethod(c, LOOM_METHOD(timedsend_send), "anything", A_GIMME, 0);
  class_addmethod(c, LOOM_METHOD(timedsend_ft1), "ft1", A_FLOAT, 0);
  class_addmethod(c, LOOM_METHOD(timedsend_assist), "assist", A_CANT, 0);
  class_register(CLASS_BOX, c);
  s_class = c;
  return 0;
}
