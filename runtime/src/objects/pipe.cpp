// `pipe [elements...] [ms]`: every message at the left inlet is sent on ms later (0 by
// default), however many are waiting. The last argument is the delay; the ones before it are
// the elements, typed as for pack (one int without them), each with its own inlet and
// outlet; the rightmost inlet sets the delay, and so does a list's item past the elements
// ("1 2 50" to `pipe 0 0 100` sends 1 2 in 50 ms). "flush" sends everything waiting now, "clear"
// and "stop" drop it.
#include <map>

#include "objects/control.h"

namespace loom::rt {
namespace {

constexpr long kMostElements = 256;

struct PipeState {
  std::vector<TypedSlot> slots;
  std::vector<void *> outlets;  // left to right
  std::vector<void *> proxies;
  std::multimap<double, std::vector<t_atom>> waiting;  // due time -> elements, in order of arrival
};

struct t_pipe {
  t_object p_ob;
  PipeState *p_state;
  double p_ms;
  t_clock *p_clock;
  long p_inlet;
};

void pipe_time(t_pipe *x, double ms) { x->p_ms = sane_ms(ms); }

void pipe_send(t_pipe *x, const std::vector<t_atom> &values) {
  PipeState &st = *x->p_state;
  for (long i = static_cast<long>(values.size()) - 1; i >= 0; --i) outlet_atom(st.outlets[i], values[i]);
}

void pipe_schedule(t_pipe *x) {
  if (x->p_state->waiting.empty())
    clock_unset(x->p_clock);
  else
    clock_fset(x->p_clock, x->p_state->waiting.begin()->first);
}

void pipe_tick(t_pipe *x) {
  double now = 0;
  clock_getftime(&now);
  auto &waiting = x->p_state->waiting;
  while (!waiting.empty() && waiting.begin()->first <= now) {
    std::vector<t_atom> values = std::move(waiting.begin()->second);
    waiting.erase(waiting.begin());
    pipe_send(x, values);
  }
  pipe_schedule(x);
}

void *pipe_create(t_symbol *classname, long argc, t_atom *argv) {
  auto *x = static_cast<t_pipe *>(control_alloc(classname));
  if (!x) return nullptr;
  x->p_state = new PipeState;
  PipeState &st = *x->p_state;
  long elements = std::min(argc - 1, kMostElements);
  if (argc > 0 && is_number(argv[argc - 1])) pipe_time(x, atom_getfloat(&argv[argc - 1]));
  st.slots = elements > 0 ? typed_slots(elements, argv) : std::vector<TypedSlot>{typed_slot(long_atom(0))};
  long inlets = static_cast<long>(st.slots.size()) + 1;
  for (long i = inlets - 1; i >= 1; --i) st.proxies.push_back(proxy_new(x, i, &x->p_inlet));
  st.outlets.resize(st.slots.size());
  for (long i = static_cast<long>(st.slots.size()) - 1; i >= 0; --i) st.outlets[i] = outlet_new(x, nullptr);
  x->p_clock = clock_new(x, LOOM_METHOD(pipe_tick));
  return x;
}

void pipe_free(t_pipe *x) {
  object_free(x->p_clock);
  for (void *p : x->p_state->proxies) object_free(p);
  delete x->p_state;
}

void pipe_anything(t_pipe *x, t_symbol *s, long argc, t_atom *argv) {
  PipeState &st = *x->p_state;
  long inlet = proxy_getinlet(&x->p_ob);
  std::vector<t_atom> atoms = message_atoms(s, argc, argv);
  if (inlet == static_cast<long>(st.slots.size())) {
    if (!atoms.empty() && is_number(atoms[0])) pipe_time(x, atom_getfloat(&atoms[0]));
    return;
  }
  size_t elements = st.slots.size();
  if (inlet + atoms.size() > elements && is_number(atoms[elements - inlet]))
    pipe_time(x, atom_getfloat(&atoms[elements - inlet]));
  for (size_t i = 0; i < atoms.size() && inlet + i < elements; ++i)
    if (!typed_slot_store(st.slots[inlet + i], atoms[i]))
      object_error(&x->p_ob, "element %ld: wrong type of value (%s)", static_cast<long>(inlet + i + 1),
                   atoms_text(1, &atoms[i]).c_str());
  if (inlet != 0) return;
  std::vector<t_atom> values;
  for (const TypedSlot &slot : st.slots) values.push_back(slot.value);
  double now = 0;
  clock_getftime(&now);
  st.waiting.emplace(now + x->p_ms, std::move(values));
  pipe_schedule(x);
}

void pipe_clear(t_pipe *x) {
  x->p_state->waiting.clear();
  pipe_schedule(x);
}

void pipe_flush(t_pipe *x) {
  auto waiting = std::move(x->p_state->waiting);
  x->p_state->waiting.clear();
  pipe_schedule(x);
  for (auto &entry : waiting) pipe_send(x, entry.second);
}

void pipe_setup(t_class *c) {
  class_addmethod(c, LOOM_METHOD(pipe_clear), "clear", 0);
  class_addmethod(c, LOOM_METHOD(pipe_clear), "stop", 0);
  class_addmethod(c, LOOM_METHOD(pipe_flush), "flush", 0);
  class_addmethod(c, LOOM_METHOD(pipe_anything), "anything", A_GIMME, 0);
}

}  // namespace

void register_pipe_class() {
  register_control_class({"pipe"}, LOOM_METHOD(pipe_create), LOOM_METHOD(pipe_free), sizeof(t_pipe),
                         pipe_setup,
                         {{"(anything) Element {n} to Delay", "(int/float) Delay Time (ms)"},
                          {"(anything) Delayed Element {n}"}});
}

}  // namespace loom::rt
