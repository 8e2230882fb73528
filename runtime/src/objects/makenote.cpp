// `makenote [velocity] [duration]`: a pitch at the left inlet leaves with the velocity (from
// the right outlet first), and duration ms later the same pitch leaves with velocity 0. The
// middle and right inlets set velocity and duration; a list "pitch velocity [duration]" gives
// them with the pitch. "stop" (or "flush") sends every waiting note-off now, "clear" drops them.
#include <cmath>
#include <map>

#include "objects/control.h"

namespace loom::rt {
namespace {

// Sends each note-on at once and files its note-off in a map sorted by absolute due time. A single
// clock serves all waiting note-offs: it is armed for the earliest, and its tick sends what is due
// and arms it again. Velocity and duration stay stored between notes.
struct t_makenote {
  t_object m_ob;
  t_atom_long m_velocity;
  double m_duration;
  std::multimap<double, t_atom_long> *m_offs;  // due time -> pitch
  t_clock *m_clock;
  void *m_pitch, *m_velocityOut;
  void *m_proxies[2];
  long m_inlet;
};

void makenote_send(t_makenote *x, t_atom_long pitch, t_atom_long velocity) {
  outlet_int(x->m_velocityOut, velocity);
  outlet_int(x->m_pitch, pitch);
}

// Must follow every change to the map, or the clock keeps a stale time. With note-offs due at 500
// and 300, it is armed for 300.
void makenote_schedule(t_makenote *x) {
  if (x->m_offs->empty())
    clock_unset(x->m_clock);
  else
    clock_fset(x->m_clock, x->m_offs->begin()->first);
}

void makenote_tick(t_makenote *x) {
  double now = 0;
  clock_getftime(&now);
  while (!x->m_offs->empty() && x->m_offs->begin()->first <= now) {
    t_atom_long pitch = x->m_offs->begin()->second;
    // Erased before sending, because the send may re-enter the box: a "stop" from there would
    // otherwise send this note-off twice. The loop looks up the first entry afresh each time for
    // the same reason.
    x->m_offs->erase(x->m_offs->begin());
    makenote_send(x, pitch, 0);
  }
  makenote_schedule(x);
}

void *makenote_create(t_symbol *classname, long argc, t_atom *argv) {
  auto *x = static_cast<t_makenote *>(control_alloc(classname));
  if (!x) return nullptr;
  x->m_velocity = argc > 0 && is_number(argv[0]) ? atom_getlong(argv) : 0;
  x->m_duration = sane_ms(argc > 1 && is_number(argv[1]) ? atom_getfloat(argv + 1) : 0);
  x->m_offs = new std::multimap<double, t_atom_long>;
  x->m_clock = clock_new(x, LOOM_METHOD(makenote_tick));
  for (long i = 2; i >= 1; --i) x->m_proxies[i - 1] = proxy_new(x, i, &x->m_inlet);
  x->m_velocityOut = intout(x);
  x->m_pitch = intout(x);
  return x;
}

void makenote_free(t_makenote *x) {
  object_free(x->m_clock);
  for (void *p : x->m_proxies) object_free(p);
  delete x->m_offs;
}

void makenote_list(t_makenote *x, t_symbol *, long argc, t_atom *argv) {
  if (argc < 1 || !is_number(argv[0])) return;
  switch (proxy_getinlet(&x->m_ob)) {
    case 1:
      x->m_velocity = atom_getlong(argv);
      return;
    case 2:
      x->m_duration = sane_ms(atom_getfloat(argv));
      return;
  }
  // Values given with the pitch are kept: after "60 100 500", a lone 64 also plays at velocity 100
  // for 500 ms.
  if (argc > 1 && is_number(argv[1])) x->m_velocity = atom_getlong(argv + 1);
  if (argc > 2 && is_number(argv[2])) x->m_duration = sane_ms(atom_getfloat(argv + 2));
  t_atom_long pitch = atom_getlong(argv);
  double now = 0;
  clock_getftime(&now);
  // At time 1000 with duration 250 the note-off is due at 1250. A repeated pitch gets an entry of
  // its own. Filing it before the note-on leaves lets a "stop" set off by that note-on find it.
  x->m_offs->emplace(now + x->m_duration, pitch);
  makenote_schedule(x);
  makenote_send(x, pitch, x->m_velocity);
}

void makenote_stop(t_makenote *x) {
  // The entries are taken out first, so notes started by these sends go into the emptied map and
  // keep their own note-offs.
  auto offs = std::move(*x->m_offs);
  x->m_offs->clear();
  makenote_schedule(x);
  for (auto &entry : offs) makenote_send(x, entry.second, 0);
}

void makenote_clear(t_makenote *x) {
  x->m_offs->clear();
  makenote_schedule(x);
}

void makenote_setup(t_class *c) {
  add_numbers_as_list<t_makenote, makenote_list>(c);
  class_addmethod(c, LOOM_METHOD(makenote_stop), "stop", 0);
  class_addmethod(c, LOOM_METHOD(makenote_stop), "flush", 0);
  class_addmethod(c, LOOM_METHOD(makenote_clear), "clear", 0);
}

}  // namespace

void register_makenote_class() {
  register_control_class(
      {"makenote"}, LOOM_METHOD(makenote_create), LOOM_METHOD(makenote_free), sizeof(t_makenote),
      makenote_setup,
      {{"(int/float/list) Pitch, Makes a Note", "(int/float) Velocity", "(int/float) Duration (ms)"},
       {"(int) Pitch", "(int) Velocity, 0 at the Note-Off"}});
}

}  // namespace loom::rt
